#pragma once
// A ping-pong echo that runs through the song a block at a time: its delay
// lines carry the repeats from one block into the next.

#include "Dsp.h"

#include <vector>

namespace synth {

class PingPongEcho {
public:
    // The echo bounces between the channels every `delayFrames`, each repeat
    // `feedback` times the last and darker; `gain` is its level.
    PingPongEcho(long delayFrames, float feedback, float gain);

    // Adds the echo of `in` to `out` (same frames, the block right after the
    // one of the previous call).
    void process(const StereoBuffer& in, StereoBuffer& out);

private:
    float feedback;
    float gain;
    std::vector<float> lineL, lineR;
    float toneL = 0.0f, toneR = 0.0f;
    long pos = 0;
};

} // namespace synth
