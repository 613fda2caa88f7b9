// The cost of the scroller part: one whole frame (update and buffer swap) beside
// an empty frame (clear and swap) in the same window, and one call of its
// post-mix effect on a 4096-byte chunk of the music. Run from the build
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

void reportDistribution(benchmark::State& state, std::vector<double>& micros)
{
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p90_us"] = micros[micros.size() * 9 / 10];
    state.counters["min_us"] = micros.front();
}

void BM_EmptyFrame(benchmark::State& state)
{
    std::vector<double> micros;
    micros.reserve(100000);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapBuffers();
        auto stop = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
    }
    reportDistribution(state, micros);
}

// Drives the real frame loop one frame per benchmark iteration, keeping the part
// in its busiest state, and times each frame from its event to its buffer swap.
class BenchHost : public FrameHost {
public:
    explicit BenchHost(benchmark::State& state)
        : state(state)
    {
        micros.reserve(100000);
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
        start = std::chrono::steady_clock::now();
        return true;
    }
    bool pollEvent(SDL_Event&) override { return false; }
    void showFrame() override
    {
        SDL_GL_SwapBuffers();
        auto stop = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
    }

    std::vector<double> micros;

private:
    static constexpr float WRAP_AT = -20000.0f;
    benchmark::State& state;
    std::chrono::steady_clock::time_point start;
};

void BM_ScrollerFrame(benchmark::State& state)
{
    BenchHost host(state);
    std::vector<CPart*> parts { g_scroller };
    runFrameLoop(parts, host);
    reportDistribution(state, host.micros);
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

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ScrollerFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_CalcVlm0)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!setUp())
        return 1;
    printf("GL renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_scroller->end();
    g_scroller->deinit();
    delete g_scroller;
    TTF_Quit();
    SDL_Quit();
    return 0;
}
