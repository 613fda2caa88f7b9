// The demo in a browser: the entry point of the WebAssembly build, which the
// page (web/page/) runs once it has put data/ into the in-memory file system.
//
//   (no arguments)        live: the demo as natively, once the page says start
//   --at SECONDS          still: the frame that `capture --at SECONDS` writes
//   --bands FIRST,COUNT   the band levels of chunks FIRST..FIRST+COUNT-1
//
// The live demo runs the native start-up, start pause and frame loop on the
// web platform's SDL (web/): the frame timer and the page's keys come through
// its event queue, the music through the page's audio context (WebAudioOut),
// and the sprites pulse with the chunk being heard (DeferredPostMix). The still
// modes run the demo on given time as the capture does (CaptureHost): a
// virtual clock, and the mixer pulled chunk by chunk before each frame.
// Failures print the native line and show it on the page.

#include "AudioPull.h"
#include "CaptureHost.h"
#include "DeferredPostMix.h"
#include "DemoGL.h"
#include "Driver.h"
#include "FrameLoop.h"
#include "Screen.h"
#include "StillSink.h"
#include "WebAudioOut.h"
#include "WebClock.h"
#include "WebHost.h"
#include "WebPage.h"
#include "WebScroller.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const Uint32 FRAME_PERIOD_MS = 33;
// How often the waiting page looks for the start.
const unsigned int START_POLL_MS = 20;

enum class Mode { Live, Still, Bands };

struct Options {
    Mode mode = Mode::Live;
    double atSeconds = 0;
    long firstChunk = 0;
    long chunkCount = 0;
};

bool parseOptions(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--at" && i + 1 < argc) {
            options->mode = Mode::Still;
            char* end = nullptr;
            options->atSeconds = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(options->atSeconds >= 0))
                return false;
        } else if (arg == "--bands" && i + 1 < argc) {
            options->mode = Mode::Bands;
            if (std::sscanf(argv[++i], "%ld,%ld", &options->firstChunk, &options->chunkCount) != 2
                || options->firstChunk < 0 || options->chunkCount < 1)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// A start-up failure: the native line on standard output, and on the page.
int fail(const std::string& line)
{
    std::puts(line.c_str());
    std::fflush(stdout);
    web_fail(line.c_str());
    return 1;
}

// The demo's parts: its scroller, with the windows the page reads (WebScroller).
std::vector<CPart*> makeParts(SDL_Surface* screen, WebScroller** scroller)
{
    *scroller = new WebScroller(screen);
    return std::vector<CPart*> { *scroller };
}

// The mixer pulled as the capture pulls it, from the music's start, and the
// levels the analyser left for each chunk from `first` on.
void recordBands(AudioPull& audio, WebScroller& scroller, long first, long count)
{
    std::vector<Uint8> chunk(AUDIO_CHUNK_BYTES);
    std::vector<float> levels(static_cast<size_t>(count) * CScroller::BANDS);
    for (long c = 0; c < first + count; ++c) {
        audio.pull(chunk.data());
        if (c >= first)
            scroller.bands(&levels[static_cast<size_t>(c - first) * CScroller::BANDS]);
        scroller.releaseBands();
    }
    web_setBands(levels.data(), static_cast<int>(count));
}

// Waits for the page's start (a click, Enter, Space, or the autostart flag);
// false when the user ends the demo first (Escape) or the page failed.
bool waitForStart()
{
    web_setState("waiting");
    while (!web_startRequested()) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (isQuitEvent(event))
                return false;
        }
        if (web_failed())
            return false;
        emscripten_sleep(START_POLL_MS);
    }
    web_setState("running");
    return true;
}

int run(const Options& options)
{
    const bool live = options.mode == Mode::Live;
    // The mixer's device is the page's (WebAudioOut) or none (the still modes):
    // SDL's audio subsystem stays down, as AudioPull needs.
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) < 0)
        return fail(std::string("Unable to init SDL: ") + SDL_GetError());
    if (TTF_Init() != 0)
        return fail(std::string("Failed to init TTF: ") + SDL_GetError());
    if (!live)
        webclock::useVirtual();
    deferredpostmix::setDeferred(live);
    AudioPull audio;
    std::string error;
    if (!audio.open(&error))
        return fail(error);
    Mix_Chunk* music = loadMusic(&error);
    if (!music)
        return fail(error);
    const double musicSeconds
        = static_cast<double>(music->alen) / AUDIO_CHUNK_BYTES * AUDIO_CHUNK_FRAMES / AUDIO_RATE;
    if (options.mode == Mode::Still && options.atSeconds >= musicSeconds) {
        stopMusic(music);
        char text[128];
        std::snprintf(text, sizeof text, "--at %g is past the end of the music (%.3f s)", options.atSeconds,
            musicSeconds);
        return fail(text);
    }

    SDL_EnableKeyRepeat(500, 30);
    SDL_Surface* screen = openDemoWindow();
    if (!screen) {
        stopMusic(music);
        return fail(std::string("Unable to set 1024x768 video: ") + SDL_GetError());
    }

    WebScroller* scroller = nullptr;
    std::vector<CPart*> parts = makeParts(screen, &scroller);
    for (CPart* part : parts) {
        if (!part->init()) {
            releaseParts(parts);
            stopMusic(music);
            return fail("Unable to init parts");
        }
    }
    // A picture that did not load is a failure on the page.
    if (web_failed()) {
        releaseParts(parts);
        stopMusic(music);
        return 1;
    }

    if (options.mode == Mode::Bands) {
        startMusic(music);
        parts[0]->begin();
        recordBands(audio, *scroller, options.firstChunk, options.chunkCount);
        web_setState("still");
    } else if (options.mode == Mode::Still) {
        // The frames of `capture --at`, with its period: the native timer's
        // 33 ms, which SDL 1.2 rounds up to its 10 ms resolution.
        const unsigned int periodMs = CaptureHost::DEFAULT_PERIOD_MS;
        const unsigned long long frames = CaptureHost::framesThrough(options.atSeconds, periodMs);
        StillSink sink(frames);
        const unsigned int backlog = CaptureHost::backlogFrames(periodMs);
        CaptureHost host(audio, sink, webclock::setVirtual, periodMs, backlog, frames, nullptr, nullptr);
        startMusic(music);
        parts[0]->begin();
        runFrameLoop(parts, host, backlog);
        web_setState("still");
    } else if (waitForStart()) {
        WebAudioOut out(audio);
        SDL_TimerID frameTimer = SDL_AddTimer(FRAME_PERIOD_MS, timerCallback, NULL);
        WebHost host(out, scroller);
        unsigned int dueFrames = 0;
        if (runStartPause(host, START_PAUSE_MICROS, &dueFrames)) {
            startMusic(music);
            if (!out.start()) {
                SDL_RemoveTimer(frameTimer);
                releaseParts(parts);
                stopMusic(music);
                return fail("Unable to open audio: this page has no audio context");
            }
            parts[0]->begin();
            web_backlog(static_cast<int>(dueFrames < MAX_DUE_FRAMES ? dueFrames : MAX_DUE_FRAMES));
            runFrameLoop(parts, host, dueFrames);
        }
        SDL_RemoveTimer(frameTimer);
    }

    releaseParts(parts);
    stopMusic(music);
    std::puts("Exited cleanly");
    std::fflush(stdout);
    if (live && !web_failed())
        web_setState("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, &options))
        return fail("Usage: the page's query takes ?at=SECONDS, ?bands=FIRST,COUNT or ?autostart=1");
    const int status = run(options);
    TTF_Quit();
    SDL_Quit();
    return status;
}
