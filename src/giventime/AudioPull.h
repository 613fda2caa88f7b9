#pragma once
// AudioPull: the demo's mixer without an audio device, mixed on demand.
//
// This class's source defines SDL_OpenAudio. When Mix_OpenAudio opens the
// audio, it gets the format it asks for and hands its mixing callback over,
// and no device or audio thread is started. pull() then runs that callback for
// one chunk on the calling thread: the mixer mixes the playing music and runs
// its post-mix effects (the scroller's spectrum analyser) as SDL's audio thread
// does with a device, but one chunk at a time, when the capture asks.
//
// Linking: a program that uses this class gets the definition of
// SDL_OpenAudio with it, and its library (demo_giventime) exports the symbol, so that
// the shared SDL_mixer calls it instead of SDL's. open() checks that it did.
//
// SDL's audio subsystem must stay down: SDL 1.2's SDL_MixAudio, which the
// mixer mixes with, takes the sample format from the audio device once the
// subsystem is up, and mixes nothing while no device is open.
//
// Owns: the open mixer, from open() to close(). One instance at a time. Main
// thread only: the mixer's effects run on the thread that calls pull(). No GL
// context needed.

#include <SDL.h>

#include <string>

class AudioPull {
public:
    AudioPull();
    // Closes the mixer if it is open.
    ~AudioPull();

    // Opens the mixer as the demo does (openMixer(): 48 kHz, signed 16-bit
    // stereo, chunks of 4096 bytes, one mixing channel). False
    // with the reason in *error, also when the mixer opened a device instead
    // of handing its callback over (then nothing is left open).
    bool open(std::string* error);
    // Closes the mixer; safe when it is not open.
    void close();

    // Mixes the next chunk into `out`: AUDIO_CHUNK_BYTES bytes of signed
    // 16-bit little-endian stereo, silence where nothing plays. Runs the
    // mixer's effects on the calling thread. The mixer must be open.
    void pull(Uint8* out);

private:
    AudioPull(const AudioPull&) = delete;
    AudioPull& operator=(const AudioPull&) = delete;

    SDL_AudioSpec spec;
    bool opened;
};
