// The part clock: whole milliseconds of wall-clock time since the part began,
// as an unsigned 32-bit number, read through the test clock.

#include "CPart.h"
#include "Driver.h"
#include "TestClock.h"

#include <gtest/gtest.h>

namespace {

// A part that only exposes its clock.
class ClockPart : public CPart {
public:
    ClockPart()
        : CPart(nullptr)
    {
    }
    bool init() override { return true; }
    bool update() override { return true; }
    void deinit() override { }
    unsigned int delta() const { return frameDelta; }
    unsigned int last() const { return lastDiff; }
    bool running() const { return started; }
};

struct Reading {
    const char* name;
    long originSeconds;
    long originMicros;
    long nowSeconds;
    long nowMicros;
    unsigned int expected;
};

class PartClockReading : public ::testing::TestWithParam<Reading> { };

TEST_P(PartClockReading, CountsWholeMillisecondsSinceTheOrigin)
{
    const Reading& r = GetParam();
    ClockPart part;
    testclock::set(r.originSeconds, r.originMicros);
    part.setTime();
    testclock::set(r.nowSeconds, r.nowMicros);
    EXPECT_EQ(part.getDiff(), r.expected);
    // The first reading after setTime() is also the first frame's delta.
    EXPECT_EQ(part.delta(), r.expected);
    EXPECT_EQ(part.last(), r.expected);
}

INSTANTIATE_TEST_SUITE_P(Clock, PartClockReading,
    ::testing::Values(Reading { "AtTheOrigin", 100, 0, 100, 0, 0u },
        Reading { "Below1ms", 100, 0, 100, 999, 0u },
        Reading { "TwoAndAHalfSeconds", 100, 0, 102, 500000, 2500000u },
        Reading { "DropsSubMillisecondRest", 100, 0, 101, 400, 1000000u },
        Reading { "BorrowsASecond", 5, 999999, 6, 1, 0u },
        Reading { "BorrowKeepsMilliseconds", 5, 999000, 7, 1000, 1002000u },
        Reading { "WrapsPast2To32Micros", 0, 0, 4294, 968000, 704u },
        Reading { "WrapsToSmallValues", 0, 0, 4295, 0, 32704u }),
    [](const ::testing::TestParamInfo<Reading>& info) { return std::string(info.param.name); });

TEST(PartClock, FrameDeltaIsTheTimeBetweenTheLastTwoReadings)
{
    ClockPart part;
    testclock::set(1000, 0);
    part.setTime();
    testclock::advance(10000);
    EXPECT_EQ(part.getDiff(), 10000u);
    testclock::advance(33000);
    EXPECT_EQ(part.getDiff(), 43000u);
    EXPECT_EQ(part.delta(), 33000u);
    EXPECT_EQ(part.last(), 43000u);
}

TEST(PartClock, FrameDeltaStaysRightAcrossTheWrap)
{
    ClockPart part;
    testclock::set(0, 0);
    part.setTime();
    testclock::set(4294, 960000); // 4294960000 us, 7296 us before the wrap
    EXPECT_EQ(part.getDiff(), 4294960000u);
    testclock::advance(33000);
    EXPECT_EQ(part.getDiff(), 25704u);
    EXPECT_EQ(part.delta(), 33000u);
}

TEST(PartClock, SecondSetTimeKeepsTheFirstOriginUntilReset)
{
    ClockPart part;
    EXPECT_FALSE(part.running());
    testclock::set(2000, 0);
    part.setTime();
    EXPECT_TRUE(part.running());
    testclock::advance(1000000);
    EXPECT_EQ(part.getDiff(), 1000000u);

    // Without resetTime() a second setTime() changes neither origin nor lastDiff.
    testclock::advance(1000000);
    part.setTime();
    EXPECT_EQ(part.last(), 1000000u);
    EXPECT_EQ(part.getDiff(), 2000000u);

    // After resetTime() the next setTime() takes a new origin and clears lastDiff.
    part.resetTime();
    EXPECT_FALSE(part.running());
    EXPECT_EQ(part.last(), 2000000u);
    part.setTime();
    EXPECT_EQ(part.last(), 0u);
    testclock::advance(5000);
    EXPECT_EQ(part.getDiff(), 5000u);
}

TEST(DemoClock, CountsFromTheMusicStartWithThePartClockArithmetic)
{
    testclock::set(50, 999999);
    g_tb = testclock::now();
    testclock::set(53, 500);
    EXPECT_EQ(getDiff(), 2000000u);
}

} // namespace
