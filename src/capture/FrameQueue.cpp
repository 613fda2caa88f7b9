/*
 * Implements the slot cycle with one mutex and one condition variable shared by both sides. Every
 * slot stays in `slots` for its whole life; the two deques only pass its pointer between free and
 * filled, and a thread holds it between acquire() and submit() or take() and release(). Each
 * change notifies all waiters, because producer and consumer wait on the same condition for
 * different things.
 */
#include "FrameQueue.h"

#include "Check.h"

FrameQueue::FrameQueue(int count, size_t pixelBytes, size_t audioFrames)
    : closed(false)
    , cancelled(false)
{
    DEMO_CHECK(count > 0, "FrameQueue needs at least one slot");
    for (int i = 0; i < count; ++i) {
        Slot* slot = new Slot;
        slot->pixels.resize(pixelBytes);
        // Two samples per stereo frame.
        slot->audio.resize(2 * audioFrames);
        slots.push_back(slot);
        freeSlots.push_back(slot);
    }
}

FrameQueue::~FrameQueue()
{
    for (Slot* slot : slots)
        delete slot;
}

FrameQueue::Slot* FrameQueue::acquire()
{
    std::unique_lock<std::mutex> lock(mutex);
    // Cancellation also ends the wait, even with slots free.
    changed.wait(lock, [this] { return cancelled || !freeSlots.empty(); });
    if (cancelled)
        return nullptr;
    Slot* slot = freeSlots.front();
    freeSlots.pop_front();
    return slot;
}

void FrameQueue::submit(Slot* slot)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        DEMO_CHECK(!closed, "FrameQueue::submit after close()");
        // After cancel() a submitted slot goes straight back to free, so the consumer never sees
        // it.
        if (cancelled) {
            freeSlots.push_back(slot);
            return;
        }
        filledSlots.push_back(slot);
    }
    changed.notify_all();
}

void FrameQueue::close()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
    }
    changed.notify_all();
}

FrameQueue::Slot* FrameQueue::take()
{
    std::unique_lock<std::mutex> lock(mutex);
    // closed alone does not end take() while slots are queued: close() with two slots queued still
    // returns both, then null.
    changed.wait(lock, [this] { return cancelled || closed || !filledSlots.empty(); });
    if (cancelled || filledSlots.empty())
        return nullptr;
    Slot* slot = filledSlots.front();
    filledSlots.pop_front();
    return slot;
}

void FrameQueue::release(Slot* slot)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        freeSlots.push_back(slot);
    }
    changed.notify_all();
}

void FrameQueue::cancel()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        cancelled = true;
        // Queued frames go back to free; a slot the consumer has taken comes back through
        // release().
        while (!filledSlots.empty()) {
            freeSlots.push_back(filledSlots.front());
            filledSlots.pop_front();
        }
    }
    changed.notify_all();
}
