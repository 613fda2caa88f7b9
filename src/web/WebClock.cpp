#include "WebClock.h"

#include "Clock.h"
#include "WebPage.h"

namespace {

// The virtual clock's reading, and whether it is in use.
bool g_virtual = false;
unsigned long long g_virtualMicros = 0;

// A whole second as the origin of either clock, so that the first reading is an
// ordinary time.
const unsigned long long ORIGIN_MICROS = 1000000;

} // namespace

namespace webclock {

void useVirtual()
{
    g_virtual = true;
    g_virtualMicros = 0;
}

void setVirtual(unsigned long long micros) { g_virtualMicros = micros; }

} // namespace webclock

void currentTime(struct timeval* now)
{
    const unsigned long long micros
        = ORIGIN_MICROS + (g_virtual ? g_virtualMicros : static_cast<unsigned long long>(web_now() * 1000.0));
    now->tv_sec = static_cast<time_t>(micros / 1000000);
    now->tv_usec = static_cast<suseconds_t>(micros % 1000000);
}
