// The demo program as a whole process, on a private X server with SDL's dummy
// audio driver. Start-up failures of the environment end with their message
// and status 1. Every broken asset names itself: it either stops the start-up
// with its message and status 1, or the run goes on. A quit (Escape, the
// window's close request, SIGTERM) at any moment of a run ends it within a
// second, cleanly.
//
// The runs that must reach a late moment quickly preload TimelineHooks.c, which
// notes where the run is and steps the demo's wall clock on.

#include "Process.h"
#include "TestFiles.h"
#include "WindowClose.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::pair<std::string, std::string>> Env;

const double QUIT_SECONDS = 1.0;
// Bounds for what must happen but may take long in a sanitizer build.
const double START_SECONDS = 60.0;
const double EXIT_SECONDS = 30.0;

const char* const TIMER_NOTE = "demo-test: frame timer started";
const char* const MUSIC_NOTE = "demo-test: music started";
const char* const QUIT_NOTE = "demo-test: SDL_Quit";

double secondsNow()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// One private X server for the whole program: the cases run one demo at a
// time, and a demo's window goes with it.
const std::string& display()
{
    static PrivateDisplay server;
    return server.name();
}

// The environment of a run: the private display, dummy audio, the hooks, and
// `extra` (later entries override earlier ones).
Env runEnv(const Env& extra = {})
{
    Env env { { "DISPLAY", display() }, { "SDL_AUDIODRIVER", "dummy" },
        { "LD_PRELOAD", DEMO_TIMELINE_HOOKS } };
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The start pause ends at its first frame event, and the note for frame
// `frame` comes once it has been shown.
Env quickStart(int frame)
{
    return { { "DEMO_TEST_PAUSE_STEP", "5" }, { "DEMO_TEST_NOTE_FRAME", std::to_string(frame) } };
}

std::string frameNote(int frame) { return "demo-test: frame " + std::to_string(frame) + " shown"; }

// Nothing the sanitizers would report may show on standard error.
void expectNoSanitizerReport(const ChildProcess& demo)
{
    EXPECT_EQ(demo.errors().find("Sanitizer"), std::string::npos) << demo.errors();
    EXPECT_EQ(demo.errors().find("runtime error"), std::string::npos) << demo.errors();
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class DemoTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(display().empty()) << "Xvfb did not start"; }
};

// ---------------------------------------------------------------------------
// The environment: no display, no video driver, no OpenGL, no audio device.

struct StartupFailure {
    const char* name;
    Env env;
    const char* message; // the start of the output's one line
};

void PrintTo(const StartupFailure& f, std::ostream* os) { *os << f.name; }

class DemoStartupFailure : public DemoTest, public ::testing::WithParamInterface<StartupFailure> { };

TEST_P(DemoStartupFailure, PrintsItsMessageAndExitsWithStatusOne)
{
    const StartupFailure& f = GetParam();
    ChildProcess demo(DEMO_BINARY, DEMO_BUILD_DIR, runEnv(f.env));
    ASSERT_TRUE(demo.started());
    ASSERT_TRUE(demo.wait(START_SECONDS)) << "the demo hung";
    EXPECT_EQ(demo.exitStatus(), 1) << demo.output() << demo.errors();
    EXPECT_EQ(demo.output().rfind(f.message, 0), 0u) << demo.output();
    // One line: the message, with SDL's error text.
    EXPECT_EQ(demo.output().find('\n'), demo.output().size() - 1) << demo.output();
    expectNoSanitizerReport(demo);
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoStartupFailure,
    ::testing::Values(
        // Said before SDL starts, instead of SDL 1.2 taking the terminal over
        // with a text-mode driver (an empty value unsets the variable).
        StartupFailure { "NoDisplay",
            { { "DISPLAY", "" }, { "WAYLAND_DISPLAY", "" }, { "SDL_VIDEODRIVER", "" } },
            "Unable to init SDL: no display" },
        StartupFailure {
            "NoVideoDriver", { { "SDL_VIDEODRIVER", "no-such-driver" } }, "Unable to init SDL: " },
        StartupFailure { "NoOpenGL", { { "SDL_VIDEODRIVER", "dummy" } }, "Unable to set 1024x768 video: " },
        StartupFailure { "NoAudioDevice",
            { { "SDL_AUDIODRIVER", "disk" }, { "SDL_DISKAUDIOFILE", "/nonexistent/dir/audio.raw" } },
            "Mix_OpenAudio error: " }),
    [](const ::testing::TestParamInfo<StartupFailure>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Broken assets: each file the demo loads, missing or broken in each way.

struct Asset {
    const char* name;
    const char* path; // below the working directory
};

const Asset ASSETS[] = {
    { "Music", "data/zelkar14.ogg" },
    { "Background", "data/scroller/back.png" },
    { "Animation", "data/scroller/anim.png" },
    { "Sprite", "data/scroller/yoba.png" },
    { "Font", "data/scroller/FreeMonoBold.ttf" },
};

void PrintTo(const Asset& a, std::ostream* os) { *os << a.name; }

enum class Breakage { Missing, Empty, Truncated, NotAnAsset, Directory };

const char* breakageName(Breakage b)
{
    switch (b) {
    case Breakage::Missing:
        return "Missing";
    case Breakage::Empty:
        return "Empty";
    case Breakage::Truncated:
        return "Truncated";
    case Breakage::NotAnAsset:
        return "NotAnAsset";
    case Breakage::Directory:
        return "Directory";
    }
    return "?";
}

void PrintTo(Breakage b, std::ostream* os) { *os << breakageName(b); }

// What the demo does about a broken asset: the line it prints (for each time
// it loads the file), and whether the start-up fails with it (status 1) or the
// run goes on.
struct Outcome {
    std::string line;
    bool lineIsPrefix; // the line goes on with details that vary
    bool startFails;
};

Outcome expectedOutcome(const Asset& asset, Breakage breakage)
{
    const std::string path = asset.path;
    if (path.rfind(".ogg") != std::string::npos) {
        // The mixer plays the whole pages of a cut file; any other breakage stops it.
        if (breakage == Breakage::Truncated)
            return { "Music " + path + " is cut short (its Ogg stream has no end page): playing its first ",
                true, false };
        return { "Unable to load music", false, true };
    }
    if (path.rfind(".ttf") != std::string::npos)
        return { "Unable to init parts", false, true };
    switch (breakage) {
    case Breakage::Missing:
        return { "No such texname: " + path, false, false };
    case Breakage::Truncated:
        return { "Unable to decode picture " + path + ": Error reading the PNG file.", false, false };
    case Breakage::Directory:
        return { "Unable to decode picture " + path + ": Is a directory", false, false };
    case Breakage::Empty:
    case Breakage::NotAnAsset:
        break;
    }
    return { "Unable to decode picture " + path + ": Unsupported image format", false, false };
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DemoBrokenAsset : public DemoTest,
                        public ::testing::WithParamInterface<std::tuple<Asset, Breakage>> { };

TEST_P(DemoBrokenAsset, NamesItselfAndStopsTheStartOrLetsTheRunGoOn)
{
    const Asset& asset = std::get<0>(GetParam());
    const Breakage breakage = std::get<1>(GetParam());
    const Outcome want = expectedOutcome(asset, breakage);

    // The real assets, but for the broken one.
    testfiles::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    dir.makeDir("data/scroller");
    for (const Asset& other : ASSETS) {
        if (std::string(other.path) != asset.path) {
            ASSERT_TRUE(dir.link(std::string(DEMO_BUILD_DIR) + "/" + other.path, other.path));
        }
    }
    const std::string real = readFile(std::string(DEMO_BUILD_DIR) + "/" + asset.path);
    ASSERT_FALSE(real.empty()) << asset.path;
    switch (breakage) {
    case Breakage::Missing:
        break;
    case Breakage::Empty:
        ASSERT_TRUE(dir.write(asset.path, ""));
        break;
    case Breakage::Truncated:
        ASSERT_TRUE(dir.write(asset.path, real.substr(0, real.size() / 2)));
        break;
    case Breakage::NotAnAsset:
        ASSERT_TRUE(dir.write(asset.path, "This is text, not a picture, font or sound.\n"));
        break;
    case Breakage::Directory:
        dir.makeDir(asset.path);
        break;
    }

    const int frame = 25;
    ChildProcess demo(DEMO_BINARY, dir.path(), runEnv(quickStart(frame)));
    ASSERT_TRUE(demo.started());
    if (want.startFails) {
        ASSERT_TRUE(demo.wait(START_SECONDS)) << "the demo hung";
        EXPECT_EQ(demo.exitStatus(), 1) << demo.output() << demo.errors();
        EXPECT_EQ(demo.output(), want.line + "\n");
    } else {
        // The part runs with what there is; end it once it has shown some frames.
        ASSERT_TRUE(demo.waitForText(frameNote(frame), START_SECONDS)) << demo.output() << demo.errors();
        kill(demo.id(), SIGTERM);
        ASSERT_TRUE(demo.wait(EXIT_SECONDS)) << "the demo did not end on SIGTERM";
        EXPECT_EQ(demo.exitStatus(), 0) << demo.output() << demo.errors();
        std::vector<std::string> lines = linesOf(demo.output());
        ASSERT_GE(lines.size(), 2u) << demo.output();
        EXPECT_EQ(lines.back(), "Exited cleanly");
        lines.pop_back();
        for (const std::string& line : lines) {
            if (want.lineIsPrefix)
                EXPECT_EQ(line.rfind(want.line, 0), 0u) << line;
            else
                EXPECT_EQ(line, want.line);
        }
    }
    expectNoSanitizerReport(demo);
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoBrokenAsset,
    ::testing::Combine(::testing::ValuesIn(ASSETS),
        ::testing::Values(Breakage::Missing, Breakage::Empty, Breakage::Truncated, Breakage::NotAnAsset,
            Breakage::Directory)),
    [](const ::testing::TestParamInfo<std::tuple<Asset, Breakage>>& info) {
        return std::string(std::get<0>(info.param).name) + breakageName(std::get<1>(info.param));
    });

// ---------------------------------------------------------------------------
// Quits at every moment of a run, in every way the user has.

enum class Moment { Pause, Backlog, Middle, LastHalfSecond };
enum class Quit { Escape, WindowClose, Sigterm };

const char* momentName(Moment m)
{
    switch (m) {
    case Moment::Pause:
        return "DuringThePause";
    case Moment::Backlog:
        return "AtTheMusicStartDuringTheBacklog";
    case Moment::Middle:
        return "InTheMiddleOfThePart";
    case Moment::LastHalfSecond:
        return "InThePartsLastHalfSecond";
    }
    return "?";
}

const char* quitName(Quit q)
{
    switch (q) {
    case Quit::Escape:
        return "Escape";
    case Quit::WindowClose:
        return "WindowClose";
    case Quit::Sigterm:
        return "Sigterm";
    }
    return "?";
}

void PrintTo(Moment m, std::ostream* os) { *os << momentName(m); }
void PrintTo(Quit q, std::ostream* os) { *os << quitName(q); }

// The part ends 132.468 s after the music's start.
const char* const MIDDLE_PART_TIME = "66";
const char* const LAST_HALF_SECOND_PART_TIME = "132.0";
const int LATE_FRAME = 10;

Env momentEnv(Moment m)
{
    Env env = m == Moment::Middle || m == Moment::LastHalfSecond ? quickStart(LATE_FRAME) : Env();
    if (m == Moment::Middle)
        env.push_back({ "DEMO_TEST_PART_TIME", MIDDLE_PART_TIME });
    if (m == Moment::LastHalfSecond)
        env.push_back({ "DEMO_TEST_PART_TIME", LAST_HALF_SECOND_PART_TIME });
    return env;
}

class DemoQuit : public DemoTest, public ::testing::WithParamInterface<std::tuple<Moment, Quit>> { };

TEST_P(DemoQuit, EndsTheRunWithinASecondAndCleanly)
{
    const Moment moment = std::get<0>(GetParam());
    const Quit quit = std::get<1>(GetParam());
    ChildProcess demo(DEMO_BINARY, DEMO_BUILD_DIR, runEnv(momentEnv(moment)));
    ASSERT_TRUE(demo.started());
    ASSERT_TRUE(demo.waitForText(TIMER_NOTE, START_SECONDS)) << demo.output() << demo.errors();
    // The window is open before the parts are made and the timer is set.
    const unsigned long window = testx::closableWindow(display());
    ASSERT_NE(window, 0u) << "no demo window";

    switch (moment) {
    case Moment::Pause:
        // Well into the five-second pause, with frame events piling up.
        EXPECT_FALSE(demo.waitForText(MUSIC_NOTE, 3.0)) << "the pause was over too soon";
        break;
    case Moment::Backlog:
        // The frames due from the pause are drawn back to back from here on.
        ASSERT_TRUE(demo.waitForText(MUSIC_NOTE, START_SECONDS)) << demo.errors();
        break;
    case Moment::Middle:
    case Moment::LastHalfSecond:
        ASSERT_TRUE(demo.waitForText(frameNote(LATE_FRAME), START_SECONDS)) << demo.errors();
        break;
    }

    switch (quit) {
    case Quit::Escape:
        runWithDisplay(display(), "timeout 5 xdotool key --window " + std::to_string(window) + " Escape");
        break;
    case Quit::WindowClose:
        ASSERT_TRUE(testx::sendCloseRequest(display(), window));
        break;
    case Quit::Sigterm:
        ASSERT_EQ(kill(demo.id(), SIGTERM), 0);
        break;
    }
    // Sent: the key press or the close request has reached the X server (the
    // tool returned), or the signal the process.
    const double sent = secondsNow();
    // The run is over when the exit handler quits SDL; a leak-checking build
    // then takes its time to check before the process ends.
    ASSERT_TRUE(demo.waitForText(QUIT_NOTE, EXIT_SECONDS)) << "the demo did not end";
    const double ended = secondsNow() - sent;
    RecordProperty("seconds_to_end", std::to_string(ended));
    EXPECT_LE(ended, QUIT_SECONDS);
    ASSERT_TRUE(demo.wait(EXIT_SECONDS)) << "the demo did not exit";
    EXPECT_EQ(demo.exitStatus(), 0) << demo.errors();
    EXPECT_EQ(demo.output(), "Exited cleanly\n");
    if (moment == Moment::Pause) {
        EXPECT_EQ(demo.errors().find(MUSIC_NOTE), std::string::npos) << "the music started";
    }
    expectNoSanitizerReport(demo);
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoQuit,
    ::testing::Combine(
        ::testing::Values(Moment::Pause, Moment::Backlog, Moment::Middle, Moment::LastHalfSecond),
        ::testing::Values(Quit::Escape, Quit::WindowClose, Quit::Sigterm)),
    [](const ::testing::TestParamInfo<std::tuple<Moment, Quit>>& info) {
        return std::string(momentName(std::get<0>(info.param))) + "By" + quitName(std::get<1>(info.param));
    });

// ---------------------------------------------------------------------------
// The display goes away under a running demo: its X server ends. The demo
// cannot go on; it says so in one line and exits with status 1 at once, instead
// of lingering with the sound device held.

class DemoDisplayLoss : public DemoTest, public ::testing::WithParamInterface<Moment> { };

TEST_P(DemoDisplayLoss, EndsWithOneLineAndStatusOneWithinASecond)
{
    const Moment moment = GetParam();
    std::unique_ptr<PrivateDisplay> server(new PrivateDisplay);
    const std::string name = server->name();
    ASSERT_FALSE(name.empty()) << "Xvfb did not start";
    Env env = momentEnv(moment);
    env.push_back({ "DISPLAY", name });
    ChildProcess demo(DEMO_BINARY, DEMO_BUILD_DIR, runEnv(env));
    ASSERT_TRUE(demo.started());
    if (moment == Moment::Pause) {
        ASSERT_TRUE(demo.waitForText(TIMER_NOTE, START_SECONDS)) << demo.output() << demo.errors();
    } else {
        ASSERT_TRUE(demo.waitForText(frameNote(LATE_FRAME), START_SECONDS)) << demo.output() << demo.errors();
    }

    // Ends the server and waits until it is gone.
    server.reset();
    const double gone = secondsNow();
    ASSERT_TRUE(demo.wait(EXIT_SECONDS)) << "the demo did not end without its display";
    const double ended = secondsNow() - gone;
    RecordProperty("seconds_to_end", std::to_string(ended));
    EXPECT_LE(ended, QUIT_SECONDS);
    EXPECT_EQ(demo.exitStatus(), 1) << demo.errors();
    EXPECT_EQ(demo.output(), "Lost the display " + name + ": the X server has gone away\n");
    expectNoSanitizerReport(demo);
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoDisplayLoss, ::testing::Values(Moment::Pause, Moment::Middle),
    [](const ::testing::TestParamInfo<Moment>& info) { return std::string(momentName(info.param)); });

// The clock steps that the quit table relies on reach the part's end: left
// alone, the run stops by itself within a second of part time 132.0 s.
TEST_F(DemoTest, ThePartEndsByItselfOnceItsTimeIsUp)
{
    ChildProcess demo(DEMO_BINARY, DEMO_BUILD_DIR, runEnv(momentEnv(Moment::LastHalfSecond)));
    ASSERT_TRUE(demo.started());
    ASSERT_TRUE(demo.waitForText(frameNote(LATE_FRAME), START_SECONDS)) << demo.errors();
    const double reached = secondsNow();
    ASSERT_TRUE(demo.waitForText(QUIT_NOTE, EXIT_SECONDS)) << "the part did not end";
    EXPECT_LE(secondsNow() - reached, QUIT_SECONDS);
    ASSERT_TRUE(demo.wait(EXIT_SECONDS)) << "the demo did not exit";
    EXPECT_EQ(demo.exitStatus(), 0) << demo.errors();
    EXPECT_EQ(demo.output(), "Exited cleanly\n");
    expectNoSanitizerReport(demo);
}

} // namespace
