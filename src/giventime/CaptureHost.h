#pragma once
// CaptureHost: the frame loop's host for the demo on given time (FrameLoop.h):
// the capture's, and the browser's still modes'. Instead of a timer and a
// window it has a virtual timer: frame k is drawn at music
// time k * period, set on the clock the parts read; frames are shown by
// reading them back and handing them to a FrameSink with their audio.
//
// The frame loop first draws the backlog of the start pause back to back at
// music time 0; the last of those is video frame 0. From then on each
// waitEvent() moves on by one frame:
//   1. the mixer is run (AudioPull) for every chunk that starts before the
//      next frame's time, so its effects see exactly the chunks that precede
//      that frame;
//   2. the frame shown last goes to the sink with the audio that plays while
//      it shows, [k, k + 1) periods of music time, cut from the mixed chunks;
//   3. the clock moves to the next frame's time and a frame event is
//      returned; or SDL_QUIT, when the frame limit has been reached, the
//      interrupt flag is set or the sink takes no more frames.
// So a run of the loop that ends hands every frame it showed to the sink; the
// final frame of the last part is drawn but never shown, as in the demo.
//
// Of the backlog only the last frame reaches the video: every frame starts
// with a clear, and the parts never read the frame buffer. So the frames
// before it are drawn with the scissor test on and an empty scissor box: the
// parts update as usual, but nothing is rasterised (a second and a half of
// CPU time for a whole capture), and none of them is read back. The parts
// must not use the scissor test themselves (none does).
//
// Owns: the audio mixed but not yet handed over. Uses the AudioPull, the sink
// and the progress report of its caller. Render thread only, with the GL
// context current and the mixer open.

#include "FrameHost.h"

#include <SDL.h>

#include <atomic>
#include <vector>

class AudioPull;
class FrameSink;
class Progress;

class CaptureHost : public FrameHost {
public:
    // Sets the clock that the parts read to `micros` after its origin.
    typedef void (*SetClock)(unsigned long long micros);

    // `backlog`: the frames that the loop draws back to back first (the
    // dueFrames of runFrameLoop()). `frameLimit`: the video frames to make
    // before quitting (0: no limit). `interrupted`: a flag that a signal
    // handler sets (non-zero) to stop the capture; may be null. `progress` may
    // be null. Sets the clock to music time 0 and, for a backlog of two frames
    // or more, the empty scissor box.
    CaptureHost(AudioPull& audio, FrameSink& sink, SetClock setClock, unsigned int periodMs,
        unsigned int backlog, unsigned long long frameLimit, const std::atomic<int>* interrupted,
        Progress* progress);

    bool waitEvent(SDL_Event& event) override;
    // SDL_QUIT when interrupted; otherwise no event.
    bool pollEvent(SDL_Event& event) override;
    // Reads the frame back into the sink's frame buffer (it becomes the frame
    // shown, replacing one shown before it at the same time); in the backlog,
    // only its last frame, and before that one the scissor test goes off.
    void showFrame() override;

    // Video frames handed to the sink so far.
    unsigned long long framesHanded() const { return handed; }
    // The sink took no more frames.
    bool sinkFailed() const { return failed; }
    // The interrupt flag stopped the run.
    bool wasInterrupted() const;

    // How many frames the start pause's backlog holds at this period: the
    // frame events of five seconds, at most what SDL's queue held.
    static unsigned int backlogFrames(unsigned int periodMs);

    // The frame period of the capture and of the browser's stills unless told
    // otherwise: the demo asks for a 33 ms timer, which SDL 1.2 fires every
    // 40 ms.
    static const unsigned int DEFAULT_PERIOD_MS = 40;
    // The video frames up to the one shown at music time `seconds` (frames k
    // with k * period at or before it): the frame limit of a still.
    static unsigned long long framesThrough(double seconds, unsigned int periodMs);
    // The video frames that start before music time `seconds` (k * period
    // before it): the frame limit of a run that stops there.
    static unsigned long long framesBefore(double seconds, unsigned int periodMs);

private:
    CaptureHost(const CaptureHost&) = delete;
    CaptureHost& operator=(const CaptureHost&) = delete;

    // Mixes chunks until every chunk that starts before `sample` is mixed.
    void mixUntil(unsigned long long sample);
    // Ends the current frame: hands it to the sink, if it was shown, with the
    // audio that plays while it shows.
    void endFrame();
    static SDL_Event quitEvent();

    AudioPull& audio;
    FrameSink& sink;
    SetClock setClock;
    const unsigned int periodMs;
    const unsigned int backlog;
    const unsigned long long frameLimit;
    const std::atomic<int>* interrupted;
    Progress* progress;

    // The frame being drawn (and shown), by video frame number.
    unsigned long long current;
    // Frames shown so far (the backlog's among them).
    unsigned long long shown;
    // A frame has been read back and not yet handed over.
    bool holding;
    bool failed;
    unsigned long long handed;
    // Chunks mixed so far, and the samples mixed but not yet handed over
    // (interleaved stereo; the oldest first).
    unsigned long long chunksMixed;
    std::vector<Sint16> mixed;
    size_t mixedFrames;
};
