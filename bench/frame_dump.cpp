// frame-dump: draws frames of a part off screen, as the capture draws them,
// and writes chosen frames as raw pixels, so that two builds can be compared
// byte for byte (scripts/compare-frames.sh).
//
//   frame-dump scroller|tunnel OUTDIR FRAME...
//
// scroller: the demo's parts with the music, through the capture's own frame
// host (virtual clock at 40 ms per frame, the start pause's backlog first) in
// a context like the capture's; frame 0 is the first video frame, at music
// time 0. tunnel: the tunnel part alone, without music, one frame per 40 ms of
// the virtual clock, with a depth buffer as in the demo's window; frame 0 is
// its first. Each chosen frame goes to OUTDIR/PART-FRAME.bgra: 1024 x 768
// pixels of 4 bytes (B, G, R, A), bottom row first. Runs from the folder that
// holds data/, like the capture. Exit status 0, or 1 with a line on standard
// error.

#include "AudioPull.h"
#include "CTunnel.h"
#include "CaptureHost.h"
#include "DemoGL.h"
#include "DemoParts.h"
#include "Driver.h"
#include "EglContext.h"
#include "FrameLoop.h"
#include "FrameSink.h"
#include "Screen.h"
#include "VirtualClock.h"

#include <GL/gl.h>
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace {

const unsigned int PERIOD_MS = 40;
const size_t FRAME_BYTES = static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT * 4;

// Writes the chosen frames to files; counts every frame.
class FrameFiles {
public:
    FrameFiles(const std::string& prefix, const std::set<unsigned long long>& chosen)
        : prefix(prefix)
        , chosen(chosen)
        , pixels(FRAME_BYTES)
        , count(0)
        , failed(false)
    {
    }
    unsigned char* buffer() { return pixels.data(); }
    void add()
    {
        if (chosen.count(count)) {
            const std::string path = prefix + std::to_string(count) + ".bgra";
            FILE* file = std::fopen(path.c_str(), "wb");
            if (!file || std::fwrite(pixels.data(), 1, pixels.size(), file) != pixels.size())
                failed = true;
            if (file && std::fclose(file) != 0)
                failed = true;
            if (failed)
                std::fprintf(stderr, "frame-dump: unable to write %s\n", path.c_str());
        }
        ++count;
    }
    unsigned long long frames() const { return count; }
    bool ok() const { return !failed; }

private:
    std::string prefix;
    std::set<unsigned long long> chosen;
    std::vector<unsigned char> pixels;
    unsigned long long count;
    bool failed;
};

// The capture's sink, writing frames to files instead of a video.
class DumpSink : public FrameSink {
public:
    explicit DumpSink(FrameFiles& files)
        : files(files)
    {
    }
    unsigned char* frameBuffer() override { return files.buffer(); }
    void handFrame(const Sint16*, int) override { files.add(); }

private:
    FrameFiles& files;
};

// The tunnel's host: a frame event per 40 ms of the virtual clock, each frame
// read back; quits after `limit` frames.
class TunnelHost : public FrameHost {
public:
    TunnelHost(FrameFiles& files, unsigned long long limit)
        : files(files)
        , limit(limit)
        , next(0)
    {
    }
    bool waitEvent(SDL_Event& event) override
    {
        std::memset(&event, 0, sizeof event);
        event.type = next >= limit ? SDL_QUIT : SDL_USEREVENT;
        virtualclock::set(next * PERIOD_MS * 1000ull);
        ++next;
        return true;
    }
    bool pollEvent(SDL_Event&) override { return false; }
    void showFrame() override
    {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, GL_BGRA, GL_UNSIGNED_BYTE, files.buffer());
        files.add();
    }

private:
    FrameFiles& files;
    unsigned long long limit;
    unsigned long long next;
};

// Opens the context as the capture does: the scroller without a depth buffer,
// the tunnel with one (as the demo's window has). Builds whose EglContext
// has no choice open theirs with a depth buffer.
template <typename Context>
auto openContext(Context& gl, bool depthBuffer, std::string* error, int)
    -> decltype(gl.open(SCREEN_WIDTH, SCREEN_HEIGHT, depthBuffer, error))
{
    return gl.open(SCREEN_WIDTH, SCREEN_HEIGHT, depthBuffer, error);
}

template <typename Context> bool openContext(Context& gl, bool, std::string* error, long)
{
    return gl.open(SCREEN_WIDTH, SCREEN_HEIGHT, error);
}

int failWith(const std::string& message)
{
    std::fprintf(stderr, "frame-dump: %s\n", message.c_str());
    return 1;
}

int dumpScroller(SDL_Surface* screen, FrameFiles& files, unsigned long long limit)
{
    std::string error;
    AudioPull audio;
    if (!audio.open(&error))
        return failWith(error);
    Mix_Chunk* music = loadMusic(&error);
    if (!music)
        return failWith(error);
    std::vector<CPart*> parts = makeDemoParts(screen);
    int status = 0;
    for (CPart* part : parts) {
        if (!part->init())
            status = failWith("Unable to init parts");
    }
    if (status == 0) {
        DumpSink sink(files);
        const unsigned int backlog = CaptureHost::backlogFrames(PERIOD_MS);
        CaptureHost host(audio, sink, virtualclock::set, PERIOD_MS, backlog, limit, nullptr, nullptr);
        startMusic(music);
        parts[0]->begin();
        runFrameLoop(parts, host, backlog);
    }
    releaseParts(parts);
    stopMusic(music);
    return status;
}

int dumpTunnel(SDL_Surface* screen, FrameFiles& files, unsigned long long limit)
{
    CTunnel* tunnel = new CTunnel(screen);
    tunnel->init();
    virtualclock::set(0);
    tunnel->begin();
    std::vector<CPart*> parts { tunnel };
    TunnelHost host(files, limit);
    if (runFrameLoop(parts, host) == LoopEnd::Quit)
        tunnel->end();
    tunnel->deinit();
    delete tunnel;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || (std::strcmp(argv[1], "scroller") != 0 && std::strcmp(argv[1], "tunnel") != 0))
        return failWith("usage: frame-dump scroller|tunnel OUTDIR FRAME...");
    const std::string part = argv[1];
    std::set<unsigned long long> chosen;
    for (int i = 3; i < argc; ++i)
        chosen.insert(std::strtoull(argv[i], nullptr, 10));
    const unsigned long long limit = *chosen.rbegin() + 1;
    FrameFiles files(std::string(argv[2]) + "/" + part + "-", chosen);

    std::string error;
    EglContext gl;
    if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0 || TTF_Init() != 0)
        return failWith(std::string("SDL: ") + SDL_GetError());
    if (!openContext(gl, part == "tunnel", &error, 0))
        return failWith(error);
    setPerspectiveProjection(SCREEN_WIDTH, SCREEN_HEIGHT);
    SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP,
        0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    if (!screen)
        return failWith(std::string("SDL: ") + SDL_GetError());

    const int status
        = part == "scroller" ? dumpScroller(screen, files, limit) : dumpTunnel(screen, files, limit);
    SDL_FreeSurface(screen);
    TTF_Quit();
    SDL_Quit();
    if (status == 0 && files.frames() < limit)
        return failWith("the part ended after " + std::to_string(files.frames()) + " frames");
    return status == 0 && files.ok() ? 0 : 1;
}
