// The frame loop and shutdown of the driver, run in-process with test parts
// and SDL events pushed by the test into the real event queue.

#include "CPart.h"
#include "Driver.h"
#include "GLWindow.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every life-cycle call of the test parts, in order, as "name:call".
std::vector<std::string> g_log;

// A part that draws a full-window colour per frame and is over after
// `frames` updates (0: never). Its end() can push one more event, standing in
// for the timer tick that lets the loop see that it is done.
class LogPart : public CPart {
public:
    LogPart(const std::string& name, int frames, bool pushOnEnd = false)
        : CPart(testgl::window()), name(name), frames(frames), pushOnEnd(pushOnEnd)
    {
    }
    ~LogPart() override { g_log.push_back(name + ":delete"); }
    bool init() override
    {
        g_log.push_back(name + ":init");
        return true;
    }
    void begin() override { g_log.push_back(name + ":begin"); }
    void end() override
    {
        g_log.push_back(name + ":end");
        if (pushOnEnd)
            timerCallback(33, nullptr);
    }
    bool update() override
    {
        ++updates;
        g_log.push_back(name + ":update");
        // Each frame clears to its own grey level, so the front buffer tells
        // which frame was shown last.
        float level = static_cast<float>(updates) / 255.0f;
        glClearColor(level, level, level, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return frames == 0 || updates < frames;
    }
    void deinit() override { g_log.push_back(name + ":deinit"); }

    int updates = 0;

private:
    std::string name;
    int frames;
    bool pushOnEnd;
};

class FrameLoop : public ::testing::Test {
protected:
    // The checks read the window as the X server shows it and count the events
    // in the queue: no other test program's window may cover it.
    static void SetUpTestSuite() { testgl::useOwnDisplay(); }

    void SetUp() override
    {
        ASSERT_NE(testgl::window(), nullptr);
        SDL_Event stale;
        while (SDL_PollEvent(&stale)) {
        }
        g_log.clear();
    }

    static void push(const SDL_Event& e)
    {
        SDL_Event copy = e;
        ASSERT_EQ(SDL_PushEvent(&copy), 0);
    }
    static SDL_Event userEvent(int code)
    {
        SDL_Event e;
        e.type = SDL_USEREVENT;
        e.user.type = SDL_USEREVENT;
        e.user.code = code;
        e.user.data1 = nullptr;
        e.user.data2 = nullptr;
        return e;
    }
    static SDL_Event keyEvent(Uint8 type, SDLKey key)
    {
        SDL_Event e;
        e.type = type;
        e.key.type = type;
        e.key.which = 0;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = 0;
        e.key.keysym.sym = key;
        e.key.keysym.mod = KMOD_NONE;
        e.key.keysym.unicode = 0;
        return e;
    }
    static SDL_Event quitEvent()
    {
        SDL_Event e;
        e.type = SDL_QUIT;
        e.quit.type = SDL_QUIT;
        return e;
    }
    // The grey level of the window's centre on screen: the last frame shown.
    static int shownFrame()
    {
        return testgl::shownPixel(512, 384).r;
    }
    static int queued()
    {
        SDL_Event events[256];
        return SDL_PeepEvents(events, 256, SDL_PEEKEVENT, SDL_ALLEVENTS);
    }
};

TEST_F(FrameLoop, TimerCallbackPushesAFrameEventAndKeepsItsInterval)
{
    EXPECT_EQ(timerCallback(33, nullptr), 33u);
    SDL_Event e;
    ASSERT_EQ(SDL_PollEvent(&e), 1);
    EXPECT_EQ(e.type, SDL_USEREVENT);
    EXPECT_EQ(e.user.code, 0);
    EXPECT_EQ(e.user.data1, nullptr);
    EXPECT_EQ(e.user.data2, nullptr);
}

TEST_F(FrameLoop, UserEventWithAnyCodeDrawsOneFrame)
{
    LogPart part("a", 0);
    std::vector<CPart*> parts{&part};
    for (int code : {0, 1, -7, 42})
        push(userEvent(code));
    push(quitEvent());
    // The loop sees that it is done only with the event after the quit, which
    // it leaves unhandled.
    push(userEvent(0));
    runFrameLoop(parts);
    EXPECT_EQ(part.updates, 4);
    EXPECT_EQ(shownFrame(), 4);
    EXPECT_EQ(queued(), 0);
}

TEST_F(FrameLoop, KeyReleasesOtherKeysAndOtherEventsChangeNothing)
{
    LogPart part("a", 0);
    std::vector<CPart*> parts{&part};
    push(userEvent(0));
    push(keyEvent(SDL_KEYUP, SDLK_ESCAPE));
    push(keyEvent(SDL_KEYDOWN, SDLK_SPACE));
    push(keyEvent(SDL_KEYDOWN, SDLK_q));
    SDL_Event motion;
    motion.type = SDL_MOUSEMOTION;
    motion.motion.type = SDL_MOUSEMOTION;
    motion.motion.state = 0;
    motion.motion.x = motion.motion.y = 10;
    motion.motion.xrel = motion.motion.yrel = 1;
    push(motion);
    SDL_Event button;
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.type = SDL_MOUSEBUTTONDOWN;
    button.button.which = 0;
    button.button.button = SDL_BUTTON_LEFT;
    button.button.state = SDL_PRESSED;
    button.button.x = button.button.y = 5;
    push(button);
    SDL_Event active;
    active.type = SDL_ACTIVEEVENT;
    active.active.type = SDL_ACTIVEEVENT;
    active.active.gain = 0;
    active.active.state = SDL_APPINPUTFOCUS;
    push(active);
    push(userEvent(0));
    push(quitEvent());
    push(userEvent(0));
    runFrameLoop(parts);
    EXPECT_EQ(part.updates, 2);
    EXPECT_EQ(shownFrame(), 2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:update", "a:update"}));
}

TEST_F(FrameLoop, EscapeAndQuitEndTheLoopWithoutEndingThePart)
{
    for (SDL_Event stop : {keyEvent(SDL_KEYDOWN, SDLK_ESCAPE), quitEvent()}) {
        g_log.clear();
        LogPart part("a", 0);
        std::vector<CPart*> parts{&part};
        push(userEvent(0));
        push(stop);
        push(userEvent(0));
        push(userEvent(0));
        runFrameLoop(parts);
        EXPECT_EQ(part.updates, 1);
        EXPECT_EQ(g_log, (std::vector<std::string>{"a:update"}));
        // The loop consumed the one event after the stop and no more.
        EXPECT_EQ(queued(), 1);
        SDL_Event rest;
        while (SDL_PollEvent(&rest)) {
        }
    }
}

TEST_F(FrameLoop, PartsHandOverAndTheLastPartsFinalFrameIsNotShown)
{
    LogPart first("a", 2);
    LogPart last("b", 3, true);
    std::vector<CPart*> parts{&first, &last};
    for (int i = 0; i < 5; ++i)
        push(userEvent(0));
    runFrameLoop(parts);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:update", "a:update", "a:end", "b:begin", "b:update",
                                               "b:update", "b:update", "b:end"}));
    // Frame 2 of the last part was swapped; its frame 3 (the final one) was not.
    EXPECT_EQ(shownFrame(), 2);
    EXPECT_EQ(queued(), 0);
}

TEST_F(FrameLoop, FramesQueuedDuringThePauseAreDrawnBackToBack)
{
    // While the main thread sleeps, each timer tick queues a frame event until
    // the queue is full; later ticks are dropped.
    int queuedFrames = 0;
    while (queued() < 256) {
        int before = queued();
        timerCallback(33, nullptr);
        if (queued() == before)
            break;
        ++queuedFrames;
    }
    ASSERT_GT(queuedFrames, 100);
    // No timer runs: every frame drawn comes from the backlog.
    LogPart part("a", queuedFrames - 1, true);
    std::vector<CPart*> parts{&part};
    runFrameLoop(parts);
    EXPECT_EQ(part.updates, queuedFrames - 1);
    // The last backlog event ended the loop; the one pushed by end() is left.
    EXPECT_EQ(queued(), 1);
}

TEST_F(FrameLoop, ShutdownDeinitialisesAndDeletesEveryPartInOrder)
{
    std::vector<CPart*> parts{new LogPart("a", 0), new LogPart("b", 0)};
    parts[0]->begin();
    g_log.clear();
    releaseParts(parts);
    EXPECT_TRUE(parts.empty());
    // The current part gets no end(); the part that never began is released too.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:deinit", "a:delete", "b:deinit", "b:delete"}));
}

}  // namespace
