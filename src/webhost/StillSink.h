#pragma once
// StillSink: the frame sink of the page's still mode. The capture's host reads
// no frame back into it (needsPixels() is false): the page needs none, since the frame the
// still mode stops at stays in the canvas, where the page's tests read it. So
// the sink takes the frames and the audio and keeps nothing, and, as the
// capture does with the start pause's backlog, it has the frames before the
// last one drawn with the scissor test on and an empty box: the parts update
// as usual, but nothing is rasterised. A still late in the music still takes
// thousands of frames: now and then, when the host asks for the next frame's
// buffer, the sink lets the browser run (ASYNCIFY), so that the page stays
// responsive while it works.
//
// Owns: a buffer of one pixel that stands for the frame, never read into.
// Main thread, GL context current. The parts must not use the scissor test
// themselves (none does).

#include "FrameSink.h"

#include <vector>

class StillSink : public FrameSink {
public:
    // `frameLimit`: the video frames the host makes (CaptureHost::framesThrough()).
    explicit StillSink(unsigned long long frameLimit);

    unsigned char* frameBuffer() override;
    // The frames are not read back (WebGL has no GL_BGRA to read them in).
    bool needsPixels() const override { return false; }
    void handFrame(const Sint16* audio, int sampleFrames) override;

private:
    std::vector<unsigned char> pixels;
    const unsigned long long frameLimit;
    // Video frames read back so far.
    unsigned long long frames;
    // When the program last let the browser run.
    double lastYieldMs;
};
