#pragma once
// The wall clock of the demo: the part clock, the sprite animation's clock and
// the music start time all read it through this one function.
//
// The demo links its default (gettimeofday, in WallClock.cpp); the tests link a
// clock that they set by hand in its place, so that time-dependent behaviour is
// checked without waiting for time to pass.

#include <sys/time.h>

// Writes the current wall-clock time into *now. Any thread may call it.
void currentTime(struct timeval* now);

// Microseconds from `origin` to `now`, counted in whole milliseconds, modulo
// 2^32: the seconds and microseconds are subtracted field by field, a negative
// microsecond difference borrows one second, and the sub-millisecond remainder
// is dropped. Shared by the part clock, the animation clock and the demo clock.
unsigned int elapsedMicros(const struct timeval& origin, const struct timeval& now);
