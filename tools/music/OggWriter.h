#pragma once
// Encodes a stereo float buffer as an Ogg Vorbis file with libvorbisenc.
// The stream serial number is fixed, so the same samples give the same bytes.

#include "Dsp.h"

#include <string>

namespace synth {

// Writes `music` (samples in [-1, 1]) at RATE to `path` with the given VBR
// quality (-0.1 .. 1). Prints a line and returns false on failure.
bool writeOgg(const std::string& path, const StereoBuffer& music, float quality);

} // namespace synth
