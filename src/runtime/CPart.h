#pragma once
// CPart: one segment of the demo's timeline. The driver owns the parts and takes
// each through init() (all parts, at start-up), begin() (when it becomes current),
// update() once per frame, end() (when update() reports the part over), deinit()
// and deletion. A part also carries the part clock: wall-clock microseconds since
// its begin(), in whole milliseconds, as an unsigned 32-bit number.
//
// Main thread only; begin(), update() and end() need the window's GL context.

#include <SDL.h>
#include <sys/time.h>

class CPart {
public:
    // `screen` is the video surface; owned by SDL, not by the part.
    explicit CPart(SDL_Surface* screen);
    virtual ~CPart();

    // Creates the part's resources; false aborts the demo's start-up.
    virtual bool init() = 0;
    // Starts the part clock (setTime() first) and sets the GL state the part needs.
    virtual void begin();
    // Undoes what begin() set.
    virtual void end();
    // Draws one frame; false once the part is over (that frame is its last).
    virtual bool update() = 0;
    // Releases what init() created; safe to call more than once.
    virtual void deinit() = 0;

    // Starts the part clock, unless it already runs.
    void setTime();
    // Lets the next setTime() take a new origin.
    void resetTime();
    // Part time in microseconds (whole milliseconds, modulo 2^32); also updates
    // frameDelta and lastDiff.
    unsigned int getDiff();

protected:
    SDL_Surface* screen;
    struct timeval startTime;
    bool started;
    unsigned int frameDelta;
    unsigned int lastDiff;

private:
    CPart(const CPart&) = delete;
    CPart& operator=(const CPart&) = delete;
};
