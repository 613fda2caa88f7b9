#include "FHT.h"

#include <cmath>

namespace {

const double PI = 3.141592653589793;
const double SQRT2 = 1.4142135623730951;

// Exponents whose table (2N floats) still has an int count.
const int MIN_EXPONENT = 3;
const int MAX_EXPONENT = 29;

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

// The 8-point kernel on x[0], x[stride], ..., x[7 stride], written to out[0 .. 7].
inline void kernel8(const float* x, int stride, float* out)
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

} // namespace

FHT::FHT(int exponent)
    : exponent(-1), size(0), scratch(nullptr), casTable(nullptr), logIndex(nullptr)
{
    if (exponent < MIN_EXPONENT || exponent > MAX_EXPONENT)
        return;
    this->exponent = exponent;
    size = 1 << exponent;
    if (exponent == 3)
        return;
    scratch = new float[size];
    casTable = new float[2 * size];
    makeCasTable();
}

FHT::~FHT()
{
    delete[] logIndex;
    delete[] casTable;
    delete[] scratch;
}

void FHT::makeCasTable()
{
    if (!casTable)
        return;
    // The sines are the same cosines a quarter period later: the value for i
    // also lands at position 2 ((i + N/4) mod N) + 1.
    const int h = size / 2;
    int sinePos = size / 2 + 1;
    for (int i = 0; i < size; ++i) {
        const float angle = static_cast<float>(PI * i / h);
        const float value = static_cast<float>(std::cos(static_cast<double>(angle)));
        casTable[2 * i] = value;
        casTable[sinePos] = value;
        sinePos += 2;
        if (sinePos > 2 * size)
            sinePos = 1;
    }
}

void FHT::copy(float* d, float* s)
{
    for (int i = 0; i < size; ++i)
        d[i] = s[i];
}

void FHT::clear(float* d)
{
    for (int i = 0; i < size; ++i)
        d[i] = 0.0f;
}

void FHT::scale(float* p, float k)
{
    const int half = size / 2;
    for (int i = 0; i < half; ++i)
        p[i] = p[i] * k;
}

void FHT::ewma(float* d, float* s, float w)
{
    const int half = size / 2;
    const float v = 1.0f - w;
    for (int i = 0; i < half; ++i) {
        const float kept = d[i] * w;
        const float added = s[i] * v;
        d[i] = kept + added;
    }
}

void FHT::transform(float* p)
{
    if (size == 0)
        return;
    if (size == 8)
        transform8(p);
    else
        transform16Up(p);
}

void FHT::transform8(float* p)
{
    if (size == 0)
        return;
    kernel8(p, 1, p);
}

void FHT::_transform(float* p, int n, int k)
{
    // Blocks below 8 would never end the recursion, blocks above N would
    // overrun the scratch buffer.
    if (size == 0 || n < 8 || n > size || (n & (n - 1)) != 0)
        return;
    float* b = p + k;
    if (n == 8) {
        transform8(b);
        return;
    }
    const int h = n / 2;
    for (int i = 0; i < h; ++i) {
        scratch[i] = b[2 * i];
        scratch[h + i] = b[2 * i + 1];
    }
    for (int i = 0; i < n; ++i)
        b[i] = scratch[i];
    _transform(p, h, k);
    _transform(p, h, k + h);
    const float* e = b;
    const float* o = b + h;
    const int st = size / h;
    {
        const float t = casTable[0] * o[0];
        scratch[0] = e[0] + t;
        scratch[h] = e[0] - t;
    }
    for (int i = 1; i < h; ++i) {
        const float t = casTable[i * st] * o[i] + casTable[i * st + 1] * o[h - i];
        scratch[i] = e[i] + t;
        scratch[h + i] = e[i] - t;
    }
    for (int i = 0; i < n; ++i)
        b[i] = scratch[i];
}

void FHT::transform16Up(float* p)
{
    // The recursion's parity splits, taken together, put sample
    // rev(b) + m N/8 at position 8b + m, where rev reverses the exponent - 3
    // bits of the block number b. The kernels read their samples from there
    // directly and write into the scratch buffer; the levels of butterflies
    // then run in place, and the last one writes back into p.
    const int blocks = size / 8;
    const int stride = size / 8;
    int r = 0;
    for (int b = 0; b < blocks; ++b) {
        kernel8(p + r, stride, scratch + 8 * b);
        // r = rev(b + 1): a counter incremented from its top bit down.
        int bit = blocks >> 1;
        while (bit && (r & bit)) {
            r ^= bit;
            bit >>= 1;
        }
        r |= bit;
    }
    for (int n = 16; n < size; n *= 2)
        butterflies(scratch, scratch, size, n, casTable);
    butterflies(scratch, p, size, size, casTable);
}

void FHT::transform32(float* p)
{
    transform16Up(p);
}

void FHT::sumSquares(float* p)
{
    const int half = size / 2;
    p[0] = p[0] * p[0];
    p[0] = p[0] + p[0];
    for (int i = 1; i < half; ++i)
        p[i] = p[i] * p[i] + p[size - i] * p[size - i];
}

void FHT::power2(float* p)
{
    if (size == 0)
        return;
    transform(p);
    sumSquares(p);
}

void FHT::power(float* p)
{
    if (size == 0)
        return;
    power2(p);
    const int half = size / 2;
    for (int i = 0; i < half; ++i)
        p[i] = p[i] * 0.5f;
}

void FHT::spectrum(float* p)
{
    if (size == 0)
        return;
    power2(p);
    const int half = size / 2;
    for (int i = 0; i < half; ++i)
        p[i] = static_cast<float>(std::sqrt(p[i] * 0.5));
}

void FHT::semiLogSpectrum(float* p)
{
    if (size == 0)
        return;
    power2(p);
    const int half = size / 2;
    for (int i = 0; i < half; ++i) {
        const float val = static_cast<float>(10.0 * std::log10(std::sqrt(p[i] * 0.5)));
        p[i] = val < 0.0f ? 0.0f : val;
    }
}

void FHT::logSpectrum(float* out, float* p)
{
    if (size == 0)
        return;
    const int half = size / 2;
    if (!logIndex) {
        logIndex = new int[half];
        const float ratio = static_cast<float>(half / std::log10(static_cast<double>(half)));
        for (int i = 0; i < half; ++i) {
            const int j = static_cast<int>(std::rint(ratio * std::log10(static_cast<double>(i + 1))));
            logIndex[i] = j < half ? j : half - 1;
        }
    }
    semiLogSpectrum(p);
    p[0] = p[0] / 100.0f;
    int o = 0;
    out[o++] = p[0];
    // Each run walks from P[k - 1] towards P[j] in equal steps, one step short
    // of P[j]; a bin that maps onto itself is copied.
    int k = 1;
    for (int i = 1; i < half; ++i) {
        const int j = logIndex[i - 1];
        if (j == i) {
            out[o++] = p[i];
            continue;
        }
        if (k > j)
            continue;
        const float base = p[k - 1];
        const float step = (p[j] - base) / static_cast<float>(j - k + 1);
        float acc = 0.0f;
        while (k <= j) {
            out[o++] = base + acc;
            ++k;
            acc = acc + step;
        }
    }
}
