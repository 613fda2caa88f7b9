#pragma once
// WebAudioOut: the live demo's sound in the browser. The mixer is pulled chunk
// by chunk on the page's thread (AudioPull) and each run of chunks is handed
// to the page's audio context, scheduled at its place after the music's start,
// so that the music plays without gaps while the program draws. It mixes
// ahead of what is heard (LEAD_FRAMES), keeps the last chunks it mixed,
// and runs the mixer's deferred post-mix effects (DeferredPostMix.h) on the
// chunk being heard, so that a frame's sprites come from the sound the user
// hears, not from sound that is still to come.
//
// Owns: the chunks mixed last. Uses the caller's open AudioPull. Main thread.

#include <SDL.h>

#include <vector>

class AudioPull;

class WebAudioOut {
public:
    // Mixed ahead of the sound being heard: a second and a half, so that the
    // sound plays on through a page that stalls for a second (a long frame, a
    // busy tab) without a gap.
    static const int LEAD_FRAMES = 48000 * 3 / 2;
    // Chunks kept after mixing: the lead (71 chunks of 1024 frames) and the
    // chunk being heard, with room to spare.
    static const int KEPT_CHUNKS = 128;

    explicit WebAudioOut(AudioPull& pull);

    // Starts the output: the music's first sample is heard a moment from now.
    // False when the page has no audio context.
    bool start();
    // Mixes and schedules chunks until the lead is reached.
    void topUp();
    // Runs the deferred post-mix effects on the chunk being heard now, if it is
    // one of the chunks kept, or on silence before the music is heard. Sets *heardMs to the music time being
    // heard and *chunkMs to the start of that chunk (both negative before the music).
    void runHeardEffects(double* heardMs, double* chunkMs);

private:
    WebAudioOut(const WebAudioOut&) = delete;
    WebAudioOut& operator=(const WebAudioOut&) = delete;

    AudioPull& pull;
    bool started;
    // Chunks mixed so far; chunk k holds music frames [k * 1024, (k + 1) * 1024).
    long long mixedChunks;
    // The kept chunks, chunk k at slot k % KEPT_CHUNKS.
    std::vector<Sint16> kept;
    // A copy of the heard chunk for the effects, which may change what they get.
    std::vector<Sint16> heard;
};
