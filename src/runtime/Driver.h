#pragma once
// The demo driver: start-up of SDL, SDL_ttf, SDL_mixer, the music and the
// window; the five-second start pause; the timer-paced frame loop over the list
// of parts (FrameLoop.h); shutdown.
//
// Main thread only, except timerCallback (SDL's timer thread) and onExit (at
// process exit).

#include "CPart.h"

#include <SDL.h>
#include <sys/time.h>

#include <vector>

// Wall-clock time right after the music started.
extern struct timeval g_tb;

// Microseconds since g_tb, with the part clock's arithmetic.
unsigned int getDiff();

// The frame timer's callback: pushes one frame event (SDL_USEREVENT, code 0)
// and asks to fire again after the same interval.
Uint32 timerCallback(Uint32 interval, void* param);

// The exit handler, installed with atexit once SDL is up: closes the audio
// device, then quits the audio subsystem, SDL_ttf and SDL.
void onExit();

// Makes the demo's part list for the window's surface. The caller owns the parts.
typedef std::vector<CPart*> (*PartFactory)(SDL_Surface* screen);

// The whole demo: start-up, the five-second pause, the music, the frame loop
// and shutdown. Returns the exit status: 0 after a clean run (the parts are
// over, or the user quit at any moment after start-up), 1 when start-up fails.
int runDemo(PartFactory makeParts);

// deinit() and deletion of every part, in list order; empties the list.
void releaseParts(std::vector<CPart*>& parts);
