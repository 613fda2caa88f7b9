// Magnitude spectrum of one block of N floats, side by side:
//   Fht         FHT::spectrum()
//   FftwDht     FFTW's single-precision r2r FFTW_DHT plan, then the same magnitudes
//               (the very code FHT::spectrum() runs after its transform)
//   FftwR2c     FFTW's single-precision real-to-complex plan, then the magnitudes
//   KissFftr    KissFFT's real transform, then the magnitudes
// at N = 32 (the demo's block), 1024 and 65536. Every iteration copies the
// same input block into the work buffer first, since all of them work in place
// or may destroy their input. FFTW plans are made once, with FFTW_MEASURE.
// All magnitudes are taken four at a time with SSE2, as in FHT::spectrum().

#include "FHT.h"
#include "HartleyMagnitudes.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>

namespace {

int exponentOf(int n)
{
    int e = 0;
    while ((1 << e) < n)
        ++e;
    return e;
}

// A block of random samples in [-1, 1], the same for every contender.
float* makeInput(int n)
{
    float* in = static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<size_t>(n)));
    std::mt19937 rng(2024u);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int i = 0; i < n; ++i)
        in[i] = value(rng);
    return in;
}

// Magnitudes from complex bins 0 .. N/2 - 1: sqrt(re^2 + im^2), the sum in
// single precision and the root as if in double precision rounded to single
// (which sqrtps gives exactly), four bins at a time like FHT::spectrum().
// Both complex layouts are {re, im} float pairs.
void complexMagnitudes(const float* c, float* out, int n)
{
    const int half = n / 2;
    int i = 0;
#if FHT_SIMD
    for (; i + 4 <= half; i += 4) {
        const __m128 a = _mm_loadu_ps(c + 2 * i);
        const __m128 b = _mm_loadu_ps(c + 2 * i + 4);
        const __m128 sa = _mm_mul_ps(a, a);
        const __m128 sb = _mm_mul_ps(b, b);
        const __m128 re = _mm_shuffle_ps(sa, sb, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 im = _mm_shuffle_ps(sa, sb, _MM_SHUFFLE(3, 1, 3, 1));
        _mm_storeu_ps(out + i, _mm_sqrt_ps(_mm_add_ps(re, im)));
    }
#endif
    for (; i < half; ++i) {
        const float re = c[2 * i];
        const float im = c[2 * i + 1];
        out[i] = static_cast<float>(std::sqrt(static_cast<double>(re * re + im * im)));
    }
}

void BM_Fht(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    FHT fht(exponentOf(n));
    float* in = makeInput(n);
    float* work = static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<size_t>(n)));
    for (auto _ : state) {
        std::memcpy(work, in, sizeof(float) * static_cast<size_t>(n));
        fht.spectrum(work);
        benchmark::DoNotOptimize(work);
        benchmark::ClobberMemory();
    }
    fftwf_free(work);
    fftwf_free(in);
}

// FFTW plans are kept for the whole run: made once per size, on first use.
struct DhtPlan {
    float* work;
    fftwf_plan plan;
};

DhtPlan& dhtPlan(int n)
{
    static std::map<int, DhtPlan> plans;
    auto it = plans.find(n);
    if (it == plans.end()) {
        DhtPlan p;
        p.work = static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<size_t>(n)));
        p.plan = fftwf_plan_r2r_1d(n, p.work, p.work, FFTW_DHT, FFTW_MEASURE);
        it = plans.emplace(n, p).first;
    }
    return it->second;
}

void BM_FftwDht(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    DhtPlan& p = dhtPlan(n);
    float* in = makeInput(n);
    for (auto _ : state) {
        std::memcpy(p.work, in, sizeof(float) * static_cast<size_t>(n));
        fftwf_execute(p.plan);
        hartley::magnitudes(p.work, n);
        benchmark::DoNotOptimize(p.work);
        benchmark::ClobberMemory();
    }
    fftwf_free(in);
}

struct R2cPlan {
    float* work;
    fftwf_complex* bins;
    float* out;
    fftwf_plan plan;
};

R2cPlan& r2cPlan(int n)
{
    static std::map<int, R2cPlan> plans;
    auto it = plans.find(n);
    if (it == plans.end()) {
        R2cPlan p;
        p.work = static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<size_t>(n)));
        p.bins = static_cast<fftwf_complex*>(
            fftwf_malloc(sizeof(fftwf_complex) * static_cast<size_t>(n / 2 + 1)));
        p.out = static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<size_t>(n / 2)));
        p.plan = fftwf_plan_dft_r2c_1d(n, p.work, p.bins, FFTW_MEASURE);
        it = plans.emplace(n, p).first;
    }
    return it->second;
}

void BM_FftwR2c(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    R2cPlan& p = r2cPlan(n);
    float* in = makeInput(n);
    for (auto _ : state) {
        std::memcpy(p.work, in, sizeof(float) * static_cast<size_t>(n));
        fftwf_execute(p.plan);
        complexMagnitudes(reinterpret_cast<const float*>(p.bins), p.out, n);
        benchmark::DoNotOptimize(p.out);
        benchmark::ClobberMemory();
    }
    fftwf_free(in);
}

void BM_KissFftr(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    kiss_fftr_cfg cfg = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    float* in = makeInput(n);
    float* work = static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<size_t>(n)));
    std::unique_ptr<kiss_fft_cpx[]> bins(new kiss_fft_cpx[static_cast<size_t>(n / 2 + 1)]);
    std::unique_ptr<float[]> out(new float[static_cast<size_t>(n / 2)]);
    for (auto _ : state) {
        std::memcpy(work, in, sizeof(float) * static_cast<size_t>(n));
        kiss_fftr(cfg, work, bins.get());
        complexMagnitudes(reinterpret_cast<const float*>(bins.get()), out.get(), n);
        benchmark::DoNotOptimize(out.get());
        benchmark::ClobberMemory();
    }
    fftwf_free(work);
    fftwf_free(in);
    kiss_fftr_free(cfg);
}

} // namespace

// Before timing anything: all four give the same magnitudes (up to rounding)
// for the benchmark's input, so that they are compared doing the same work.
bool sameMagnitudes(int n)
{
    float* in = makeInput(n);
    float* ours = makeInput(n);
    FHT fht(exponentOf(n));
    fht.spectrum(ours);

    DhtPlan& dht = dhtPlan(n);
    std::memcpy(dht.work, in, sizeof(float) * static_cast<size_t>(n));
    fftwf_execute(dht.plan);
    hartley::magnitudes(dht.work, n);

    R2cPlan& r2c = r2cPlan(n);
    std::memcpy(r2c.work, in, sizeof(float) * static_cast<size_t>(n));
    fftwf_execute(r2c.plan);
    complexMagnitudes(reinterpret_cast<const float*>(r2c.bins), r2c.out, n);

    kiss_fftr_cfg cfg = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    std::unique_ptr<kiss_fft_cpx[]> bins(new kiss_fft_cpx[static_cast<size_t>(n / 2 + 1)]);
    std::unique_ptr<float[]> kiss(new float[static_cast<size_t>(n / 2)]);
    kiss_fftr(cfg, in, bins.get());
    complexMagnitudes(reinterpret_cast<const float*>(bins.get()), kiss.get(), n);
    kiss_fftr_free(cfg);

    // Single-precision transforms of N values in [-1, 1] agree to well within
    // 1e-4 of the largest magnitude.
    float largest = 0.0f;
    for (int i = 0; i < n / 2; ++i)
        largest = std::max(largest, ours[i]);
    float worst = 0.0f;
    for (int i = 0; i < n / 2; ++i) {
        worst = std::max(worst, std::fabs(ours[i] - dht.work[i]));
        worst = std::max(worst, std::fabs(ours[i] - r2c.out[i]));
        worst = std::max(worst, std::fabs(ours[i] - kiss[i]));
    }
    fftwf_free(ours);
    fftwf_free(in);
    if (worst > 1e-4f * largest) {
        std::fprintf(stderr, "N = %d: magnitudes differ by %g (largest %g)\n", n, worst, largest);
        return false;
    }
    return true;
}

// Sizes first, contenders second, so that each size's figures sit together.
int main(int argc, char** argv)
{
    for (int n : { 32, 1024, 65536 })
        if (!sameMagnitudes(n))
            return 1;
    for (int n : { 32, 1024, 65536 }) {
        benchmark::RegisterBenchmark("Fht", BM_Fht)->Arg(n);
        benchmark::RegisterBenchmark("FftwDht", BM_FftwDht)->Arg(n);
        benchmark::RegisterBenchmark("FftwR2c", BM_FftwR2c)->Arg(n);
        benchmark::RegisterBenchmark("KissFftr", BM_KissFftr)->Arg(n);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
