#pragma once
// FrameSink: where the demo on given time hands its frames, one by one, each
// with the audio that plays while it shows: in the capture, to the encoder
// thread that writes the video file (EncoderThread) or to the still picture of
// one frame (StillFrame); in the browser, to the still modes' sink (StillSink).
//
// Called on the render thread only, by CaptureHost.

#include <SDL.h>

class FrameSink {
public:
    virtual ~FrameSink() { }

    // Where the next frame is read back into: SCREEN_WIDTH x SCREEN_HEIGHT
    // pixels of 4 bytes (B, G, R, A), bottom row first, as glReadPixels gives
    // them in GL_BGRA. The same buffer until handFrame(). May wait for room
    // (the encoder is behind). Null once the sink takes no more frames (it
    // failed or was cancelled): the capture then stops.
    virtual unsigned char* frameBuffer() = 0;

    // False for a sink that keeps no pixels (the page's still mode, whose
    // picture stays in the canvas): the frame is not read back at all, and
    // frameBuffer() is only asked for as the step to the next frame.
    virtual bool needsPixels() const { return true; }

    // Hands over the frame in frameBuffer() and the audio that plays while it
    // shows: `sampleFrames` frames of interleaved signed 16-bit stereo at the
    // demo's rate. The samples are copied.
    virtual void handFrame(const Sint16* audio, int sampleFrames) = 0;
};
