// The driver's pieces that the whole-process tests cannot single out: the frame
// timer's callback on SDL's real event queue, the shutdown order of the parts,
// and the demo clock.

#include "CPart.h"
#include "Clock.h"
#include "Driver.h"
#include "GLWindow.h"
#include "TestClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every life-cycle call of the test parts, in order, as "name:call".
std::vector<std::string> g_log;

class LogPart : public CPart {
public:
    explicit LogPart(const std::string& name)
        : CPart(nullptr)
        , name(name)
    {
    }
    ~LogPart() override { g_log.push_back(name + ":delete"); }
    bool init() override { return true; }
    void begin() override { g_log.push_back(name + ":begin"); }
    void end() override { g_log.push_back(name + ":end"); }
    bool update() override { return true; }
    void deinit() override { g_log.push_back(name + ":deinit"); }

private:
    std::string name;
};

TEST(Driver, TimerCallbackPushesAFrameEventAndKeepsItsInterval)
{
    // The queue must hold only what the callback pushed: no other test
    // program's window may send this one events.
    testgl::useOwnDisplay();
    ASSERT_NE(testgl::window(), nullptr);
    SDL_Event stale;
    while (SDL_PollEvent(&stale)) { }
    EXPECT_EQ(timerCallback(33, nullptr), 33u);
    SDL_Event e;
    ASSERT_EQ(SDL_PollEvent(&e), 1);
    EXPECT_EQ(e.type, SDL_USEREVENT);
    EXPECT_EQ(e.user.code, 0);
    EXPECT_EQ(e.user.data1, nullptr);
    EXPECT_EQ(e.user.data2, nullptr);
    EXPECT_EQ(SDL_PollEvent(&e), 0);
}

TEST(Driver, ShutdownDeinitialisesAndDeletesEveryPartInOrder)
{
    g_log.clear();
    std::vector<CPart*> parts { new LogPart("a"), new LogPart("b") };
    parts[0]->begin();
    g_log.clear();
    releaseParts(parts);
    EXPECT_TRUE(parts.empty());
    // The current part gets no end(); the part that never began is released too.
    EXPECT_EQ(g_log, (std::vector<std::string> { "a:deinit", "a:delete", "b:deinit", "b:delete" }));
}

TEST(Driver, DemoClockCountsWholeMillisecondsSinceTheMusicStarted)
{
    testclock::set(100, 999999);
    currentTime(&g_tb);
    // 2.500999 s later: the microseconds borrow a second, and the part of a
    // millisecond is dropped.
    testclock::advance(2500999);
    EXPECT_EQ(getDiff(), 2500000u);
}

} // namespace
