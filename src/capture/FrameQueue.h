#pragma once
// FrameQueue: the bounded queue between the capture's render thread and its
// encoder thread. A fixed set of slots, each holding one frame's pixels and
// its audio, goes round: the render thread takes a free slot, fills it and
// submits it; the encoder thread takes the oldest submitted slot, encodes it
// and releases it. The render thread waits when every slot is in use, so the
// memory stays that of the slots however long the video.
//
// Owns: the slots (made by the constructor). Threads: one producer (acquire,
// submit, close) and one consumer (take, release); cancel() from either.

#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

class FrameQueue {
public:
    struct Slot {
        std::vector<unsigned char> pixels;
        // Interleaved stereo samples; audioFrames of them are in use.
        std::vector<Sint16> audio;
        int audioFrames = 0;
    };

    // `slots` slots of `pixelBytes` bytes of pixels and room for
    // `audioFrames` stereo sample frames each.
    FrameQueue(int slots, size_t pixelBytes, size_t audioFrames);
    ~FrameQueue();

    // Producer: a free slot, waiting while none is free. Null once cancelled.
    Slot* acquire();
    // Producer: queues a filled slot (from acquire()) for the consumer.
    void submit(Slot* slot);
    // Producer: no more slots will come. The consumer takes what is queued,
    // then gets null.
    void close();

    // Consumer: the oldest submitted slot, waiting while none is queued. Null
    // once the queue is closed and empty, or cancelled.
    Slot* take();
    // Consumer: gives a taken slot back for reuse.
    void release(Slot* slot);

    // Either side: drops what is queued; acquire() and take() return null from
    // now on, also in a thread that is waiting in them.
    void cancel();

private:
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    std::vector<Slot*> slots;
    std::deque<Slot*> freeSlots;
    std::deque<Slot*> filledSlots;
    bool closed;
    bool cancelled;
    std::mutex mutex;
    std::condition_variable changed;
};
