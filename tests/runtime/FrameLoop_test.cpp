// The frame loop and the start pause, run in-process in a real window: with a
// scripted host (each event arrives after the previous frame is shown), and
// with the window's own host on SDL's real event queue. Every loop runs under a
// deadline, so a loop that fails to end fails its case at once instead of
// hanging the program.

#include "CPart.h"
#include "Driver.h"
#include "FrameLoop.h"
#include "GLWindow.h"
#include "TestClock.h"
#include "WindowHost.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Every life-cycle call of the test parts, in order, as "name:call".
std::vector<std::string> g_log;

// A part that draws a full-window colour per frame and is over after
// `frames` updates (0: never). Each update checks that the frame starts from
// the identity model-view matrix, then leaves a translation behind.
class LogPart : public CPart {
public:
    LogPart(const std::string& name, int frames)
        : CPart(testgl::window())
        , name(name)
        , frames(frames)
    {
    }
    ~LogPart() override { g_log.push_back(name + ":delete"); }
    bool init() override
    {
        g_log.push_back(name + ":init");
        return true;
    }
    void begin() override { g_log.push_back(name + ":begin"); }
    void end() override { g_log.push_back(name + ":end"); }
    bool update() override
    {
        ++updates;
        g_log.push_back(name + ":update");
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        for (int i = 0; i < 16; ++i)
            identityAtEveryUpdate = identityAtEveryUpdate && m[i] == (i % 5 == 0 ? 1.0f : 0.0f);
        glTranslatef(3, 2, 1);
        // Each frame clears to its own grey level, so the screen tells which
        // frame was shown last.
        float level = static_cast<float>(updates) / 255.0f;
        glClearColor(level, level, level, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return frames == 0 || updates < frames;
    }
    void deinit() override { g_log.push_back(name + ":deinit"); }

    int updates = 0;
    bool identityAtEveryUpdate = true;

private:
    std::string name;
    int frames;
};

SDL_Event frameEvent(int code = 0)
{
    SDL_Event e {};
    e.type = SDL_USEREVENT;
    e.user.type = SDL_USEREVENT;
    e.user.code = code;
    return e;
}

SDL_Event keyEvent(Uint8 type, SDLKey key)
{
    SDL_Event e {};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event quitEvent()
{
    SDL_Event e {};
    e.type = SDL_QUIT;
    e.quit.type = SDL_QUIT;
    return e;
}

SDL_Event mouseMotion()
{
    SDL_Event e {};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.x = e.motion.y = 10;
    return e;
}

// Hands out a script of events one at a time: each comes from waitEvent(),
// none is "already there" for pollEvent(). Each frame event moves the test
// clock on by one frame period, as the demo's frame timer does. When the script runs out, the loop should
// already have ended: the case fails, and a quit ends the loop.
class ScriptHost : public FrameHost {
public:
    ScriptHost(std::string name, std::deque<SDL_Event> script)
        : name(std::move(name))
        , script(std::move(script))
    {
    }
    bool waitEvent(SDL_Event& event) override
    {
        if (script.empty()) {
            ADD_FAILURE() << name << ": the script ran out, and the loop did not end";
            event = quitEvent();
            return true;
        }
        event = script.front();
        script.pop_front();
        if (isFrameEvent(event))
            testclock::advance(40000);
        return true;
    }
    bool pollEvent(SDL_Event&) override { return false; }
    void showFrame() override { SDL_GL_SwapBuffers(); }

    size_t left() const { return script.size(); }

private:
    std::string name;
    std::deque<SDL_Event> script;
};

// The window's host on SDL's real queue, with a deadline: a wait that finds no
// event for two seconds fails the case and ends the loop with a quit.
class DeadlineHost : public WindowHost {
public:
    explicit DeadlineHost(std::string name)
        : name(std::move(name))
    {
    }
    bool waitEvent(SDL_Event& event) override
    {
        const Uint32 start = SDL_GetTicks();
        while (!pollEvent(event)) {
            if (SDL_GetTicks() - start > 2000) {
                ADD_FAILURE() << name << ": no event for 2 s, and the loop did not end";
                event = quitEvent();
                return true;
            }
            SDL_Delay(1);
        }
        return true;
    }

private:
    std::string name;
};

// Hands out events in batches: pollEvent() returns the events of the current
// batch, waitEvent() the same or, once it is empty, the first of the next, as if they had
// all been waiting in the queue. Unlike SDL 1.2's queue, a batch may hold more
// than MAX_DUE_FRAMES frame events: what a host with a deeper queue, or one
// that makes its frame events itself, can deliver. Each frame event moves the
// test clock on by `periodMicros`. When the batches run out, the case fails
// and a quit ends the loop.
class BatchHost : public FrameHost {
public:
    BatchHost(std::string name, std::deque<std::deque<SDL_Event>> batches, unsigned int periodMicros)
        : name(std::move(name))
        , batches(std::move(batches))
        , periodMicros(periodMicros)
    {
    }
    bool waitEvent(SDL_Event& event) override
    {
        if (current.empty()) {
            if (batches.empty()) {
                ADD_FAILURE() << name << ": the batches ran out, and the loop did not end";
                event = quitEvent();
                return true;
            }
            current = std::move(batches.front());
            batches.pop_front();
        }
        return pollEvent(event);
    }
    bool pollEvent(SDL_Event& event) override
    {
        if (current.empty())
            return false;
        event = current.front();
        current.pop_front();
        if (isFrameEvent(event))
            testclock::advance(periodMicros);
        return true;
    }
    void showFrame() override { SDL_GL_SwapBuffers(); }

private:
    std::string name;
    std::deque<std::deque<SDL_Event>> batches;
    std::deque<SDL_Event> current;
    unsigned int periodMicros;
};

class FrameLoop : public ::testing::Test {
protected:
    // The checks read the window as the X server shows it and count the events
    // in the queue: no other test program's window may cover it.
    static void SetUpTestSuite() { testgl::useOwnDisplay(); }

    void SetUp() override
    {
        ASSERT_NE(testgl::window(), nullptr);
        drainQueue();
        g_log.clear();
    }
    void TearDown() override { drainQueue(); }

    static void drainQueue()
    {
        SDL_Event stale;
        while (SDL_PollEvent(&stale)) { }
    }
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 0); }
    // The grey level of the window's centre on screen: the last frame shown.
    static int shownFrame() { return testgl::shownPixel(512, 384).r; }
    static int queued()
    {
        SDL_Event events[256];
        return SDL_PeepEvents(events, 256, SDL_PEEKEVENT, SDL_ALLEVENTS);
    }
};

TEST_F(FrameLoop, EachFrameEventDrawsOneFrameFromTheIdentityMatrix)
{
    LogPart part("a", 0);
    std::vector<CPart*> parts { &part };
    ScriptHost host(
        "any code", { frameEvent(0), frameEvent(1), frameEvent(-7), frameEvent(42), quitEvent() });
    EXPECT_EQ(runFrameLoop(parts, host), LoopEnd::Quit);
    EXPECT_EQ(part.updates, 4);
    EXPECT_EQ(shownFrame(), 4);
    EXPECT_TRUE(part.identityAtEveryUpdate) << "a frame began with the last frame's model-view matrix";
}

TEST_F(FrameLoop, KeyReleasesOtherKeysAndOtherEventsChangeNothing)
{
    LogPart part("a", 0);
    std::vector<CPart*> parts { &part };
    SDL_Event button {};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_LEFT;
    button.button.state = SDL_PRESSED;
    SDL_Event active {};
    active.type = SDL_ACTIVEEVENT;
    active.active.type = SDL_ACTIVEEVENT;
    active.active.state = SDL_APPINPUTFOCUS;
    ScriptHost host("other events",
        { frameEvent(), keyEvent(SDL_KEYUP, SDLK_ESCAPE), keyEvent(SDL_KEYDOWN, SDLK_SPACE),
            keyEvent(SDL_KEYDOWN, SDLK_q), mouseMotion(), button, active, frameEvent(), quitEvent() });
    EXPECT_EQ(runFrameLoop(parts, host), LoopEnd::Quit);
    EXPECT_EQ(part.updates, 2);
    EXPECT_EQ(shownFrame(), 2);
    EXPECT_EQ(g_log, (std::vector<std::string> { "a:update", "a:update" }));
}

TEST_F(FrameLoop, EscapeAndQuitEndTheLoopAtOnceWithoutEndingThePart)
{
    struct Case {
        const char* name;
        SDL_Event stop;
    };
    for (const Case& c :
        { Case { "Escape", keyEvent(SDL_KEYDOWN, SDLK_ESCAPE) }, Case { "quit", quitEvent() } }) {
        g_log.clear();
        LogPart part("a", 0);
        std::vector<CPart*> parts { &part };
        ScriptHost host(c.name, { frameEvent(), c.stop, frameEvent(), frameEvent() });
        EXPECT_EQ(runFrameLoop(parts, host), LoopEnd::Quit) << c.name;
        EXPECT_EQ(g_log, (std::vector<std::string> { "a:update" })) << c.name;
        EXPECT_EQ(host.left(), 2u) << c.name << ": the loop went on after the stop";
    }
}

TEST_F(FrameLoop, PartsHandOverAndTheLastPartsFinalFrameIsNotShown)
{
    LogPart first("a", 2);
    LogPart last("b", 3);
    std::vector<CPart*> parts { &first, &last };
    ScriptHost host("hand-over", { frameEvent(), frameEvent(), frameEvent(), frameEvent(), frameEvent() });
    EXPECT_EQ(runFrameLoop(parts, host), LoopEnd::PartsOver);
    EXPECT_EQ(g_log,
        (std::vector<std::string> {
            "a:update", "a:update", "a:end", "b:begin", "b:update", "b:update", "b:update", "b:end" }));
    // Frame 2 of the last part was shown; its frame 3 (the final one) was not.
    EXPECT_EQ(shownFrame(), 2);
    EXPECT_EQ(host.left(), 0u);
}

TEST_F(FrameLoop, DueFramesAreDrawnBackToBackBeforeTheNextEvent)
{
    LogPart part("a", 0);
    std::vector<CPart*> parts { &part };
    ScriptHost host("backlog", { quitEvent() });
    EXPECT_EQ(runFrameLoop(parts, host, 100), LoopEnd::Quit);
    EXPECT_EQ(part.updates, 100);
    EXPECT_EQ(shownFrame(), 100);
}

TEST_F(FrameLoop, FramesWaitingInSdlsQueueAreDrawnBackToBack)
{
    // The timer callback queues the frame events; no timer runs, so every frame
    // drawn comes from the queue. The part is over with the last of them.
    const int frames = 60;
    for (int i = 0; i < frames; ++i)
        timerCallback(33, nullptr);
    LogPart part("a", frames);
    std::vector<CPart*> parts { &part };
    DeadlineHost host("queued frames");
    EXPECT_EQ(runFrameLoop(parts, host), LoopEnd::PartsOver);
    EXPECT_EQ(part.updates, frames);
    EXPECT_EQ(queued(), 0);
}

TEST_F(FrameLoop, AQuitBehindWaitingFramesEndsTheLoopBeforeThem)
{
    struct Case {
        const char* name;
        SDL_Event stop;
    };
    for (const Case& c :
        { Case { "Escape", keyEvent(SDL_KEYDOWN, SDLK_ESCAPE) }, Case { "quit", quitEvent() } }) {
        drainQueue();
        LogPart part("a", 0);
        std::vector<CPart*> parts { &part };
        for (int i = 0; i < 50; ++i)
            timerCallback(33, nullptr);
        push(c.stop);
        DeadlineHost host(c.name);
        EXPECT_EQ(runFrameLoop(parts, host), LoopEnd::Quit) << c.name;
        EXPECT_EQ(part.updates, 0) << c.name << ": frames were drawn after the quit had arrived";
    }
}

TEST_F(FrameLoop, DueFramesAreBoundedByWhatSdlsQueueHeld)
{
    LogPart part("a", 0);
    std::vector<CPart*> parts { &part };
    ScriptHost host("bound", { quitEvent() });
    runFrameLoop(parts, host, 1000);
    EXPECT_EQ(part.updates, static_cast<int>(MAX_DUE_FRAMES));
}

// However many frame events a host delivers at once, no more than
// MAX_DUE_FRAMES of them wait to be drawn: in the loop, where the waiting
// events are polled before each frame, and in the start pause, whose backlog
// the loop draws first.
TEST_F(FrameLoop, FramesDueAtOnceAreBoundedWhereverTheyAreTaken)
{
    const int burst = 300;
    std::deque<SDL_Event> frames(burst, frameEvent());

    LogPart part("a", 0);
    std::vector<CPart*> parts { &part };
    BatchHost loopHost("loop", { frames, { quitEvent() } }, 40000);
    EXPECT_EQ(runFrameLoop(parts, loopHost), LoopEnd::Quit);
    EXPECT_EQ(part.updates, static_cast<int>(MAX_DUE_FRAMES)) << "frame events polled in the loop";

    // 300 frame events in a tenth of the pause's time: the timer ran ahead of
    // a clock that stood still.
    BatchHost pauseHost("pause", { frames }, 1000);
    unsigned int due = 0;
    EXPECT_TRUE(runStartPause(pauseHost, 300000, &due));
    EXPECT_EQ(due, MAX_DUE_FRAMES) << "frame events taken in the start pause";
}

// The start pause, on the test clock: the script host moves it on by 40 ms per
// frame event.
TEST_F(FrameLoop, StartPauseCountsTheFramesOfItsTimeAndTakesEveryOtherEvent)
{
    std::deque<SDL_Event> script;
    for (int i = 0; i < 130; ++i) {
        script.push_back(frameEvent());
        if (i % 10 == 0)
            script.push_back(mouseMotion());
    }
    ScriptHost host("pause", script);
    unsigned int due = 0;
    EXPECT_TRUE(runStartPause(host, 5000000, &due));
    // 125 frame periods of 40 ms make five seconds.
    EXPECT_EQ(due, 125u);
}

TEST_F(FrameLoop, AQuitEndsTheStartPauseAtOnce)
{
    struct Case {
        const char* name;
        SDL_Event stop;
    };
    for (const Case& c :
        { Case { "Escape", keyEvent(SDL_KEYDOWN, SDLK_ESCAPE) }, Case { "quit", quitEvent() } }) {
        ScriptHost host(c.name, { frameEvent(), frameEvent(), mouseMotion(), c.stop, frameEvent() });
        unsigned int due = 0;
        EXPECT_FALSE(runStartPause(host, 5000000, &due)) << c.name;
        EXPECT_EQ(host.left(), 1u) << c.name;
    }
}

} // namespace
