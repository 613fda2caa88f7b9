#pragma once
// The kick-driven ducking that makes the mix pump.

#include "Dsp.h"

#include <vector>

namespace synth {

// Lowers `buffer` right after every kick and lets it swell back, by up to
// `depth` (0..1) with recovery time constant `release` seconds. `kicks` holds
// the song's kick frames, ascending; the buffer may be any stretch of the song.
void duck(StereoBuffer& buffer, const std::vector<long>& kicks, float depth, float release);

} // namespace synth
