#pragma once
// The demo driver: start-up of SDL, SDL_ttf, SDL_mixer, the music and the
// window; the five-second start pause; the timer-paced frame loop over the list
// of parts (FrameLoop.h); shutdown.
//
// Main thread only, except timerCallback (SDL's timer thread) and onExit (at
// process exit).

#include "CPart.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/time.h>

#include <string>
#include <vector>

// How the demo plays its music: 48 kHz, signed 16-bit little-endian stereo,
// mixed in chunks of 1024 sample frames (4096 bytes).
const int AUDIO_RATE = 48000;
const int AUDIO_CHANNELS = 2;
const int AUDIO_CHUNK_FRAMES = 1024;
const int AUDIO_CHUNK_BYTES = AUDIO_CHUNK_FRAMES * AUDIO_CHANNELS * 2;

// The start pause: the window is up and the parts are ready, the music starts
// this long after the frame timer.
const unsigned int START_PAUSE_MICROS = 5000000;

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

// The start-up steps that the demo and the capture share, one place for each.
// On failure they return false (or null) with the demo's message in *error.
//
// Opens the mixer in the format above with one mixing channel, and checks the
// format it got. The demo has SDL's audio subsystem up and a device opened;
// the capture opens none (AudioPull).
bool openMixer(std::string* error);
// Loads the music, data/zelkar14.ogg below the working directory, decoded into
// the mixer's format. The caller frees it (stopMusic()).
Mix_Chunk* loadMusic(std::string* error);
// Plays the music once on its channel, from its start, and takes the moment as
// the demo clock's origin (g_tb).
void startMusic(Mix_Chunk* music);
// Halts the music's channel and frees the music.
void stopMusic(Mix_Chunk* music);

// The whole demo: start-up, the five-second pause, the music, the frame loop
// and shutdown. Returns the exit status: 0 after a clean run (the parts are
// over, or the user quit at any moment after start-up), 1 when start-up fails.
// When the display goes away during the run, the process ends at once with
// status 1 (DisplayLoss.h).
int runDemo(PartFactory makeParts);

// deinit() and deletion of every part, in list order; empties the list.
void releaseParts(std::vector<CPart*>& parts);
