/*
 * Runs a VideoEncoder on its own thread behind a FrameQueue. The render thread gets a slot's pixel
 * buffer from frameBuffer(), draws into it, and handFrame() copies in the audio and submits the
 * slot; run() takes slots in order, encodes them and releases them. `filling` holds the slot
 * between those two render-thread calls. finish() closes the queue and joins, so every submitted
 * frame is encoded first; cancel() and an encoder failure cancel the queue instead, which wakes
 * both sides.
 */
#include "EncoderThread.h"

#include "Check.h"
#include "Screen.h"
#include "VideoEncoder.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>

EncoderThread::EncoderThread(VideoEncoder& encoder, int audioFramesPerFrame)
    : encoder(encoder)
    , queue(QUEUE_SLOTS, static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT * 4, audioFramesPerFrame)
    , filling(nullptr)
    , failed(false)
{
}

EncoderThread::~EncoderThread() { cancel(); }

void EncoderThread::start()
{
    DEMO_CHECK(!thread.joinable(), "EncoderThread::start on a running thread");
    thread = std::thread(&EncoderThread::run, this);
}

void EncoderThread::run()
{
    // Named, so that a per-thread look at the process (top -H, /proc/PID/task)
    // tells the encoder from the render thread and the GL driver's threads.
    pthread_setname_np(pthread_self(), "encoder");
    for (;;) {
        FrameQueue::Slot* slot = queue.take();
        if (!slot)
            return;
        const bool added
            = encoder.addFrame(slot->pixels.data(), slot->audio.data(), slot->audioFrames, &failure);
        queue.release(slot);
        if (!added) {
            failed = true;
            // The render thread sees a sink that takes no more frames.
            queue.cancel();
            return;
        }
    }
}

unsigned char* EncoderThread::frameBuffer()
{
    // Repeated calls before handFrame() return the same slot; null once the queue is cancelled, as
    // after an encoder failure.
    if (!filling)
        filling = queue.acquire();
    return filling ? filling->pixels.data() : nullptr;
}

void EncoderThread::handFrame(const Sint16* audio, int sampleFrames)
{
    // No slot: frameBuffer() returned null or was not called, so the frame is dropped.
    if (!filling)
        return;
    // Clamped so the copy never overruns the slot: with 800 frames announced and 801 handed, count
    // is 1600, not 1602, and the check fires.
    const size_t count = std::min(filling->audio.size(), 2 * static_cast<size_t>(sampleFrames));
    DEMO_CHECK(
        count == 2 * static_cast<size_t>(sampleFrames), "EncoderThread: more audio per frame than announced");
    std::memcpy(filling->audio.data(), audio, count * sizeof(Sint16));
    filling->audioFrames = sampleFrames;
    queue.submit(filling);
    filling = nullptr;
}

bool EncoderThread::finish(std::string* error)
{
    // A slot acquired but never handed over is not encoded.
    if (filling) {
        queue.release(filling);
        filling = nullptr;
    }
    // close() rather than cancel(): run() keeps taking queued slots until take() finds the queue
    // empty.
    queue.close();
    if (thread.joinable())
        thread.join();
    if (failed) {
        *error = failure;
        return false;
    }
    return encoder.finish(error);
}

void EncoderThread::cancel()
{
    queue.cancel();
    if (thread.joinable())
        thread.join();
    // The queue owns and deletes every slot; this only forgets the one being filled.
    filling = nullptr;
}
