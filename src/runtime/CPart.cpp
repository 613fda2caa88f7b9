/*
 * Keeps a part's clock: setTime() fixes the origin once until resetTime(), and getDiff() returns
 * the elapsed time and the step since its previous call.
 */
#include "CPart.h"

#include "Clock.h"

CPart::CPart(SDL_Surface* screen)
    : screen(screen)
    , startTime()
    , started(false)
    , frameDelta(0)
    , lastDiff(0)
{
}

CPart::~CPart() { }

void CPart::begin() { }

void CPart::end() { }

void CPart::setTime()
{
    if (started)
        return;
    started = true;
    currentTime(&startTime);
    lastDiff = 0;
}

void CPart::resetTime() { started = false; }

unsigned int CPart::getDiff()
{
    struct timeval now;
    currentTime(&now);
    unsigned int elapsed = elapsedMicros(startTime, now);
    // Unsigned subtraction gives the right step even across the 2^32 wrap.
    frameDelta = elapsed - lastDiff;
    lastDiff = elapsed;
    return elapsed;
}
