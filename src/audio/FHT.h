#pragma once
// FHT: spectrum analyser over blocks of N = 2^exponent floats, built on a Fast
// Hartley Transform (radix-2, decimation in time, down to an unrolled 8-point
// kernel, twiddles from a cosine/sine table made once).
//
// Owns: a scratch buffer of N floats and the twiddle table of 2N floats (both
// made by the constructor, for N >= 16) and the bin map of logSpectrum() (made
// by its first call). Every operation works in place on arrays the caller owns.
//
// Threads: any one thread at a time. Every transform goes through the shared
// scratch buffer, so one analyser must not be used by two threads at once.
// Nothing on the transform path allocates or calls a trigonometric function, so
// transform(), power(), spectrum() and semiLogSpectrum() are safe in an audio
// callback; logSpectrum() allocates its bin map once, on its first call.
// No GL context needed.
//
// The results are fixed operation by operation (single precision unless stated,
// sums left to right, no contraction into fused multiply-adds). transform() and
// the spectra use a fast iterative form of the recursion _transform()
// (HartleyKernels.h): the kernels gather their samples straight from the
// input, the levels of butterflies run in place on pairs of indices i and
// h - i, four pairs at a time with SSE2, and N = 32 is done whole in registers.
// Every path gives the same floats as the recursion, bit for bit. Built with
// FHT_SCALAR defined (the library demo_fht_scalar), every path runs one value at
// a time.
//
// An exponent below 3 (or above 29, where 2N overflows an int) gives an invalid
// analyser: size 0, exponent -1, no arrays. Every operation on it returns at
// once and touches no memory.

class FHT {
public:
    explicit FHT(int exponent);
    ~FHT();
    FHT(const FHT&) = delete;
    FHT& operator=(const FHT&) = delete;

    // Fills the twiddle table; called by the constructor only.
    void makeCasTable();

    // d[i] = s[i] for i < N.
    void copy(float* d, const float* s);
    // d[i] = 0 for i < N.
    void clear(float* d);
    // p[i] *= k for i < N/2.
    void scale(float* p, float k);
    // d[i] = d[i]*w + s[i]*(1 - w) for i < N/2.
    void ewma(float* d, const float* s, float w);

    // p[0 .. N-1] becomes its unnormalised Hartley transform
    // H[k] = sum over n of p[n] * (cos(2 pi n k / N) + sin(2 pi n k / N)).
    void transform(float* p);
    // The 8-point Hartley transform of p[0 .. 7] in place.
    void transform8(float* p);
    // The n-point transform of p[k .. k+n-1] in place by plain recursion (one
    // parity split per level through the scratch buffer). n must be a power of
    // two with 8 <= n <= N; other n leave the block untouched.
    void _transform(float* p, int n, int k);

    // The spectra take N values in and leave N/2 values in p[0 .. N/2-1];
    // p[N/2 .. N-1] keep the Hartley coefficients H[N/2 .. N-1].
    // p[0] = 2 H[0]^2, p[i] = H[i]^2 + H[N-i]^2.
    void power2(float* p);
    // Squared magnitudes of discrete Fourier bins 0 .. N/2-1.
    void power(float* p);
    // Magnitudes of discrete Fourier bins 0 .. N/2-1, unnormalised.
    void spectrum(float* p);
    // 10 log10 of the magnitudes, negative values (and silent bins) clamped to 0.
    void semiLogSpectrum(float* p);
    // The decibel spectrum re-binned on a logarithmic frequency axis into out,
    // which must hold N/2 + 1 values (N/2 + 1 are written for N >= 16, 3 for
    // N = 8). Allocates the bin map on its first call.
    void logSpectrum(float* out, float* p);

    int getExponent() const { return exponent; }
    int getSize() const { return size; }
    // Null for N < 16.
    const float* getScratch() const { return scratch; }
    // Position 2m: cos(2 pi m / N); position 2m+1: sin(2 pi m / N). Null for N < 16.
    const float* getCasTable() const { return casTable; }
    // Null until the first logSpectrum().
    const int* getLogIndex() const { return logIndex; }

private:
    int exponent;
    int size;
    float* scratch;
    float* casTable;
    int* logIndex;
};
