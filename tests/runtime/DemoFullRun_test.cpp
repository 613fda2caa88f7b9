// The demo from start to end without a user: the last part ends by itself and
// the program exits cleanly.

#include "Process.h"

#include <gtest/gtest.h>

namespace {

TEST(DemoFullRun, EndsByItselfWithExitedCleanly)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    ChildProcess demo(
        DEMO_BINARY, DEMO_BUILD_DIR, { { "DISPLAY", display.name() }, { "SDL_AUDIODRIVER", "dummy" } });
    ASSERT_TRUE(demo.started());
    // Five seconds of pause and 132.468 seconds of the scroller, with room to spare.
    ASSERT_TRUE(demo.wait(300)) << "the demo did not end by itself";
    EXPECT_EQ(demo.exitStatus(), 0) << demo.errors();
    EXPECT_EQ(demo.output(), "Exited cleanly\n");
    EXPECT_EQ(demo.errors().find("Sanitizer"), std::string::npos) << demo.errors();
    EXPECT_EQ(demo.errors().find("runtime error"), std::string::npos) << demo.errors();
}

} // namespace
