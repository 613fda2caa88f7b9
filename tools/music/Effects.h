#pragma once
// Whole-buffer effects of the synthesiser: a feedback-delay-network reverb,
// a ping-pong echo and the kick-driven ducking that makes the mix pump.

#include "Dsp.h"

#include <vector>

namespace synth {

// Adds the reverberated `in` to `out` (same length). `seconds` is the decay
// time to -60 dB.
void reverb(const StereoBuffer& in, StereoBuffer& out, float seconds, float gain);

// Adds an echo of `in` to `out` that bounces between the channels every
// `delayFrames`, each repeat `feedback` times the last and darker.
void pingPongEcho(const StereoBuffer& in, StereoBuffer& out, long delayFrames, float feedback, float gain);

// Lowers `buffer` right after every kick and lets it swell back, by up to
// `depth` (0..1) with recovery time constant `release` seconds.
void duck(StereoBuffer& buffer, const std::vector<long>& kicks, float depth, float release);

} // namespace synth
