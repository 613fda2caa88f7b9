#include "CaptureHost.h"

#include "AudioPull.h"
#include "Driver.h"
#include "FrameLoop.h"
#include "FrameSink.h"
#include "Progress.h"
#include "Screen.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace {

// Sample frames of music in `ms` milliseconds.
unsigned long long samplesIn(unsigned long long ms) { return ms * AUDIO_RATE / 1000; }

} // namespace

CaptureHost::CaptureHost(AudioPull& audio, FrameSink& sink, SetClock setClock, unsigned int periodMs,
    unsigned int backlog, unsigned long long frameLimit, const std::atomic<int>* interrupted,
    Progress* progress)
    : audio(audio)
    , sink(sink)
    , setClock(setClock)
    , periodMs(periodMs)
    , backlog(backlog)
    , frameLimit(frameLimit)
    , interrupted(interrupted)
    , progress(progress)
    , current(0)
    , shown(0)
    , holding(false)
    , failed(false)
    , handed(0)
    , chunksMixed(0)
    // Room for one frame's audio and the rest of the chunk that crosses its end.
    , mixed(2 * (samplesIn(periodMs) + AUDIO_CHUNK_FRAMES))
    , mixedFrames(0)
{
    setClock(0);
    if (backlog > 1) {
        glScissor(0, 0, 0, 0);
        glEnable(GL_SCISSOR_TEST);
    }
}

unsigned int CaptureHost::backlogFrames(unsigned int periodMs)
{
    const unsigned int frames = START_PAUSE_MICROS / (periodMs * 1000u);
    return frames < MAX_DUE_FRAMES ? frames : MAX_DUE_FRAMES;
}

// In whole microseconds, so that 0.1 s is exactly 100000 and no frame is lost
// to a binary fraction.
unsigned long long CaptureHost::framesThrough(double seconds, unsigned int periodMs)
{
    const unsigned long long at = static_cast<unsigned long long>(std::llround(seconds * 1e6));
    return at / (periodMs * 1000ull) + 1;
}

unsigned long long CaptureHost::framesBefore(double seconds, unsigned int periodMs)
{
    const unsigned long long to = static_cast<unsigned long long>(std::llround(seconds * 1e6));
    return (to + periodMs * 1000ull - 1) / (periodMs * 1000ull);
}

bool CaptureHost::wasInterrupted() const { return interrupted && interrupted->load() != 0; }

SDL_Event CaptureHost::quitEvent()
{
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_QUIT;
    return event;
}

void CaptureHost::mixUntil(unsigned long long sample)
{
    while (chunksMixed * AUDIO_CHUNK_FRAMES < sample) {
        audio.pull(reinterpret_cast<Uint8*>(&mixed[2 * mixedFrames]));
        mixedFrames += AUDIO_CHUNK_FRAMES;
        ++chunksMixed;
    }
}

void CaptureHost::endFrame()
{
    // The frame shows from k to k + 1 periods; the samples before k went with
    // the frames before it. When nothing was shown (the sink failed), its
    // samples are dropped all the same, so that the audio stays with the frames.
    const size_t frames = static_cast<size_t>(samplesIn(periodMs));
    if (holding) {
        sink.handFrame(mixed.data(), static_cast<int>(frames));
        ++handed;
        if (progress)
            progress->update(handed);
    }
    holding = false;
    mixedFrames -= frames;
    std::memmove(mixed.data(), &mixed[2 * frames], 2 * mixedFrames * sizeof(Sint16));
}

bool CaptureHost::waitEvent(SDL_Event& event)
{
    const unsigned long long next = current + 1;
    mixUntil(samplesIn(next * periodMs));
    endFrame();
    if (wasInterrupted() || failed || (frameLimit != 0 && next >= frameLimit)) {
        event = quitEvent();
        return true;
    }
    current = next;
    setClock(current * periodMs * 1000ull);
    std::memset(&event, 0, sizeof event);
    event.type = SDL_USEREVENT;
    event.user.type = SDL_USEREVENT;
    event.user.code = 0;
    return true;
}

bool CaptureHost::pollEvent(SDL_Event& event)
{
    if (!wasInterrupted())
        return false;
    event = quitEvent();
    return true;
}

void CaptureHost::showFrame()
{
    ++shown;
    if (shown < backlog) {
        // A backlog frame that the next one replaces; the next one is the
        // last of the backlog: draw it whole.
        if (shown + 1 == backlog) {
            glDisable(GL_SCISSOR_TEST);
            glScissor(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
        }
        return;
    }
    unsigned char* pixels = sink.frameBuffer();
    if (!pixels) {
        failed = true;
        holding = false;
        return;
    }
    if (sink.needsPixels()) {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    }
    holding = true;
}
