/*
 * Supplies the demo's default clock through gettimeofday, without timezone.
 */
#include "Clock.h"

#include <cstddef>

void currentTime(struct timeval* now) { gettimeofday(now, NULL); }
