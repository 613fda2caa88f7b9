#pragma once
// A feedback-delay-network reverb that runs through the song a block at a
// time: its delay lines carry the tail from one block into the next.

#include "Dsp.h"

#include <vector>

namespace synth {

class Reverb {
public:
    // `seconds` is the decay time to -60 dB; `gain` the level of the reverb.
    Reverb(float seconds, float gain);

    // Adds the reverberated `in` to `out` (same frames, the block right after
    // the one of the previous call).
    void process(const StereoBuffer& in, StereoBuffer& out);

private:
    static constexpr int LINES = 8;
    float gain;
    std::vector<float> lines[LINES];
    long pos[LINES];
    float decay[LINES];
    float damp[LINES];
    // The input reaches the lines a little late, so the reverb opens up
    // behind the dry sound instead of smearing its attack.
    std::vector<float> preDelayL, preDelayR;
    long preDelayPos = 0;
};

} // namespace synth
