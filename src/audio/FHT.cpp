// The analyser's member functions. The arithmetic of the fast transform, scalar
// and SSE2, is in HartleyKernels.cpp; the step from Hartley coefficients to
// magnitudes is in HartleyMagnitudes.h.
//
// Index of this file. It reads top-down: in each section a function comes
// before the ones it calls.
//
//   [SECTION] Constants          pi, the range of valid exponents
//   [SECTION] Construction       FHT, ~FHT, makeCasTable
//   [SECTION] Spectra            logSpectrum, semiLogSpectrum, spectrum, power, power2
//   [SECTION] Transforms         transform, _transform, transform8
//   [SECTION] Array operations   copy, clear, scale, ewma

#include "FHT.h"

#include "HartleyKernels.h"
#include "HartleyMagnitudes.h"

#include <cmath>

// ---------------------------------------------------------------------------
// [SECTION] Constants

namespace {

const double PI = 3.141592653589793;

// Exponents whose table (2N floats) still has an int count.
const int MIN_EXPONENT = 3;
const int MAX_EXPONENT = 29;

} // namespace

// ---------------------------------------------------------------------------
// [SECTION] Construction

FHT::FHT(int exponent)
    : exponent(-1)
    , size(0)
    , scratch(nullptr)
    , casTable(nullptr)
    , logIndex(nullptr)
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

// ---------------------------------------------------------------------------
// [SECTION] Spectra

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

void FHT::spectrum(float* p)
{
    if (size == 0)
        return;
    // The demo's size: with SSE2, transform, squares and roots in registers.
    if (size == 32) {
        hartley::spectrumOf32(p, casTable, scratch);
        return;
    }
    power2(p);
    hartley::halfRoots(p, size / 2);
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

void FHT::power2(float* p)
{
    if (size == 0)
        return;
    // The demo's size: with SSE2, transform and squares in registers.
    if (size == 32) {
        hartley::power2of32(p, casTable, scratch);
        return;
    }
    transform(p);
    hartley::sumSquares(p, size);
}

// ---------------------------------------------------------------------------
// [SECTION] Transforms

void FHT::transform(float* p)
{
    if (size == 0)
        return;
    if (size == 8)
        transform8(p);
    else
        hartley::transform(p, size, casTable, scratch);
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

void FHT::transform8(float* p)
{
    if (size == 0)
        return;
    hartley::kernel8(p, 1, p);
}

// ---------------------------------------------------------------------------
// [SECTION] Array operations

void FHT::copy(float* d, const float* s)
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

void FHT::ewma(float* d, const float* s, float w)
{
    const int half = size / 2;
    const float v = 1.0f - w;
    for (int i = 0; i < half; ++i) {
        const float kept = d[i] * w;
        const float added = s[i] * v;
        d[i] = kept + added;
    }
}
