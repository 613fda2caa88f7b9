#pragma once
// A PNG file written as small as plain zlib makes it: each row with the one of
// PNG's five filters that leaves the smallest sum of absolute differences (the
// heuristic PNG encoders use), the whole compressed at zlib's highest level.
// Lossless: a reader gets exactly the bytes given. Used by the picture tool,
// whose pictures the demo and the browser's page load.

#include <cstdint>
#include <string>

namespace pictures {

// Writes `height` rows of `width` pixels of `channels` (3: RGB, colour type 2;
// 4: RGBA, colour type 6) 8-bit bytes, tightly packed. False, with a line on
// standard output, when the file cannot be written.
bool writePngFile(const std::string& path, int width, int height, int channels, const std::uint8_t* bytes);

} // namespace pictures
