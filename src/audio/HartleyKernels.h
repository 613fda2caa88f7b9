#pragma once
// The arithmetic of FHT's fast transform: the 8-point kernel, the iterative
// transform of N >= 16 values, and the N = 32 transform fused with the first
// steps of the spectra. Free functions over caller-owned arrays; FHT checks
// sizes and owns the scratch buffer and the twiddle table they are given.
//
// Allocates nothing; any thread (one scratch buffer per caller). No GL.
//
// Every function gives the same floats, bit for bit, as the plain recursion
// FHT::_transform followed by the steps of HartleyMagnitudes.h. With SSE2
// (FHT_SIMD, see HartleyMagnitudes.h) they work four values at a time;
// defining FHT_SCALAR selects the plain forms.
//
// size is N, a power of two. cas is FHT's twiddle table for that N (position 2m:
// cos(2 pi m / N), position 2m+1: sin(2 pi m / N)); scratch holds N floats.

namespace hartley {

// The 8-point Hartley transform of x[0], x[stride], ..., x[7 stride], written
// to out[0 .. 7]. All eight samples are read before anything is written, so out
// may be x (with stride 1).
void kernel8(const float* x, int stride, float* out);

// p[0 .. N-1] becomes its Hartley transform, for N >= 16.
void transform(float* p, int size, const float* cas, float* scratch);

// For N = 32: transform(), then sumSquares(p, 32).
void power2of32(float* p, const float* cas, float* scratch);

// For N = 32: transform(), then magnitudes(p, 32).
void spectrumOf32(float* p, const float* cas, float* scratch);

} // namespace hartley
