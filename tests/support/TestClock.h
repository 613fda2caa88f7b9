#pragma once
// The wall clock as the tests see it: linked in place of the demo's
// gettimeofday clock, it stands still until a test moves it.

#include <sys/time.h>

namespace testclock {

// Sets the time that currentTime() reports.
void set(long seconds, long micros);
// Moves the clock forward by the given number of microseconds.
void advance(long long micros);
// The time currentTime() reports now.
struct timeval now();

} // namespace testclock
