#pragma once
// Mixes the stems with their echo and reverb into one stereo track, a block
// at a time: the echo and the reverb carry their tails from block to block.

#include "Dsp.h"
#include "PingPongEcho.h"
#include "Reverb.h"

#include <vector>

namespace synth {

class Mixer {
public:
    // `kicks` holds the song's kick frames, ascending: the kick pushes other
    // stems down for a moment.
    explicit Mixer(const std::vector<long>& kicks);

    // Mixes `stems` (one buffer per Stem, all over the same frames, the block
    // right after the one of the previous call) into those frames of `track`.
    // The stems are ducked in place.
    void mix(std::vector<StereoBuffer>& stems, StereoBuffer& track);

private:
    std::vector<long> kicks;
    PingPongEcho echo;
    Reverb reverb;
};

} // namespace synth
