// Tests of the FHT analyser: accuracy against a direct Hartley sum, the exact
// values of small cases, bit-for-bit agreement of the fast transform with the
// plain recursion, the invalid analyser and the absence of allocations.
//
// Built twice: as FHT_test against the demo library (SSE2 paths), and as
// FHTScalar_test against demo_fht_scalar, the analyser built with FHT_SCALAR
// (the portable paths, as on a processor without SSE2). Everything checked
// here, bit-for-bit agreement with the plain recursion first of all, holds for
// both.

#include "FHT.h"

#include "AllocCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

const double PI = 3.141592653589793;
const float EPSILON = std::numeric_limits<float>::epsilon() / 2; // unit round-off, 2^-24

// ---------------------------------------------------------------------------
// The plain recursion, kept here as the reference that every fast code path
// must match bit for bit. It reads the analyser's own table and uses its own
// scratch buffer.

struct Reference {
    int size;
    const float* cas;
    std::vector<float> scratch;

    explicit Reference(const FHT& fht)
        : size(fht.getSize())
        , cas(fht.getCasTable())
        , scratch(static_cast<size_t>(fht.getSize()))
    {
    }

    static void kernel(float* p)
    {
        const float x0 = p[0], x1 = p[1], x2 = p[2], x3 = p[3];
        const float x4 = p[4], x5 = p[5], x6 = p[6], x7 = p[7];
        const float r1 = static_cast<float>(static_cast<double>(x1 - x5) * 1.4142135623730951);
        const float r3 = static_cast<float>(static_cast<double>(x3 - x7) * 1.4142135623730951);
        const float a0 = x0 - x2 - x4 + x6;
        const float a1 = x0 - x2 + x4 - x6;
        const float a2 = x0 + x2 - x4 - x6;
        const float a3 = x0 + x2 + x4 + x6;
        const float b0 = x1 - x3 + x5 - x7;
        const float b1 = x1 + x3 + x5 + x7;
        p[0] = a3 + b1;
        p[1] = a2 + r1;
        p[2] = a1 + b0;
        p[3] = a0 + r3;
        p[4] = a3 - b1;
        p[5] = a2 - r1;
        p[6] = a1 - b0;
        p[7] = a0 - r3;
    }

    void recurse(float* p, int n, int k)
    {
        float* b = p + k;
        if (n == 8) {
            kernel(b);
            return;
        }
        const int h = n / 2;
        for (int i = 0; i < h; ++i) {
            scratch[i] = b[2 * i];
            scratch[h + i] = b[2 * i + 1];
        }
        for (int i = 0; i < n; ++i)
            b[i] = scratch[i];
        recurse(p, h, k);
        recurse(p, h, k + h);
        const int st = size / h;
        const float t0 = cas[0] * b[h];
        scratch[0] = b[0] + t0;
        scratch[h] = b[0] - t0;
        for (int i = 1; i < h; ++i) {
            const float t = cas[i * st] * b[h + i] + cas[i * st + 1] * b[h + h - i];
            scratch[i] = b[i] + t;
            scratch[h + i] = b[i] - t;
        }
        for (int i = 0; i < n; ++i)
            b[i] = scratch[i];
    }

    void transform(float* p) { recurse(p, size, 0); }

    void power2(float* p)
    {
        transform(p);
        p[0] = p[0] * p[0];
        p[0] = p[0] + p[0];
        for (int i = 1; i < size / 2; ++i)
            p[i] = p[i] * p[i] + p[size - i] * p[size - i];
    }

    void power(float* p)
    {
        power2(p);
        for (int i = 0; i < size / 2; ++i)
            p[i] = p[i] * 0.5f;
    }

    void spectrum(float* p)
    {
        power2(p);
        for (int i = 0; i < size / 2; ++i)
            p[i] = static_cast<float>(std::sqrt(static_cast<double>(p[i]) * 0.5));
    }

    void semiLogSpectrum(float* p)
    {
        power2(p);
        for (int i = 0; i < size / 2; ++i) {
            const float val
                = static_cast<float>(10.0 * std::log10(std::sqrt(static_cast<double>(p[i]) * 0.5)));
            p[i] = val < 0.0f ? 0.0f : val;
        }
    }
};

// ---------------------------------------------------------------------------
// Helpers.

std::vector<float> randomBlock(int n, std::mt19937& rng)
{
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> block(static_cast<size_t>(n));
    for (float& v : block)
        v = value(rng);
    return block;
}

// Values spread over many orders of magnitude, with exact zeros and signed
// zeros among them, so that rounding differences cannot hide in a narrow range.
std::vector<float> wideBlock(int n, std::mt19937& rng)
{
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-75, 40);
    std::uniform_int_distribution<int> kind(0, 15);
    std::vector<float> block(static_cast<size_t>(n));
    for (float& v : block) {
        const int k = kind(rng);
        if (k == 0)
            v = 0.0f;
        else if (k == 1)
            v = -0.0f;
        else
            v = std::ldexp(mantissa(rng), exponent(rng));
    }
    return block;
}

// Mostly zeros, or small integers: exact cancellations leave many partial
// sums exactly zero, where a term that should not be there shows at once.
std::vector<float> sparseBlock(int n, std::mt19937& rng)
{
    std::vector<float> block(static_cast<size_t>(n), 0.0f);
    std::uniform_int_distribution<int> position(0, n - 1);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int k = 0; k < 3; ++k)
        block[static_cast<size_t>(position(rng))] = value(rng);
    return block;
}

std::vector<float> integerBlock(int n, std::mt19937& rng)
{
    std::uniform_int_distribution<int> value(-2, 2);
    std::vector<float> block(static_cast<size_t>(n));
    for (float& v : block)
        v = static_cast<float>(value(rng));
    return block;
}

// So small that the sums of squares fall below the normal range, where halving
// them in single precision would round.
std::vector<float> tinyBlock(int n, std::mt19937& rng)
{
    std::vector<float> block = randomBlock(n, rng);
    for (float& v : block)
        v = std::ldexp(v, -68);
    return block;
}

std::vector<float> testBlock(int kind, int n, std::mt19937& rng)
{
    switch (kind % 5) {
    case 0:
        return randomBlock(n, rng);
    case 1:
        return wideBlock(n, rng);
    case 2:
        return sparseBlock(n, rng);
    case 3:
        return tinyBlock(n, rng);
    default:
        return integerBlock(n, rng);
    }
}

uint32_t bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Index of the first value whose bits differ, or -1.
int firstDifference(const std::vector<float>& a, const std::vector<float>& b, int count)
{
    for (int i = 0; i < count; ++i)
        if (bits(a[static_cast<size_t>(i)]) != bits(b[static_cast<size_t>(i)]))
            return i;
    return -1;
}

// H[k] = sum x[n] (cos + sin)(2 pi n k / N), in double precision; n k is taken
// modulo N first so that every angle is accurate.
std::vector<double> directHartley(const std::vector<float>& x)
{
    const int n = static_cast<int>(x.size());
    std::vector<double> h(x.size());
    for (int k = 0; k < n; ++k) {
        double sum = 0.0;
        for (int m = 0; m < n; ++m) {
            const double angle = 2.0 * PI * static_cast<double>((static_cast<long>(m) * k) % n) / n;
            sum += x[static_cast<size_t>(m)] * (std::cos(angle) + std::sin(angle));
        }
        h[static_cast<size_t>(k)] = sum;
    }
    return h;
}

double norm2(const std::vector<double>& v)
{
    double s = 0.0;
    for (double d : v)
        s += d * d;
    return std::sqrt(s);
}

// The Euclidean norm of got[0 .. n-1] - exact, n = exact.size().
double distance(const float* got, const std::vector<double>& exact)
{
    double s = 0.0;
    for (size_t k = 0; k < exact.size(); ++k) {
        const double d = got[k] - exact[k];
        s += d * d;
    }
    return std::sqrt(s);
}

// Error bound of the transform, in the Euclidean norm of the whole coefficient
// vector (first order in the unit round-off epsilon = 2^-24). One level of
// butterflies maps (E, O) to (E + T O, E - T O), where T pairs O[i] with
// O[h - i] through 2x2 reflections [[c, s], [s, -c]]; the level has norm
// sqrt(2) and the transform as a whole sqrt(N), so relative errors in the norm
// add up level by level. Per level:
// - the twiddles: each table angle is rounded to single precision before its
//   cosine is taken (at most half an ulp of 2 pi, 2^-22 = 4 epsilon) and the
//   cosine is rounded (epsilon), so each entry of T is off by at most
//   5 epsilon and each 2x2 block by at most 10 epsilon in norm;
// - t = c O[i] + s O[h - i]: two products and a sum, under 3 epsilon;
// - E +/- t: epsilon.
// That is under 16 epsilon for each of the log2(N) - 3 levels; the 8-point
// kernel (sums of four terms, the sqrt(2) products) stays under 16 epsilon for
// each of its three levels as well. So |H' - H| <= 16 log2(N) epsilon |H|, and
// no single coefficient is off by more. In practice the error is about 2% of
// this bound; a wrong twiddle, a swapped index or a lost term gives an error of
// the order of |H| itself, nearly 10^5 times the bound at N = 4096.
double transformErrorBound(int size, double hartleyNorm)
{
    return 16.0 * std::log2(static_cast<double>(size)) * EPSILON * hartleyNorm;
}

int exponentOf(int size)
{
    int e = 0;
    while ((1 << e) < size)
        ++e;
    return e;
}

// ---------------------------------------------------------------------------
// Accuracy against the direct sum, for a table of sizes and signals.

enum class Signal { Random, Impulse, Constant, Tones, Square };

std::vector<float> makeSignal(Signal signal, int n)
{
    std::vector<float> x(static_cast<size_t>(n), 0.0f);
    std::mt19937 rng(1234u + static_cast<unsigned>(n));
    switch (signal) {
    case Signal::Random:
        x = randomBlock(n, rng);
        break;
    case Signal::Impulse:
        x[static_cast<size_t>(n / 3)] = 1.0f;
        break;
    case Signal::Constant:
        for (float& v : x)
            v = 0.75f;
        break;
    case Signal::Tones:
        for (int m = 0; m < n; ++m)
            x[static_cast<size_t>(m)] = static_cast<float>(0.25 + 0.5 * std::sin(2.0 * PI * 3.0 * m / n)
                + 0.3 * std::cos(2.0 * PI * (n / 2 - 1) * m / n));
        break;
    case Signal::Square:
        for (int m = 0; m < n; ++m)
            x[static_cast<size_t>(m)] = (m / 5) % 2 ? 1.0f : -1.0f;
        break;
    }
    return x;
}

std::string signalName(Signal s)
{
    switch (s) {
    case Signal::Random:
        return "Random";
    case Signal::Impulse:
        return "Impulse";
    case Signal::Constant:
        return "Constant";
    case Signal::Tones:
        return "Tones";
    case Signal::Square:
        return "Square";
    }
    return "";
}

class HartleyAccuracy : public ::testing::TestWithParam<std::tuple<int, Signal>> { };

TEST_P(HartleyAccuracy, TransformMatchesDirectSumWithinRoundingBound)
{
    const int size = std::get<0>(GetParam());
    const Signal signal = std::get<1>(GetParam());
    FHT fht(exponentOf(size));
    ASSERT_EQ(fht.getSize(), size);

    const std::vector<float> x = makeSignal(signal, size);
    const std::vector<double> exact = directHartley(x);
    std::vector<float> p = x;
    fht.transform(p.data());

    const double bound = transformErrorBound(size, norm2(exact));
    EXPECT_LE(distance(p.data(), exact), bound) << "N = " << size << ", " << signalName(signal);

    // The magnitudes follow from the coefficients: |X[k]|^2 = (H[k]^2 + H[N-k]^2) / 2.
    std::vector<float> s = x;
    fht.spectrum(s.data());
    double squaredError = 0.0;
    for (int k = 0; k < size / 2; ++k) {
        const double hk = exact[static_cast<size_t>(k)];
        const double hm = exact[static_cast<size_t>((size - k) % size)];
        const double magnitude = k == 0 ? std::fabs(hk) : std::sqrt((hk * hk + hm * hm) / 2.0);
        const double d = s[static_cast<size_t>(k)] - magnitude;
        squaredError += d * d;
    }
    // The magnitudes are a contraction of the coefficients (plus a few roundings).
    EXPECT_LE(std::sqrt(squaredError), bound + 4 * EPSILON * norm2(exact));
}

INSTANTIATE_TEST_SUITE_P(SizesAndSignals, HartleyAccuracy,
    ::testing::Combine(::testing::Values(8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096),
        ::testing::Values(Signal::Random, Signal::Impulse, Signal::Constant, Signal::Tones, Signal::Square)),
    [](const ::testing::TestParamInfo<HartleyAccuracy::ParamType>& info) {
        return "N" + std::to_string(std::get<0>(info.param)) + "_" + signalName(std::get<1>(info.param));
    });

// ---------------------------------------------------------------------------
// Every code path against the plain recursion, bit for bit.

TEST(FHT, FastPathsGiveTheSameFloatsAsThePlainRecursion)
{
    std::mt19937 rng(42u);
    for (int exponent = 3; exponent <= 16; ++exponent) {
        FHT fht(exponent);
        const int size = fht.getSize();
        Reference ref(fht);
        const int trials = exponent <= 12 ? 50 : 10;
        for (int trial = 0; trial < trials; ++trial) {
            const std::vector<float> x = testBlock(trial, size, rng);
            SCOPED_TRACE("N = " + std::to_string(size) + ", trial " + std::to_string(trial));

            std::vector<float> expected = x;
            ref.transform(expected.data());

            std::vector<float> got = x;
            fht.transform(got.data());
            EXPECT_EQ(firstDifference(got, expected, size), -1) << "transform";

            got = x;
            fht._transform(got.data(), size, 0);
            EXPECT_EQ(firstDifference(got, expected, size), -1) << "_transform";

            // The spectra leave N/2 results and keep H[N/2 .. N-1] behind them.
            struct Case {
                const char* name;
                void (FHT::*fast)(float*);
                void (Reference::*reference)(float*);
            };
            const Case cases[] = {
                { "power2", &FHT::power2, &Reference::power2 },
                { "power", &FHT::power, &Reference::power },
                { "spectrum", &FHT::spectrum, &Reference::spectrum },
                { "semiLogSpectrum", &FHT::semiLogSpectrum, &Reference::semiLogSpectrum },
            };
            for (const Case& c : cases) {
                std::vector<float> want = x;
                (ref.*c.reference)(want.data());
                got = x;
                (fht.*c.fast)(got.data());
                EXPECT_EQ(firstDifference(got, want, size), -1) << c.name;
            }
        }
    }
}

// A block of n < N values is transformed with the table of N (every N/n-th
// angle), so it meets the same error bound as a whole transform of n values.
TEST(FHT, RecursionOnASubBlockTransformsOnlyThatBlock)
{
    std::mt19937 rng(7u);
    FHT fht(8);
    const std::vector<float> x = randomBlock(256, rng);
    for (int n = 8; n <= 128; n *= 2) {
        for (int k = 0; k + n <= 256; k += 3 * n) {
            SCOPED_TRACE("n = " + std::to_string(n) + ", k = " + std::to_string(k));
            std::vector<float> got = x;
            fht._transform(got.data(), n, k);

            const std::vector<double> exact
                = directHartley(std::vector<float>(x.begin() + k, x.begin() + k + n));
            EXPECT_LE(distance(got.data() + k, exact), transformErrorBound(n, norm2(exact)));
            for (int i = 0; i < 256; ++i) {
                if (i < k || i >= k + n) {
                    ASSERT_EQ(bits(got[static_cast<size_t>(i)]), bits(x[static_cast<size_t>(i)]))
                        << "outside, at " << i;
                }
            }
        }
    }
}

TEST(FHT, RecursionIgnoresBlockSizesItCannotTransform)
{
    FHT fht(5);
    std::vector<float> p(64, 2.5f);
    for (int n : { 0, 4, 7, 12, 24, 64, -8 }) {
        fht._transform(p.data(), n, 0);
        for (float v : p)
            ASSERT_EQ(v, 2.5f) << "n = " << n;
    }
}

// ---------------------------------------------------------------------------
// Construction and the table.

TEST(FHT, ExponentsOutsideThreeToTwentyNineGiveAnInvalidAnalyser)
{
    for (int exponent : { 2, 1, 0, -1, -40, 30, 31, 64 }) {
        FHT fht(exponent);
        EXPECT_EQ(fht.getSize(), 0) << exponent;
        EXPECT_EQ(fht.getExponent(), -1) << exponent;
        EXPECT_EQ(fht.getScratch(), nullptr);
        EXPECT_EQ(fht.getCasTable(), nullptr);
        EXPECT_EQ(fht.getLogIndex(), nullptr);
    }
}

TEST(FHT, InvalidAnalyserTouchesNoMemoryAndAllocatesNothing)
{
    FHT fht(2);
    // Every operation gets a pointer to a few guarded values; none may change.
    std::vector<float> a(64, 3.0f);
    std::vector<float> b(64, 5.0f);
    AllocCounter counter;
    fht.copy(a.data(), b.data());
    fht.clear(a.data());
    fht.scale(a.data(), 2.0f);
    fht.ewma(a.data(), b.data(), 0.5f);
    fht.transform(a.data());
    fht.transform8(a.data());
    fht._transform(a.data(), 8, 0);
    fht._transform(a.data(), 4, 0);
    fht._transform(a.data(), 2, 0);
    fht.power2(a.data());
    fht.power(a.data());
    fht.spectrum(a.data());
    fht.semiLogSpectrum(a.data());
    fht.logSpectrum(b.data(), a.data());
    EXPECT_EQ(counter.count(), 0u);
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i], 3.0f) << i;
        ASSERT_EQ(b[i], 5.0f) << i;
    }
    EXPECT_EQ(fht.getLogIndex(), nullptr);
}

TEST(FHT, EightPointAnalyserHasNoScratchOrTable)
{
    FHT fht(3);
    EXPECT_EQ(fht.getSize(), 8);
    EXPECT_EQ(fht.getExponent(), 3);
    EXPECT_EQ(fht.getScratch(), nullptr);
    EXPECT_EQ(fht.getCasTable(), nullptr);

    // Power and spectra still work through the kernel: an impulse has a flat spectrum.
    std::vector<float> p(8, 0.0f);
    p[0] = 1.0f;
    fht.spectrum(p.data());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p[static_cast<size_t>(i)], 1.0f) << i;
}

TEST(FHT, ThirtyTwoPointTableHoldsCosinesAndSines)
{
    FHT fht(5);
    EXPECT_EQ(fht.getSize(), 32);
    ASSERT_NE(fht.getScratch(), nullptr);
    const float* cas = fht.getCasTable();
    ASSERT_NE(cas, nullptr);
    EXPECT_EQ(cas[0], 1.0f);
    EXPECT_FLOAT_EQ(cas[2], 0.98078525f);
    EXPECT_FLOAT_EQ(cas[3], 0.19509041f);
    EXPECT_EQ(cas[17], 1.0f);
}

TEST(FHT, TableHoldsEachCosineTwiceAQuarterPeriodApart)
{
    for (int exponent = 4; exponent <= 12; ++exponent) {
        FHT fht(exponent);
        const int n = fht.getSize();
        const float* cas = fht.getCasTable();
        for (int m = 0; m < n; ++m) {
            // The cosine of the angle as rounded to single precision.
            const float angle = static_cast<float>(PI * m / (n / 2));
            const float cosine = static_cast<float>(std::cos(static_cast<double>(angle)));
            ASSERT_EQ(bits(cas[2 * m]), bits(cosine)) << "N = " << n << ", m = " << m;
            // The sine is the cosine of m - N/4, never a separate evaluation.
            ASSERT_EQ(bits(cas[2 * m + 1]), bits(cas[2 * ((m + 3 * n / 4) % n)]))
                << "N = " << n << ", m = " << m;
            ASSERT_NEAR(cas[2 * m + 1], std::sin(2.0 * PI * m / n), 4e-7) << "N = " << n << ", m = " << m;
        }
    }
}

// ---------------------------------------------------------------------------
// Exact small cases.

TEST(FHT, EightPointKernelOfImpulseAtOne)
{
    FHT fht(3);
    float p[8] = { 0, 1, 0, 0, 0, 0, 0, 0 };
    fht.transform8(p);
    const float r = static_cast<float>(std::sqrt(2.0));
    const float expected[8] = { 1, r, 1, 0, -1, -r, -1, 0 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(p[i], expected[i]) << i;
}

TEST(FHT, EightPointKernelIsTheHartleyTransformOfEveryUnitVector)
{
    FHT fht(3);
    for (int n = 0; n < 8; ++n) {
        float p[8] = {};
        p[n] = 1.0f;
        fht.transform8(p);
        for (int k = 0; k < 8; ++k) {
            const double angle = 2.0 * PI * ((n * k) % 8) / 8;
            EXPECT_NEAR(p[k], std::cos(angle) + std::sin(angle), 1e-6) << "n = " << n << ", k = " << k;
        }
    }
}

struct ToneCase {
    const char* name;
    double amplitude;
    bool sine;
    int bin; // -1: impulse at 0; -2: constant one
    float peak;
    int peakBin;
};

class SpectrumOfThirtyTwo : public ::testing::TestWithParam<ToneCase> { };

TEST_P(SpectrumOfThirtyTwo, HasItsPeakInTheRightBin)
{
    const ToneCase c = GetParam();
    FHT fht(5);
    std::vector<float> p(32, 0.0f);
    for (int n = 0; n < 32; ++n) {
        if (c.bin == -1)
            p[static_cast<size_t>(n)] = n == 0 ? 1.0f : 0.0f;
        else if (c.bin == -2)
            p[static_cast<size_t>(n)] = 1.0f;
        else {
            const double angle = 2.0 * PI * c.bin * n / 32;
            p[static_cast<size_t>(n)]
                = static_cast<float>(c.amplitude * (c.sine ? std::sin(angle) : std::cos(angle)));
        }
    }
    double inputNorm = 0.0;
    for (float v : p)
        inputNorm += static_cast<double>(v) * v;
    // |H| = sqrt(N) |x|; the bound of the accuracy test applies to every bin.
    const double tolerance = transformErrorBound(32, std::sqrt(32.0 * inputNorm));
    fht.spectrum(p.data());
    for (int k = 0; k < 16; ++k) {
        if (c.peakBin == -1 || k == c.peakBin) {
            if (c.bin < 0)
                EXPECT_EQ(p[static_cast<size_t>(k)], c.peak) << "bin " << k;
            else
                EXPECT_NEAR(p[static_cast<size_t>(k)], c.peak, tolerance) << "bin " << k;
        } else {
            EXPECT_NEAR(p[static_cast<size_t>(k)], 0.0f, tolerance) << "bin " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpectrumOfThirtyTwo,
    ::testing::Values(ToneCase { "ImpulseAtZero", 1, false, -1, 1.0f, -1 },
        ToneCase { "Ones", 1, false, -2, 32.0f, 0 }, ToneCase { "CosineBin4", 1, false, 4, 16.0f, 4 },
        ToneCase { "SineBin3", 1, true, 3, 16.0f, 3 },
        ToneCase { "HalfCosineBin15", 0.5, false, 15, 8.0f, 15 }),
    [](const ::testing::TestParamInfo<ToneCase>& info) { return std::string(info.param.name); });

TEST(FHT, SemiLogSpectrumOfSilenceIsZero)
{
    for (int exponent : { 3, 5, 10 }) {
        FHT fht(exponent);
        std::vector<float> p(static_cast<size_t>(fht.getSize()), 0.0f);
        fht.semiLogSpectrum(p.data());
        for (int i = 0; i < fht.getSize() / 2; ++i)
            ASSERT_EQ(bits(p[static_cast<size_t>(i)]), 0u) << i;
    }
}

TEST(FHT, SemiLogSpectrumIsDecibelsOfTheMagnitude)
{
    FHT fht(5);
    std::vector<float> p(32, 0.0f);
    for (int n = 0; n < 32; ++n)
        p[static_cast<size_t>(n)] = static_cast<float>(200.0 * std::cos(2.0 * PI * 4 * n / 32));
    fht.semiLogSpectrum(p.data());
    // Bin 4 holds 200 * 16 = 3200, that is 10 log10(3200) = 35.05 dB; the
    // others are rounding noise far below 1 and clamp to 0.
    EXPECT_NEAR(p[4], 10.0 * std::log10(3200.0), 1e-4);
    for (int k = 0; k < 16; ++k) {
        if (k != 4) {
            EXPECT_EQ(p[static_cast<size_t>(k)], 0.0f) << k;
        }
    }
}

// ---------------------------------------------------------------------------
// The log-frequency spectrum.

// Runs logSpectrum on x into an output buffer of N values filled with a marker,
// and returns the buffer, the decibel spectrum P it works from (P[0] already
// divided by 100), and the count of values written.
struct LogRun {
    std::vector<float> out;
    std::vector<float> P;
    int written;
};

const float MARKER = -12345.0f;

LogRun runLogSpectrum(FHT& fht, const std::vector<float>& x)
{
    LogRun run;
    const int n = fht.getSize();
    run.P = x;
    FHT other(fht.getExponent());
    other.semiLogSpectrum(run.P.data());
    run.P[0] = run.P[0] / 100.0f;
    run.out.assign(static_cast<size_t>(n), MARKER);
    std::vector<float> p = x;
    fht.logSpectrum(run.out.data(), p.data());
    run.written = 0;
    while (run.written < n && run.out[static_cast<size_t>(run.written)] != MARKER)
        ++run.written;
    for (int i = run.written; i < n; ++i)
        EXPECT_EQ(run.out[static_cast<size_t>(i)], MARKER) << "gap in the output at " << i;
    // p is left holding the decibel spectrum with its scaled first value.
    for (int i = 0; i < n / 2; ++i)
        EXPECT_EQ(bits(p[static_cast<size_t>(i)]), bits(run.P[static_cast<size_t>(i)])) << i;
    return run;
}

// A block whose decibel spectrum has distinct, positive values in every bin.
std::vector<float> loudBlock(int n)
{
    std::mt19937 rng(99u);
    std::vector<float> x = randomBlock(n, rng);
    for (float& v : x)
        v = v * 1000.0f + 300.0f;
    return x;
}

TEST(FHT, LogIndexMapsForThirtyTwoAndEight)
{
    struct Case {
        int exponent;
        std::vector<int> map;
    };
    const Case cases[] = {
        { 5, { 0, 4, 6, 8, 9, 10, 11, 12, 13, 13, 14, 14, 15, 15, 15, 15 } },
        { 3, { 0, 2, 3, 3 } },
    };
    for (const Case& c : cases) {
        FHT fht(c.exponent);
        EXPECT_EQ(fht.getLogIndex(), nullptr);
        std::vector<float> x = loudBlock(fht.getSize());
        std::vector<float> out(static_cast<size_t>(fht.getSize()));
        fht.logSpectrum(out.data(), x.data());
        ASSERT_NE(fht.getLogIndex(), nullptr);
        const std::vector<int> map(fht.getLogIndex(), fht.getLogIndex() + fht.getSize() / 2);
        EXPECT_EQ(map, c.map) << "N = " << fht.getSize();
    }
}

TEST(FHT, LogSpectrumOfThirtyTwoInterpolatesTheLowBinsAndCopiesTheHighOnes)
{
    FHT fht(5);
    const LogRun run = runLogSpectrum(fht, loudBlock(32));
    const std::vector<float>& P = run.P;
    ASSERT_EQ(run.written, 17);

    // Each run adds its step to an accumulator that starts at 0.
    std::vector<float> expected;
    expected.push_back(P[0]);
    const float step4 = (P[4] - P[0]) / 4.0f;
    float acc = 0.0f;
    for (int m = 0; m < 4; ++m, acc = acc + step4)
        expected.push_back(P[0] + acc);
    const float step6 = (P[6] - P[4]) / 2.0f;
    expected.push_back(P[4] + 0.0f);
    expected.push_back(P[4] + step6);
    const float step8 = (P[8] - P[6]) / 2.0f;
    expected.push_back(P[6] + 0.0f);
    expected.push_back(P[6] + step8);
    for (int i = 8; i <= 14; ++i)
        expected.push_back(P[static_cast<size_t>(i)]);
    expected.push_back(P[15]);
    ASSERT_EQ(expected.size(), 17u);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(bits(run.out[i]), bits(expected[i])) << i;
    // The steps really interpolate: the output rises or falls monotonically from P[0] to P[4].
    EXPECT_NE(run.out[1], run.out[2]);
}

TEST(FHT, LogSpectrumOfEightWritesThreeValues)
{
    FHT fht(3);
    const LogRun run = runLogSpectrum(fht, loudBlock(8));
    ASSERT_EQ(run.written, 3);
    EXPECT_EQ(bits(run.out[0]), bits(run.P[0]));
    EXPECT_EQ(bits(run.out[1]), bits(run.P[2]));
    EXPECT_EQ(bits(run.out[2]), bits(run.P[3]));
}

TEST(FHT, LogSpectrumWritesHalfPlusOneValuesForEveryLargerSize)
{
    for (int exponent = 4; exponent <= 12; ++exponent) {
        FHT fht(exponent);
        const LogRun run = runLogSpectrum(fht, loudBlock(fht.getSize()));
        EXPECT_EQ(run.written, fht.getSize() / 2 + 1) << "N = " << fht.getSize();
        // The last value repeats the top bin.
        EXPECT_EQ(run.out[static_cast<size_t>(fht.getSize() / 2)],
            run.P[static_cast<size_t>(fht.getSize() / 2 - 1)]);
        // The map never leaves the first half.
        for (int i = 0; i < fht.getSize() / 2; ++i) {
            ASSERT_GE(fht.getLogIndex()[i], 0);
            ASSERT_LT(fht.getLogIndex()[i], fht.getSize() / 2);
        }
    }
}

// ---------------------------------------------------------------------------
// Array operations.

TEST(FHT, ArrayOperationsCoverTheirLengthsAndNoMore)
{
    FHT fht(4);
    std::vector<float> d(20, 7.0f);
    std::vector<float> s(20);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(i) + 0.5f;

    fht.copy(d.data(), s.data());
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(d[i], i < 16 ? s[i] : 7.0f) << "copy " << i;

    fht.scale(d.data(), 3.0f);
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(d[i], i < 8 ? s[i] * 3.0f : (i < 16 ? s[i] : 7.0f)) << "scale " << i;

    const std::vector<float> before = d;
    const float w = 0.3f;
    fht.ewma(d.data(), s.data(), w);
    for (size_t i = 0; i < 20; ++i) {
        const float kept = before[i] * w;
        const float added = s[i] * (1.0f - w);
        EXPECT_EQ(d[i], i < 8 ? kept + added : before[i]) << "ewma " << i;
    }

    fht.clear(d.data());
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(d[i], i < 16 ? 0.0f : 7.0f) << "clear " << i;
}

// ---------------------------------------------------------------------------
// Allocations.

TEST(FHT, SpectrumAllocatesNothing)
{
    for (int exponent : { 3, 4, 5, 10 }) {
        FHT fht(exponent);
        std::mt19937 rng(5u);
        std::vector<float> p = randomBlock(fht.getSize(), rng);
        AllocCounter counter;
        fht.spectrum(p.data());
        fht.transform(p.data());
        fht.power(p.data());
        fht.semiLogSpectrum(p.data());
        EXPECT_EQ(counter.count(), 0u) << "N = " << fht.getSize();
    }
}

TEST(FHT, LogSpectrumAllocatesOnlyOnItsFirstCall)
{
    FHT fht(5);
    std::vector<float> p = loudBlock(32);
    std::vector<float> out(17);
    {
        AllocCounter counter;
        fht.logSpectrum(out.data(), p.data());
        EXPECT_EQ(counter.count(), 1u);
    }
    for (int call = 0; call < 3; ++call) {
        p = loudBlock(32);
        AllocCounter counter;
        fht.logSpectrum(out.data(), p.data());
        EXPECT_EQ(counter.count(), 0u) << "call " << call;
    }
}

} // namespace
