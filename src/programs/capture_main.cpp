// capture: renders the demo offline into a video file with its music, frame
// by frame and the same on every run, without a display or a sound card.
//
//   capture [--preset NAME] [--crf VALUE] [--to SECONDS] [--period-ms N] OUTPUT.mp4|OUTPUT.mkv
//   capture --at SECONDS [--period-ms N] OUTPUT.png
//   capture --version | --help
//
// The demo's own parts draw into an off-screen OpenGL context (EglContext),
// the demo's own mixer mixes the music on demand (AudioPull), and a virtual
// clock stands at music time k * period for frame k, in the demo's frame loop
// (CaptureHost). An encoder thread writes H.264 and AAC (EncoderThread,
// VideoEncoder). The file is written under a temporary name beside OUTPUT and
// renamed when complete. Like the demo, it reads data/ below the working
// directory, or below the folder that --root names (the installed program's
// launcher names the package's data folder; OUTPUT then stays relative to the
// folder the user ran it in).
//
// Exit status 0 when the file is written; 1, with one line on standard error,
// when it cannot be (bad arguments, an unwritable folder, a missing encoder
// or asset); on SIGINT or SIGTERM the partial file is removed and the process
// ends by that signal.

#include "AudioPull.h"
#include "CaptureHost.h"
#include "CaptureOptions.h"
#include "DemoGL.h"
#include "DemoParts.h"
#include "Driver.h"
#include "EglContext.h"
#include "EncoderThread.h"
#include "FrameLoop.h"
#include "OutputFile.h"
#include "Progress.h"
#include "Screen.h"
#include "StillFrame.h"
#include "VideoEncoder.h"
#include "VirtualClock.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The signal that asked the capture to stop, or 0. Set by the handler, read
// by the render thread between frames.
std::atomic<int> g_interrupted(0);
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

// What runCapture() came to.
enum class Outcome { Written, Failed, Interrupted };

void onSignal(int signal) { g_interrupted.store(signal); }

// Installed first thing, so that SDL (which installs its own quit handlers
// only where none is set) leaves them alone.
void installSignalHandlers()
{
    struct sigaction action;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    action.sa_handler = onSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

Outcome fail(const std::string& message)
{
    std::fprintf(stderr, "capture: %s\n", message.c_str());
    return Outcome::Failed;
}

// SDL and SDL_ttf, for the length of a capture. No subsystem is started:
// the parts only read the screen's size, so no video, and the mixer opens no
// device (AudioPull). The audio subsystem must stay down, too: SDL 1.2's
// SDL_MixAudio, which the mixer mixes with, takes the sample format from an
// audio device once the subsystem is up, and mixes nothing when none is open.
class SdlSession {
public:
    ~SdlSession()
    {
        if (ttf)
            TTF_Quit();
        if (sdl)
            SDL_Quit();
    }
    bool start(std::string* error)
    {
        if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0) {
            *error = std::string("Unable to init SDL: ") + SDL_GetError();
            return false;
        }
        sdl = true;
        if (TTF_Init() != 0) {
            *error = std::string("Failed to init TTF: ") + SDL_GetError();
            return false;
        }
        ttf = true;
        return true;
    }

private:
    bool sdl = false;
    bool ttf = false;
};

// The demo's parts, released (deinit() and deleted) when the list goes.
struct PartList {
    std::vector<CPart*> parts;
    ~PartList() { releaseParts(parts); }
};

struct FreeSurface {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

struct StopMusic {
    void operator()(Mix_Chunk* music) const { stopMusic(music); }
};

double musicSeconds(const Mix_Chunk* music)
{
    return static_cast<double>(music->alen) / AUDIO_CHUNK_BYTES * AUDIO_CHUNK_FRAMES / AUDIO_RATE;
}

Outcome runCapture(const CaptureOptions& options)
{
    std::string error;
    OutputFile output(options.outputPath);
    if (!output.create(&error))
        return fail(error);

    // The encoders first: a missing one is reported before the long start-up.
    const bool still = options.output == CaptureOptions::Output::Png;
    VideoEncoder encoder;
    if (!still) {
        VideoSettings settings;
        settings.matroska = options.output == CaptureOptions::Output::Matroska;
        settings.periodMs = options.periodMs;
        settings.preset = options.preset;
        settings.crf = options.crf;
        if (!encoder.open(output.temporaryPath(), settings, &error))
            return fail(error);
    }

    // Declared before SDL, so that the GL driver goes after SDL has quit.
    EglContext gl;
    SdlSession sdl;
    if (!sdl.start(&error))
        return fail(error);
    AudioPull audio;
    if (!audio.open(&error))
        return fail(error);
    std::unique_ptr<Mix_Chunk, StopMusic> music(loadMusic(&error));
    if (!music)
        return fail(error);
    const double length = musicSeconds(music.get());
    if (still && options.atSeconds >= length) {
        char text[128];
        std::snprintf(
            text, sizeof text, "--at %g is past the end of the music (%.3f s)", options.atSeconds, length);
        return fail(text);
    }

    // No depth buffer: the demo's part, the scroller, draws every quad blended
    // with the depth test off, and draws the same pixels without one, faster
    // (scripts/compare-frames.sh compares them).
    if (!gl.open(SCREEN_WIDTH, SCREEN_HEIGHT, false, &error))
        return fail(error);
    setPerspectiveProjection(SCREEN_WIDTH, SCREEN_HEIGHT);
    // Stands for the window's surface: the parts read its size only.
    std::unique_ptr<SDL_Surface, FreeSurface> screen(SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_WIDTH,
        SCREEN_HEIGHT, SCREEN_BPP, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000));
    if (!screen)
        return fail(std::string("Unable to make the screen's surface: ") + SDL_GetError());
    PartList list;
    list.parts = makeDemoParts(screen.get());
    for (CPart* part : list.parts) {
        if (!part->init())
            return fail("Unable to init parts");
    }

    const unsigned long long limit = options.frameLimit();
    const unsigned long long musicFrames
        = static_cast<unsigned long long>(length * 1000.0 / options.periodMs + 0.999999);
    const unsigned long long expected = limit != 0 && limit < musicFrames ? limit : musicFrames;
    Progress progress(stderr, isatty(STDERR_FILENO) != 0, expected, options.periodMs);

    StillFrame picture;
    std::unique_ptr<EncoderThread> encoding;
    if (!still)
        encoding.reset(new EncoderThread(encoder, static_cast<int>(options.periodMs * (AUDIO_RATE / 1000))));
    FrameSink& sink = still ? static_cast<FrameSink&>(picture) : static_cast<FrameSink&>(*encoding);
    const unsigned int backlog = CaptureHost::backlogFrames(options.periodMs);
    CaptureHost host(
        audio, sink, virtualclock::set, options.periodMs, backlog, limit, &g_interrupted, &progress);

    startMusic(music.get());
    list.parts[0]->begin();
    if (encoding)
        encoding->start();
    runFrameLoop(list.parts, host, backlog);
    progress.finish();

    if (host.wasInterrupted())
        return Outcome::Interrupted;
    const double seconds = progress.elapsedSeconds();
    const unsigned long long frames = host.framesHanded();
    if (still) {
        if (frames < limit) {
            char text[128];
            std::snprintf(text, sizeof text, "The demo ends at %.3f s, before --at %g",
                static_cast<double>(frames - 1) * options.periodMs / 1000.0, options.atSeconds);
            return fail(text);
        }
        if (!picture.write(output.temporaryPath(), &error))
            return fail(error);
    } else if (!encoding->finish(&error)) {
        return fail(error);
    }
    // A signal while the file was being finished still means: no file.
    if (g_interrupted.load() != 0)
        return Outcome::Interrupted;
    if (!output.commit(&error))
        return fail(error);

    const double videoSeconds = static_cast<double>(frames) * options.periodMs / 1000.0;
    if (still)
        std::fprintf(stderr, "capture: wrote %s, frame %llu (music time %.3f s)\n",
            options.outputPath.c_str(), frames - 1,
            static_cast<double>(frames - 1) * options.periodMs / 1000.0);
    else
        std::fprintf(stderr, "capture: wrote %s, %llu frames (%.3f s) in %.1f s, %.1fx real time\n",
            options.outputPath.c_str(), frames, videoSeconds, seconds,
            seconds > 0 ? videoSeconds / seconds : 0.0);
    return Outcome::Written;
}

// --root: OUTPUT made absolute against the working directory, then into the
// folder that holds data/.
bool enterRoot(CaptureOptions* options, std::string* error)
{
    if (options->rootDir.empty())
        return true;
    if (options->outputPath[0] != '/') {
        char here[PATH_MAX];
        if (getcwd(here, sizeof here) == nullptr) {
            *error = std::string("Unable to read the current folder: ") + std::strerror(errno);
            return false;
        }
        options->outputPath = std::string(here) + "/" + options->outputPath;
    }
    if (chdir(options->rootDir.c_str()) != 0) {
        *error = "Unable to enter " + options->rootDir + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    installSignalHandlers();
    CaptureOptions options;
    std::string error;
    if (!parseCaptureOptions(argc, argv, &options, &error)) {
        fail(error);
        return 1;
    }
    if (options.help) {
        std::fputs(captureUsage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("capture (zelkar14) %s\n", DEMO_VERSION);
        return 0;
    }
    if (!enterRoot(&options, &error)) {
        fail(error);
        return 1;
    }
    switch (runCapture(options)) {
    case Outcome::Written:
        return 0;
    case Outcome::Failed:
        return 1;
    case Outcome::Interrupted:
        break;
    }
    // The partial file is gone: end by the signal, as the caller expects.
    const int signal = g_interrupted.load();
    std::fprintf(stderr, "capture: interrupted, no file written\n");
    struct sigaction action;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    action.sa_handler = SIG_DFL;
    sigaction(signal, &action, nullptr);
    raise(signal);
    return 1;
}
