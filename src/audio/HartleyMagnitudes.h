#pragma once
// The tail of FHT::power2() and FHT::spectrum(): from the N Hartley
// coefficients H of a block to the magnitudes of its discrete Fourier bins
// 0 .. N/2 - 1, |X[k]| = sqrt((H[k]^2 + H[N-k]^2) / 2). Free functions, so that
// the spectrum benchmark can run exactly this step after another library's
// Hartley transform and both pipelines pay the same for it.
//
// Works in place on caller-owned arrays; allocates nothing; any thread. No GL.
//
// The results are fixed operation by operation: squares and their sum in
// single precision, the halving and the root in double precision rounded to
// single. The SSE2 forms (every x86-64 processor has SSE2) give the same
// floats bit for bit; defining FHT_SCALAR selects the plain forms, here and in
// HartleyKernels.cpp (the library demo_fht_scalar is built that way).

#include <cmath>

#if defined(__SSE2__) && !defined(FHT_SCALAR)
#define FHT_SIMD 1
#include <emmintrin.h>
#else
#define FHT_SIMD 0
#endif

namespace hartley {

// The smallest float whose half is still a normal number. From here up,
// halving in single precision is exact, so the single-precision root of the
// half equals the double-precision one rounded to single; below it, the half
// would be subnormal and could round, and the roots take the double path.
constexpr float NORMAL_HALF_MIN = 0x1p-125f;

// sqrt(p / 2) in double precision, rounded to single.
inline float halfRoot(float p) { return static_cast<float>(std::sqrt(p * 0.5)); }

// p[0] = 2 H[0]^2 and p[i] = H[i]^2 + H[N-i]^2 for i = 1 .. N/2 - 1; p[N/2 .. N-1]
// keep their coefficients. size = N >= 8.
inline void sumSquares(float* p, int size)
{
    const int half = size / 2;
    p[0] = p[0] * p[0];
    p[0] = p[0] + p[0];
    int i = 1;
#if FHT_SIMD
    // Four at a time; the partners N-i-3 .. N-i, loaded and reversed.
    for (; i + 3 < half; i += 4) {
        const __m128 a = _mm_loadu_ps(p + i);
        __m128 b = _mm_loadu_ps(p + size - i - 3);
        b = _mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 1, 2, 3));
        _mm_storeu_ps(p + i, _mm_add_ps(_mm_mul_ps(a, a), _mm_mul_ps(b, b)));
    }
#endif
    for (; i < half; ++i)
        p[i] = p[i] * p[i] + p[size - i] * p[size - i];
}

// p[i] = halfRoot(p[i]) for i < count.
inline void halfRoots(float* p, int count)
{
    int i = 0;
#if FHT_SIMD
    // For p >= NORMAL_HALF_MIN the halving is exact in single precision too,
    // and a root taken in double precision and rounded to single is the
    // correctly rounded single-precision root (53 >= 2 * 24 + 2 bits), which
    // sqrtps gives. Blocks with a smaller value take the double path.
    const __m128 halfV = _mm_set1_ps(0.5f);
    const __m128 small = _mm_set1_ps(NORMAL_HALF_MIN);
    for (; i + 4 <= count; i += 4) {
        const __m128 v = _mm_loadu_ps(p + i);
        if (_mm_movemask_ps(_mm_cmplt_ps(v, small)) == 0) {
            _mm_storeu_ps(p + i, _mm_sqrt_ps(_mm_mul_ps(v, halfV)));
        } else {
            for (int k = i; k < i + 4; ++k)
                p[k] = halfRoot(p[k]);
        }
    }
#endif
    for (; i < count; ++i)
        p[i] = halfRoot(p[i]);
}

// Both steps: N Hartley coefficients in, N/2 magnitudes out.
inline void magnitudes(float* p, int size)
{
    sumSquares(p, size);
    halfRoots(p, size / 2);
}

} // namespace hartley
