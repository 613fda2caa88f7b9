#include "TestClock.h"

#include "Clock.h"

#include <atomic>

namespace {
// Microseconds since the epoch; atomic because the audio thread of a test may read it.
std::atomic<long long> g_testNow { 1000000000LL * 1000000LL };
} // namespace

namespace testclock {

void set(long seconds, long micros) { g_testNow.store(static_cast<long long>(seconds) * 1000000LL + micros); }

void advance(long long micros) { g_testNow.fetch_add(micros); }

struct timeval now()
{
    long long t = g_testNow.load();
    struct timeval tv;
    tv.tv_sec = static_cast<time_t>(t / 1000000LL);
    tv.tv_usec = static_cast<suseconds_t>(t % 1000000LL);
    return tv;
}

} // namespace testclock

void currentTime(struct timeval* now) { *now = testclock::now(); }
