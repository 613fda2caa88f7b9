#pragma once
// EncoderThread: the capture's frame sink for a video file. Frames and their
// audio go through a small FrameQueue to a thread of its own, which encodes
// them with a VideoEncoder while the render thread draws the next ones.
//
// Owns: the queue and the thread (start() to finish() or cancel()); the
// encoder is the caller's, and the thread uses it alone while it runs.
// Threads: frameBuffer(), handFrame(), start(), finish() and cancel() on the
// render thread; the encoder on the encoder thread.

#include "FrameQueue.h"
#include "FrameSink.h"

#include <string>
#include <thread>

class VideoEncoder;

class EncoderThread : public FrameSink {
public:
    // Frames in the queue: one being read back, one waiting, one being encoded.
    static const int QUEUE_SLOTS = 3;

    // `encoder` must be open; each frame comes with at most
    // `audioFramesPerFrame` stereo samples.
    EncoderThread(VideoEncoder& encoder, int audioFramesPerFrame);
    // Cancels the thread if it still runs.
    ~EncoderThread() override;

    // Starts the encoder thread.
    void start();

    unsigned char* frameBuffer() override;
    void handFrame(const Sint16* audio, int sampleFrames) override;

    // Waits until every frame handed over is encoded, then finishes the file
    // (VideoEncoder::finish()). False with the reason in *error, also when
    // the encoder failed earlier.
    bool finish(std::string* error);
    // Stops the thread as soon as it is done with its current frame; frames
    // still queued are dropped and the file stays unfinished.
    void cancel();

private:
    EncoderThread(const EncoderThread&) = delete;
    EncoderThread& operator=(const EncoderThread&) = delete;

    void run();

    VideoEncoder& encoder;
    FrameQueue queue;
    std::thread thread;
    // The slot that the render thread fills, between frameBuffer() and handFrame().
    FrameQueue::Slot* filling;
    // Written by the encoder thread only, read after it has been joined.
    bool failed;
    std::string failure;
};
