#include "VirtualClock.h"

#include "Clock.h"

#include <atomic>

namespace {

// Microseconds since the origin. Atomic, since any thread may read the clock.
std::atomic<unsigned long long> g_micros { 0 };

// The origin: a whole second, so that the first reading is an ordinary time.
const unsigned long long ORIGIN_SECONDS = 1000000;

} // namespace

namespace virtualclock {

void set(unsigned long long micros) { g_micros.store(micros); }

} // namespace virtualclock

void currentTime(struct timeval* now)
{
    const unsigned long long micros = g_micros.load();
    now->tv_sec = static_cast<time_t>(ORIGIN_SECONDS + micros / 1000000);
    now->tv_usec = static_cast<suseconds_t>(micros % 1000000);
}
