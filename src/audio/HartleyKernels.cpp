// The transform kernels of FHT, scalar and SSE2 (see HartleyKernels.h).
//
// Index of this file. C++ wants a helper declared before its first use, so the
// building blocks come first and the entry points (those of HartleyKernels.h)
// last.
//
//   [SECTION] Constants
//   [SECTION] Scalar kernels       kernels, butterflies
//   [SECTION] SSE2 kernels         (FHT_SIMD only) four lanes per operation:
//                                  kernel8x4, twiddles, kernelsSimd,
//                                  butterfliesSimd, hartley32, squares32,
//                                  power2of32Simd
//   [SECTION] Entry points         kernel8, transform, power2of32, spectrumOf32
//
// The SSE2 forms are used where HartleyMagnitudes.h found SSE2 (FHT_SIMD);
// elsewhere, or with FHT_SCALAR defined, the same arithmetic runs one value at
// a time.

#include "HartleyKernels.h"

#include "HartleyMagnitudes.h"

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Constants

const double SQRT2 = 1.4142135623730951;

// ---------------------------------------------------------------------------
// [SECTION] Scalar kernels

// The kernels of a transform of N >= 16 values. Kernel b reads samples
// rev(b), rev(b) + N/8, ..., rev(b) + 7N/8 (what the recursion's parity splits
// gather) and writes block b of dst, rev reversing the exponent - 3 bits of b.
void kernels(const float* x, float* dst, int size)
{
    const int blocks = size / 8;
    int r = 0;
    for (int b = 0; b < blocks; ++b) {
        hartley::kernel8(x + r, blocks, dst + 8 * b);
        // r = rev(b + 1): a counter incremented from its top bit down.
        int bit = blocks >> 1;
        while (bit && (r & bit)) {
            r ^= bit;
            bit >>= 1;
        }
        r |= bit;
    }
}

// One level of butterflies over every block of n values in src, written to dst
// (the same array for the in-place levels). For each block, E = its first half
// (the transform of its even samples) and O = its second half (that of its odd
// samples); output i is E[i] + t and output h + i is E[i] - t with
// t = cos_i O[i] + sin_i O[h - i]. The outputs i, h - i, h + i and n - i depend
// only on E[i], E[h - i], O[i] and O[h - i], so each such group is read whole
// and then written, which lets src and dst be the same array.
void butterflies(const float* src, float* dst, int size, int n, const float* cas)
{
    const int h = n / 2;
    const int q = h / 2;
    const int st = size / h;
    for (int b = 0; b < size; b += n) {
        const float* e = src + b;
        const float* o = src + b + h;
        float* de = dst + b;
        float* dO = dst + b + h;
        {
            // The sine of angle 0 takes no part.
            const float e0 = e[0];
            const float t = cas[0] * o[0];
            de[0] = e0 + t;
            dO[0] = e0 - t;
        }
        {
            // i = q is its own partner (h - q = q).
            const float eq = e[q];
            const float oq = o[q];
            const float t = cas[q * st] * oq + cas[q * st + 1] * oq;
            de[q] = eq + t;
            dO[q] = eq - t;
        }
        for (int i = 1; i < q; ++i) {
            const int j = h - i;
            const float ei = e[i];
            const float ej = e[j];
            const float oi = o[i];
            const float oj = o[j];
            const float ti = cas[i * st] * oi + cas[i * st + 1] * oj;
            const float tj = cas[j * st] * oj + cas[j * st + 1] * oi;
            de[i] = ei + ti;
            dO[i] = ei - ti;
            de[j] = ej + tj;
            dO[j] = ej - tj;
        }
    }
}

// ---------------------------------------------------------------------------
// [SECTION] SSE2 kernels

#if FHT_SIMD

// Four single-precision lanes. Every operation below is the same IEEE
// single-precision operation as in the scalar code, lane by lane, so the
// vector paths give the same floats bit for bit.
typedef __m128 V;

inline V load(const float* p) { return _mm_loadu_ps(p); }
inline void store(float* p, V v) { _mm_storeu_ps(p, v); }

// (v3, v2, v1, v0)
inline V reversed(V v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }

// d * sqrt(2) formed in double precision and rounded back, lane by lane.
inline V timesSqrt2(V d)
{
    const __m128d s = _mm_set1_pd(SQRT2);
    const __m128d lo = _mm_mul_pd(_mm_cvtps_pd(d), s);
    const __m128d hi = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(d, d)), s);
    return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
}

// Four 8-point kernels side by side: lane l of x[m] is sample m of kernel l.
inline void kernel8x4(const V* x, V* out)
{
    const V r1 = timesSqrt2(_mm_sub_ps(x[1], x[5]));
    const V r3 = timesSqrt2(_mm_sub_ps(x[3], x[7]));
    const V d02 = _mm_sub_ps(x[0], x[2]);
    const V s02 = _mm_add_ps(x[0], x[2]);
    const V a0 = _mm_add_ps(_mm_sub_ps(d02, x[4]), x[6]);
    const V a1 = _mm_sub_ps(_mm_add_ps(d02, x[4]), x[6]);
    const V a2 = _mm_sub_ps(_mm_sub_ps(s02, x[4]), x[6]);
    const V a3 = _mm_add_ps(_mm_add_ps(s02, x[4]), x[6]);
    const V b0 = _mm_sub_ps(_mm_add_ps(_mm_sub_ps(x[1], x[3]), x[5]), x[7]);
    const V b1 = _mm_add_ps(_mm_add_ps(_mm_add_ps(x[1], x[3]), x[5]), x[7]);
    out[0] = _mm_add_ps(a3, b1);
    out[1] = _mm_add_ps(a2, r1);
    out[2] = _mm_add_ps(a1, b0);
    out[3] = _mm_add_ps(a0, r3);
    out[4] = _mm_sub_ps(a3, b1);
    out[5] = _mm_sub_ps(a2, r1);
    out[6] = _mm_sub_ps(a1, b0);
    out[7] = _mm_sub_ps(a0, r3);
}

// The twiddle pairs of four consecutive indices i .. i+3 of a level whose
// table stride is st: c = (cos_i .. cos_i+3), s = (sin_i .. sin_i+3).
inline void twiddles(const float* cas, int st, int i, V& c, V& s)
{
    const float* t = cas + i * st;
    if (st == 2) {
        const V a = load(t);
        const V b = load(t + 4);
        c = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        s = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        return;
    }
    // Each cosine has its sine beside it: one 8-byte load per index.
    const V zero = _mm_setzero_ps();
    const V p0 = _mm_loadl_pi(zero, reinterpret_cast<const __m64*>(t));
    const V p1 = _mm_loadl_pi(zero, reinterpret_cast<const __m64*>(t + st));
    const V p2 = _mm_loadl_pi(zero, reinterpret_cast<const __m64*>(t + 2 * st));
    const V p3 = _mm_loadl_pi(zero, reinterpret_cast<const __m64*>(t + 3 * st));
    const V u = _mm_unpacklo_ps(p0, p1); // c0 c1 s0 s1
    const V w = _mm_unpacklo_ps(p2, p3); // c2 c3 s2 s3
    c = _mm_movelh_ps(u, w);
    s = _mm_movehl_ps(w, u);
}

// The kernels of a transform of N >= 32 values, four at a time. Kernel r
// reads samples r, r + N/8, ..., r + 7N/8 (what the recursion's parity splits
// gather) and its result belongs at block rev(r) of the output, rev reversing
// the exponent - 3 bits of r. Kernels r0 .. r0+3 read contiguous lanes.
void kernelsSimd(const float* x, float* dst, int size)
{
    const int kernels = size / 8;
    const int quarter = kernels / 4;
    int c0 = 0; // rev(r0)
    for (int r0 = 0; r0 < kernels; r0 += 4) {
        V in[8];
        for (int m = 0; m < 8; ++m)
            in[m] = load(x + r0 + m * kernels);
        V out[8];
        kernel8x4(in, out);
        _MM_TRANSPOSE4_PS(out[0], out[1], out[2], out[3]);
        _MM_TRANSPOSE4_PS(out[4], out[5], out[6], out[7]);
        // rev(r0 + l) = rev(r0) + rev2(l) N/32 for l < 4.
        float* d0 = dst + 8 * c0;
        float* d1 = dst + 8 * (c0 + 2 * quarter);
        float* d2 = dst + 8 * (c0 + quarter);
        float* d3 = dst + 8 * (c0 + 3 * quarter);
        store(d0, out[0]);
        store(d0 + 4, out[4]);
        store(d1, out[1]);
        store(d1 + 4, out[5]);
        store(d2, out[2]);
        store(d2 + 4, out[6]);
        store(d3, out[3]);
        store(d3 + 4, out[7]);
        // Next rev(r0 + 4): a counter incremented from bit exponent - 6 down.
        int bit = kernels >> 3;
        while (bit && (c0 & bit)) {
            c0 ^= bit;
            bit >>= 1;
        }
        c0 |= bit;
    }
}

// One level of butterflies (see butterflies()) for n >= 16, four pairs at a
// time. Group g takes indices i = 1 + 4g .. 4 + 4g with their partners
// j = h - i, which are j0 .. j0 + 3 for j0 = h - 4 - 4g:
//   t_i = cos_i O[i] + sin_i O[h - i],  t_j = cos_j O[j] + sin_j O[h - j],
// where the partners' O values are the other side's lanes in reverse order.
// The last group (i = q - 3 .. q, j = q .. q + 3) has index q on both sides;
// both compute the same float for it and store it twice. Only i = 0 is done
// one at a time. The twiddles of up to SEGMENT groups are gathered once and
// used for every block.
void butterfliesSimd(const float* src, float* dst, int size, int n, const float* cas)
{
    const int h = n / 2;
    const int q = h / 2;
    const int st = size / h;
    const float c0 = cas[0];
    for (int b = 0; b < size; b += n) {
        const float e = src[b];
        const float t = c0 * src[b + h];
        dst[b] = e + t;
        dst[b + h] = e - t;
    }
    const int groups = q / 4;
    const int SEGMENT = 32;
    V tw[4 * SEGMENT];
    for (int g0 = 0; g0 < groups; g0 += SEGMENT) {
        const int count = groups - g0 < SEGMENT ? groups - g0 : SEGMENT;
        for (int g = 0; g < count; ++g) {
            const int i0 = 1 + 4 * (g0 + g);
            twiddles(cas, st, i0, tw[4 * g], tw[4 * g + 1]);
            twiddles(cas, st, h - i0 - 3, tw[4 * g + 2], tw[4 * g + 3]);
        }
        for (int b = 0; b < size; b += n) {
            const float* e = src + b;
            const float* o = src + b + h;
            float* de = dst + b;
            float* dO = dst + b + h;
            for (int g = 0; g < count; ++g) {
                const int i0 = 1 + 4 * (g0 + g);
                const int j0 = h - i0 - 3;
                const V ei = load(e + i0);
                const V ej = load(e + j0);
                const V oi = load(o + i0);
                const V oj = load(o + j0);
                const V ti = _mm_add_ps(_mm_mul_ps(tw[4 * g], oi), _mm_mul_ps(tw[4 * g + 1], reversed(oj)));
                const V tj
                    = _mm_add_ps(_mm_mul_ps(tw[4 * g + 2], oj), _mm_mul_ps(tw[4 * g + 3], reversed(oi)));
                store(de + i0, _mm_add_ps(ei, ti));
                store(dO + i0, _mm_sub_ps(ei, ti));
                store(de + j0, _mm_add_ps(ej, tj));
                store(dO + j0, _mm_sub_ps(ej, tj));
            }
        }
    }
}

// Lanes (v0, v3, v2, v1) of v, with lane 0 then replaced by lane 0 of next:
// for O values held as consecutive vectors, (next[0], v[3], v[2], v[1]) are
// the partners O[h - i] of the four indices i just above v's lanes.
inline V partners(V v, V next) { return _mm_move_ss(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 2, 3, 0)), next); }

// t = c O + s R lane by lane, except lane 0, which is c O alone (index 0 of
// a block has no sine term).
inline V twiddledFirst(V c, V o, V s, V r)
{
    const V co = _mm_mul_ps(c, o);
    return _mm_move_ss(_mm_add_ps(co, _mm_mul_ps(s, r)), co);
}

inline V twiddled(V c, V o, V s, V r) { return _mm_add_ps(_mm_mul_ps(c, o), _mm_mul_ps(s, r)); }

// The whole 32-point transform of p in registers: h[0 .. 7] receive H[0 .. 31].
// Kernel r (lane r) reads samples r, r + 4, ..., r + 28 and its result is
// block rev2(r): lanes 0 and 2 make the first 16-point block (even and odd
// half), lanes 1 and 3 the second.
inline void hartley32(const float* p, const float* cas, V* h)
{
    V x[8];
    for (int m = 0; m < 8; ++m)
        x[m] = load(p + 4 * m);
    V k[8];
    kernel8x4(x, k);
    _MM_TRANSPOSE4_PS(k[0], k[1], k[2], k[3]);
    _MM_TRANSPOSE4_PS(k[4], k[5], k[6], k[7]);

    // Level 16 (table stride 4), twice: E = k[0], k[4] and O = k[2], k[6];
    // then E = k[1], k[5] and O = k[3], k[7].
    V c16[2], s16[2];
    twiddles(cas, 4, 0, c16[0], s16[0]);
    twiddles(cas, 4, 4, c16[1], s16[1]);
    V a[4], b[4];
    {
        const V tLo = twiddledFirst(c16[0], k[2], s16[0], partners(k[6], k[6]));
        const V tHi = twiddled(c16[1], k[6], s16[1], partners(k[2], k[6]));
        a[0] = _mm_add_ps(k[0], tLo);
        a[1] = _mm_add_ps(k[4], tHi);
        a[2] = _mm_sub_ps(k[0], tLo);
        a[3] = _mm_sub_ps(k[4], tHi);
    }
    {
        const V tLo = twiddledFirst(c16[0], k[3], s16[0], partners(k[7], k[7]));
        const V tHi = twiddled(c16[1], k[7], s16[1], partners(k[3], k[7]));
        b[0] = _mm_add_ps(k[1], tLo);
        b[1] = _mm_add_ps(k[5], tHi);
        b[2] = _mm_sub_ps(k[1], tLo);
        b[3] = _mm_sub_ps(k[5], tHi);
    }

    // Level 32 (table stride 2): E = a, O = b.
    V c32[4], s32[4];
    for (int m = 0; m < 4; ++m)
        twiddles(cas, 2, 4 * m, c32[m], s32[m]);
    V t[4];
    t[0] = twiddledFirst(c32[0], b[0], s32[0], partners(b[3], b[3]));
    t[1] = twiddled(c32[1], b[1], s32[1], partners(b[2], b[3]));
    t[2] = twiddled(c32[2], b[2], s32[2], partners(b[1], b[2]));
    t[3] = twiddled(c32[3], b[3], s32[3], partners(b[0], b[1]));
    for (int m = 0; m < 4; ++m) {
        h[m] = _mm_add_ps(a[m], t[m]);
        h[4 + m] = _mm_sub_ps(a[m], t[m]);
    }
}

// hartley::sumSquares on H[0 .. 31] held in h: sq[0 .. 3] receive p[0 .. 15].
inline void squares32(const V* h, V* sq)
{
    const V r[4] = { partners(h[7], h[7]), partners(h[6], h[7]), partners(h[5], h[6]), partners(h[4], h[5]) };
    for (int m = 0; m < 4; ++m)
        sq[m] = _mm_add_ps(_mm_mul_ps(h[m], h[m]), _mm_mul_ps(r[m], r[m]));
    // p[0] = H[0]^2, then doubled.
    const V first = _mm_mul_ps(h[0], h[0]);
    sq[0] = _mm_move_ss(sq[0], _mm_add_ps(first, first));
}

// power2 for N = 32 up to the squares: the transform in registers, H[16 .. 31]
// stored in the upper half of p (where every spectrum leaves them), and the
// sums of squares of bins 0 .. 15 in sq[0 .. 3].
inline void power2of32Simd(float* p, const float* cas, V* sq)
{
    V h[8];
    hartley32(p, cas, h);
    for (int m = 4; m < 8; ++m)
        store(p + 4 * m, h[m]);
    squares32(h, sq);
}

#endif // FHT_SIMD

} // namespace

// ---------------------------------------------------------------------------
// [SECTION] Entry points

namespace hartley {

void kernel8(const float* x, int stride, float* out)
{
    const float x0 = x[0];
    const float x1 = x[stride];
    const float x2 = x[2 * stride];
    const float x3 = x[3 * stride];
    const float x4 = x[4 * stride];
    const float x5 = x[5 * stride];
    const float x6 = x[6 * stride];
    const float x7 = x[7 * stride];
    const float r1 = static_cast<float>((x1 - x5) * SQRT2);
    const float r3 = static_cast<float>((x3 - x7) * SQRT2);
    const float a0 = x0 - x2 - x4 + x6;
    const float a1 = x0 - x2 + x4 - x6;
    const float a2 = x0 + x2 - x4 - x6;
    const float a3 = x0 + x2 + x4 + x6;
    const float b0 = x1 - x3 + x5 - x7;
    const float b1 = x1 + x3 + x5 + x7;
    out[0] = a3 + b1;
    out[1] = a2 + r1;
    out[2] = a1 + b0;
    out[3] = a0 + r3;
    out[4] = a3 - b1;
    out[5] = a2 - r1;
    out[6] = a1 - b0;
    out[7] = a0 - r3;
}

void transform(float* p, int size, const float* cas, float* scratch)
{
    // The recursion's parity splits, taken together, put sample
    // rev(b) + m N/8 at position 8b + m, where rev reverses the exponent - 3
    // bits of the block number b. The kernels read their samples from there
    // directly and write into the scratch buffer; the levels of butterflies
    // then run in place, and the last one writes back into p. Each output is
    // formed by the same operations on the same values as in the recursion.
#if FHT_SIMD
    if (size == 32) {
        V h[8];
        hartley32(p, cas, h);
        for (int m = 0; m < 8; ++m)
            store(p + 4 * m, h[m]);
        return;
    }
    if (size > 32) {
        kernelsSimd(p, scratch, size);
        for (int n = 16; n < size; n *= 2)
            butterfliesSimd(scratch, scratch, size, n, cas);
        butterfliesSimd(scratch, p, size, size, cas);
        return;
    }
#endif
    kernels(p, scratch, size);
    for (int n = 16; n < size; n *= 2)
        butterflies(scratch, scratch, size, n, cas);
    butterflies(scratch, p, size, size, cas);
}

void power2of32(float* p, const float* cas, float* scratch)
{
#if FHT_SIMD
    // Transform and squares without leaving the registers.
    V sq[4];
    power2of32Simd(p, cas, sq);
    for (int m = 0; m < 4; ++m)
        store(p + 4 * m, sq[m]);
    return;
#endif
    transform(p, 32, cas, scratch);
    sumSquares(p, 32);
}

void spectrumOf32(float* p, const float* cas, float* scratch)
{
#if FHT_SIMD
    // Transform, squares and roots without leaving the registers (see
    // halfRoots for the roots in single precision).
    V sq[4];
    power2of32Simd(p, cas, sq);
    const V small = _mm_set1_ps(NORMAL_HALF_MIN);
    const V anySmall = _mm_or_ps(_mm_or_ps(_mm_cmplt_ps(sq[0], small), _mm_cmplt_ps(sq[1], small)),
        _mm_or_ps(_mm_cmplt_ps(sq[2], small), _mm_cmplt_ps(sq[3], small)));
    if (_mm_movemask_ps(anySmall) == 0) {
        const V halfV = _mm_set1_ps(0.5f);
        for (int m = 0; m < 4; ++m)
            store(p + 4 * m, _mm_sqrt_ps(_mm_mul_ps(sq[m], halfV)));
        return;
    }
    for (int m = 0; m < 4; ++m)
        store(p + 4 * m, sq[m]);
    halfRoots(p, 16);
    return;
#endif
    power2of32(p, cas, scratch);
    halfRoots(p, 16);
}

} // namespace hartley
