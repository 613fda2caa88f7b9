#pragma once
// The colour conversion of the capture's frames for the H.264 encoder: 8-bit
// BGRA pixels (full range, sRGB-like, as OpenGL reads them back) to planar
// Y'CbCr 4:2:0, BT.709, limited range (Y' 16-235, Cb and Cr 16-240), the form
// players expect of HD video. Each Cb and Cr sample is the mean of its 2x2
// block. Integer arithmetic (16 fraction bits, rounded): the same bytes on
// every machine.
//
// Stateless; any thread. No GL context needed.

#include <cstdint>

// Converts `height` rows of `width` pixels. `bgra` points at the first row as
// it is to appear (top of the picture) and `bgraStride` is the byte step to the
// next one, negative for rows stored bottom first. `width` and `height` must
// be even. The Y' plane gets width x height bytes, Cb and Cr (width/2) x (height/2).
void bgraToYuv420(const unsigned char* bgra, int bgraStride, int width, int height, uint8_t* y, int yStride,
    uint8_t* cb, int cbStride, uint8_t* cr, int crStride);
