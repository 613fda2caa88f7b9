// The cost of the scroller part: one whole frame (update and buffer swap) beside
// an empty frame (clear and swap) in the same window, and one call of its
// post-mix effect on a 4096-byte chunk of the music. Frames are measured in
// wall-clock time and in the CPU time of the whole process, which includes the
// GL driver's threads (llvmpipe rasterises on threads of its own); the ratio of
// the two frames' CPU times, printed at the end, holds up on a busy machine
// better than either time alone. Run from the build
// directory (data/ below it) under Xvfb with SDL_AUDIODRIVER=dummy; see
// scripts/bench-scroller.sh.

#include "CScroller.h"
#include "DemoGL.h"
#include "FrameLoop.h"

#include <GL/gl.h>
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Lets the benchmark keep the part in its busiest state: words in view,
// animation due, fresh levels every frame.
class BenchScroller : public CScroller {
public:
    explicit BenchScroller(SDL_Surface* screen)
        : CScroller(screen)
    {
    }
    using CScroller::ready;
    using CScroller::scroll;

    // Moves the part clock's origin back, so that the part time is past the
    // animation's start.
    void backdate(long seconds) { startTime.tv_sec -= seconds; }
};

SDL_Surface* g_screen = nullptr;
BenchScroller* g_scroller = nullptr;
std::vector<unsigned char> g_music;
// The median process CPU time of the last run of each frame benchmark, for the
// ratio printed at the end.
double g_emptyCpuMedian = 0.0;
double g_scrollerCpuMedian = 0.0;

// CPU time of the whole process, all threads, in microseconds.
double processCpuMicros()
{
    struct timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

double median(std::vector<double>& values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Wall-clock and process CPU times of the frames, in microseconds.
struct FrameTimes {
    std::vector<double> wall;
    std::vector<double> cpu;

    FrameTimes()
    {
        wall.reserve(100000);
        cpu.reserve(100000);
    }
    void start()
    {
        wallStart = std::chrono::steady_clock::now();
        cpuStart = processCpuMicros();
    }
    void stop()
    {
        const double cpuStop = processCpuMicros();
        const auto wallStop = std::chrono::steady_clock::now();
        wall.push_back(std::chrono::duration<double, std::micro>(wallStop - wallStart).count());
        cpu.push_back(cpuStop - cpuStart);
    }
    // Sets the counters; returns the median CPU time.
    double report(benchmark::State& state)
    {
        if (wall.empty())
            return 0.0;
        state.counters["cpu_median_us"] = median(cpu);
        std::sort(wall.begin(), wall.end());
        state.counters["median_us"] = wall[wall.size() / 2];
        state.counters["p90_us"] = wall[wall.size() * 9 / 10];
        state.counters["min_us"] = wall.front();
        return state.counters["cpu_median_us"];
    }

private:
    std::chrono::steady_clock::time_point wallStart;
    double cpuStart = 0.0;
};

void BM_EmptyFrame(benchmark::State& state)
{
    FrameTimes times;
    for (auto _ : state) {
        times.start();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapBuffers();
        times.stop();
    }
    g_emptyCpuMedian = times.report(state);
}

// Drives the real frame loop one frame per benchmark iteration, keeping the part
// in its busiest state, and times each frame from its event to its buffer swap.
class BenchHost : public FrameHost {
public:
    explicit BenchHost(benchmark::State& state)
        : state(state)
    {
    }
    bool waitEvent(SDL_Event& event) override
    {
        if (!state.KeepRunning()) {
            event.type = SDL_QUIT;
            return true;
        }
        // The words pass the window between x = W and about -68000; keep them
        // in view as they are for most of the part.
        if (g_scroller->scroll.x < WRAP_AT)
            g_scroller->scroll.x = 0.0f;
        g_scroller->ready.store(true, std::memory_order_release);
        event.type = SDL_USEREVENT;
        event.user.code = 0;
        times.start();
        return true;
    }
    bool pollEvent(SDL_Event&) override { return false; }
    void showFrame() override
    {
        SDL_GL_SwapBuffers();
        times.stop();
    }

    FrameTimes times;

private:
    static constexpr float WRAP_AT = -20000.0f;
    benchmark::State& state;
};

void BM_ScrollerFrame(benchmark::State& state)
{
    BenchHost host(state);
    std::vector<CPart*> parts { g_scroller };
    runFrameLoop(parts, host);
    g_scrollerCpuMedian = host.times.report(state);
}

void BM_CalcVlm0(benchmark::State& state)
{
    // A separate part that never begins: nothing but this loop calls its effect.
    static BenchScroller* part = nullptr;
    if (!part) {
        part = new BenchScroller(g_screen);
        part->init();
    }
    const size_t chunkBytes = 4096;
    const size_t chunks = g_music.size() / chunkBytes;
    size_t k = 0;
    for (auto _ : state) {
        // Each call finds the levels drawn and analyses its chunk.
        part->ready.store(false, std::memory_order_relaxed);
        CScroller::CalcVlm_0(0, &g_music[(k % chunks) * chunkBytes], static_cast<int>(chunkBytes), part);
        ++k;
    }
    benchmark::DoNotOptimize(part->ready.load());
}

bool setUp()
{
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_TIMER) < 0 || TTF_Init() != 0) {
        printf("SDL: %s\n", SDL_GetError());
        return false;
    }
    // Decode the music as the demo's mixer delivers it, then close the device so
    // that no audio thread runs beside the measurements.
    if (Mix_OpenAudio(48000, AUDIO_S16LSB, 2, 1024) < 0) {
        printf("Mix_OpenAudio: %s\n", Mix_GetError());
        return false;
    }
    Mix_Chunk* music = Mix_LoadWAV("data/zelkar14.ogg");
    if (!music) {
        printf("data/zelkar14.ogg: %s\n", Mix_GetError());
        return false;
    }
    g_music.assign(music->abuf, music->abuf + music->alen);
    Mix_FreeChunk(music);
    Mix_CloseAudio();

    g_screen = openDemoWindow();
    if (!g_screen) {
        printf("SDL_SetVideoMode: %s\n", SDL_GetError());
        return false;
    }
    g_scroller = new BenchScroller(g_screen);
    if (!g_scroller->init()) {
        printf("scroller init failed (run from the build directory)\n");
        return false;
    }
    g_scroller->begin();
    g_scroller->backdate(20);
    g_scroller->scroll.x = 0.0f;
    return true;
}

} // namespace

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_ScrollerFrame)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_CalcVlm0)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!setUp())
        return 1;
    printf("GL renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_emptyCpuMedian > 0.0 && g_scrollerCpuMedian > 0.0)
        printf(
            "Process CPU time per frame (medians of the last repetition): scroller %.0f us, empty %.0f us, "
            "ratio %.2f\n",
            g_scrollerCpuMedian, g_emptyCpuMedian, g_scrollerCpuMedian / g_emptyCpuMedian);
    g_scroller->end();
    g_scroller->deinit();
    delete g_scroller;
    TTF_Quit();
    SDL_Quit();
    return 0;
}
