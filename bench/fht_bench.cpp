// Magnitude spectrum of one block of N floats, side by side:
//   Fht         FHT::spectrum()
//   FftwDht     FFTW's single-precision r2r FFTW_DHT plan, then the same magnitudes
//   FftwR2c     FFTW's single-precision real-to-complex plan, then the magnitudes
//   KissFftr    KissFFT's real transform, then the magnitudes
// at N = 32 (the demo's block), 1024 and 65536. Every iteration copies the
// same input block into the work buffer first, since all of them work in place
// or may destroy their input. FFTW plans are made once, with FFTW_MEASURE.

#include "FHT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <kiss_fftr.h>

#include <cmath>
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

// Magnitudes from Hartley coefficients, the same arithmetic as FHT::spectrum()
// after its transform: |X[k]| = sqrt((H[k]^2 + H[N-k]^2) / 2).
void hartleyMagnitudes(float* p, int n)
{
    const int half = n / 2;
    p[0] = p[0] * p[0];
    p[0] = p[0] + p[0];
    for (int i = 1; i < half; ++i)
        p[i] = p[i] * p[i] + p[n - i] * p[n - i];
    for (int i = 0; i < half; ++i)
        p[i] = static_cast<float>(std::sqrt(static_cast<double>(p[i]) * 0.5));
}

inline float re(const fftwf_complex& c) { return c[0]; }
inline float im(const fftwf_complex& c) { return c[1]; }
inline float re(const kiss_fft_cpx& c) { return c.r; }
inline float im(const kiss_fft_cpx& c) { return c.i; }

// Magnitudes from complex bins 0 .. N/2 - 1, rounded the same way.
template <typename Complex>
void complexMagnitudes(const Complex* c, float* out, int n)
{
    const int half = n / 2;
    for (int i = 0; i < half; ++i) {
        const float r = re(c[i]);
        const float m = im(c[i]);
        out[i] = static_cast<float>(std::sqrt(static_cast<double>(r * r + m * m)));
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
        hartleyMagnitudes(p.work, n);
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
        p.bins = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * static_cast<size_t>(n / 2 + 1)));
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
        complexMagnitudes(p.bins, p.out, n);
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
        complexMagnitudes(bins.get(), out.get(), n);
        benchmark::DoNotOptimize(out.get());
        benchmark::ClobberMemory();
    }
    fftwf_free(work);
    fftwf_free(in);
    kiss_fftr_free(cfg);
}

} // namespace

// Sizes first, contenders second, so that each size's figures sit together.
int main(int argc, char** argv)
{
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
