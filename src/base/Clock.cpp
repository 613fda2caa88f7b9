#include "Clock.h"

#include <cstdint>

unsigned int elapsedMicros(const struct timeval& origin, const struct timeval& now)
{
    int64_t seconds = static_cast<int64_t>(now.tv_sec) - static_cast<int64_t>(origin.tv_sec);
    int64_t micros = static_cast<int64_t>(now.tv_usec) - static_cast<int64_t>(origin.tv_usec);
    if (micros < 0) {
        seconds -= 1;
        micros += 1000000;
    }
    // The sum is taken modulo 2^32: the reading wraps after about 71.6 minutes.
    uint32_t elapsed
        = static_cast<uint32_t>(seconds) * 1000000u + static_cast<uint32_t>(micros / 1000) * 1000u;
    return elapsed;
}
