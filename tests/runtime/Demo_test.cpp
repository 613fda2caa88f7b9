// The demo program as a whole process: every start-up failure ends with its
// message and status 1, without hanging; Escape, window close (SIGTERM arrives
// as the same quit event) end a running demo cleanly.

#include "Process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::pair<std::string, std::string>> Env;

const char* const XVFB_DISPLAY_ENV = "DISPLAY";

// A scratch working directory, removed with its content at the end of the test.
class ScratchDir {
public:
    ScratchDir()
    {
        char pattern[] = "/tmp/demo-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made)
            path = made;
    }
    ~ScratchDir()
    {
        if (!path.empty())
            system(("rm -rf '" + path + "'").c_str());
    }
    void makeDir(const std::string& relative) { system(("mkdir -p '" + path + "/" + relative + "'").c_str()); }
    void link(const std::string& target, const std::string& relative)
    {
        if (symlink(target.c_str(), (path + "/" + relative).c_str()) != 0)
            ADD_FAILURE() << "symlink " << relative;
    }
    void write(const std::string& relative, const std::string& content)
    {
        std::ofstream(path + "/" + relative, std::ios::binary) << content;
    }

    std::string path;
};

// Nothing the sanitizers would report may show on standard error.
void expectNoSanitizerReport(const ChildProcess& demo)
{
    EXPECT_EQ(demo.errors().find("Sanitizer"), std::string::npos) << demo.errors();
    EXPECT_EQ(demo.errors().find("runtime error"), std::string::npos) << demo.errors();
}

enum class Setup { Empty, GarbageMusic, BuildDir, NoFont };

struct StartupFailure {
    const char* name;
    Setup setup;
    Env env;
    const char* message;
    bool exactMessage;  // the whole output; otherwise its first characters
};

class DemoStartupFailure : public ::testing::TestWithParam<StartupFailure> {};

TEST_P(DemoStartupFailure, PrintsItsMessageAndExitsWithStatusOne)
{
    const StartupFailure& f = GetParam();
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::string workDir = dir.path;
    const std::string data = std::string(DEMO_BUILD_DIR) + "/data";
    switch (f.setup) {
    case Setup::Empty:
        break;
    case Setup::GarbageMusic:
        dir.makeDir("data");
        dir.write("data/zelkar14.ogg", std::string(4096, 'x'));
        break;
    case Setup::BuildDir:
        workDir = DEMO_BUILD_DIR;
        break;
    case Setup::NoFont:
        // The music and every picture, but no font.
        dir.makeDir("data/scroller");
        dir.link(data + "/zelkar14.ogg", "data/zelkar14.ogg");
        for (const char* picture : {"back.png", "anim.png", "yoba.png"})
            dir.link(data + "/scroller/" + picture, std::string("data/scroller/") + picture);
        break;
    }
    // Later entries override earlier ones.
    Env env{{"SDL_AUDIODRIVER", "dummy"}};
    env.insert(env.end(), f.env.begin(), f.env.end());
    ChildProcess demo(DEMO_BINARY, workDir, env);
    ASSERT_TRUE(demo.started());
    ASSERT_TRUE(demo.wait(60)) << "the demo hung";
    EXPECT_EQ(demo.exitStatus(), 1) << demo.output() << demo.errors();
    if (f.exactMessage)
        EXPECT_EQ(demo.output(), f.message);
    else
        EXPECT_EQ(demo.output().rfind(f.message, 0), 0u) << demo.output();
    // One line: the message, with SDL's error text where it has one.
    EXPECT_EQ(demo.output().find('\n'), demo.output().size() - 1) << demo.output();
    expectNoSanitizerReport(demo);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, DemoStartupFailure,
    ::testing::Values(
        StartupFailure{"MissingMusic", Setup::Empty, {}, "Unable to load music\n", true},
        StartupFailure{"UndecodableMusic", Setup::GarbageMusic, {}, "Unable to load music\n", true},
        StartupFailure{"NoVideoDriver", Setup::BuildDir, {{"SDL_VIDEODRIVER", "no-such-driver"}},
                       "Unable to init SDL: ", false},
        StartupFailure{"NoOpenGL", Setup::BuildDir, {{"SDL_VIDEODRIVER", "dummy"}},
                       "Unable to set 1024x768 video: ", false},
        StartupFailure{"NoAudioDevice", Setup::BuildDir,
                       {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", "/nonexistent/dir/audio.raw"}},
                       "Mix_OpenAudio error: ", false},
        StartupFailure{"MissingFont", Setup::NoFont, {}, "Unable to init parts\n", true}),
    [](const ::testing::TestParamInfo<StartupFailure>& info) { return std::string(info.param.name); });

// Runs the demo on a private X server with the dummy audio driver.
class RunningDemo : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(display.name().empty()) << "Xvfb did not start"; }

    Env env() const { return {{XVFB_DISPLAY_ENV, display.name()}, {"SDL_AUDIODRIVER", "dummy"}}; }

    // The demo's window: the first visible window that is not the root.
    std::string demoWindow()
    {
        std::string root = runWithDisplay(display.name(), "xwininfo -root | sed -n 's/.*Window id: \\(0x[0-9a-f]*\\).*/\\1/p'");
        unsigned long rootId = std::stoul(root.empty() ? "0" : root, nullptr, 16);
        std::string list = runWithDisplay(display.name(), "timeout 5 xdotool search --onlyvisible --name '' 2>/dev/null");
        size_t start = 0;
        while (start < list.size()) {
            size_t end = list.find('\n', start);
            std::string id = list.substr(start, end - start);
            if (!id.empty() && std::stoul(id) != rootId)
                return id;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return std::string();
    }

    // Waits while the demo runs, at most `seconds`. The tests first let it get
    // past its five-second pause and the backlog of frames that piles up during
    // it: while the event queue is full, a key press or a quit is dropped.
    static void waitFor(ChildProcess& demo, double seconds)
    {
        for (double t = 0; t < seconds && demo.running(); t += 0.1)
            usleep(100000);
    }

    PrivateDisplay display;
};

TEST_F(RunningDemo, EscapeInTheMiddleOfTheRunExitsCleanly)
{
    ChildProcess demo(DEMO_BINARY, DEMO_BUILD_DIR, env());
    ASSERT_TRUE(demo.started());
    waitFor(demo, 8);
    ASSERT_TRUE(demo.running()) << demo.output() << demo.errors();
    std::string window = demoWindow();
    ASSERT_FALSE(window.empty()) << "no demo window";
    // Escape once a second until the demo has gone, for at most 30 seconds.
    for (int i = 0; i < 30 && demo.running(); ++i) {
        runWithDisplay(display.name(), "timeout 5 xdotool key --window " + window + " Escape");
        waitFor(demo, 1);
    }
    ASSERT_TRUE(demo.wait(10)) << "the demo did not end on Escape";
    EXPECT_EQ(demo.exitStatus(), 0) << demo.errors();
    EXPECT_EQ(demo.output(), "Exited cleanly\n");
    expectNoSanitizerReport(demo);
}

TEST_F(RunningDemo, WindowCloseInTheMiddleOfTheRunExitsCleanly)
{
    ChildProcess demo(DEMO_BINARY, DEMO_BUILD_DIR, env());
    ASSERT_TRUE(demo.started());
    waitFor(demo, 8);
    ASSERT_TRUE(demo.running()) << demo.output() << demo.errors();
    // SIGTERM arrives as the quit event, the same as closing the window.
    for (int i = 0; i < 15 && demo.running(); ++i) {
        kill(demo.id(), SIGTERM);
        waitFor(demo, 2);
    }
    ASSERT_TRUE(demo.wait(10)) << "the demo did not end on SIGTERM";
    EXPECT_EQ(demo.exitStatus(), 0) << demo.errors();
    EXPECT_EQ(demo.output(), "Exited cleanly\n");
    expectNoSanitizerReport(demo);
}

}  // namespace
