// The queue between the capture's render and encoder threads, with both sides
// on threads of their own: every frame arrives once and in order with its
// audio, the slots go round (the memory is that of the slots however many
// frames pass), and closing or cancelling wakes a side that waits.

#include "FrameQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

const int SLOTS = 3;
const size_t PIXELS = 64;
const size_t AUDIO = 8;

TEST(FrameQueueThreads, FramesArriveOnceAndInOrderThroughTheSameSlots)
{
    FrameQueue queue(SLOTS, PIXELS, AUDIO);
    const int frames = 500;
    std::set<FrameQueue::Slot*> slotsSeen;

    std::thread producer([&] {
        for (int i = 0; i < frames; ++i) {
            FrameQueue::Slot* slot = queue.acquire();
            if (!slot)
                break;
            slotsSeen.insert(slot);
            std::memcpy(slot->pixels.data(), &i, sizeof i);
            slot->audio[0] = static_cast<Sint16>(i);
            slot->audioFrames = i % 5;
            queue.submit(slot);
        }
        queue.close();
    });

    std::vector<int> received;
    bool contentsMatch = true;
    while (FrameQueue::Slot* slot = queue.take()) {
        int tag = -1;
        std::memcpy(&tag, slot->pixels.data(), sizeof tag);
        contentsMatch = contentsMatch && slot->audio[0] == static_cast<Sint16>(tag)
            && slot->audioFrames == tag % 5 && slot->pixels.size() == PIXELS
            && slot->audio.size() == 2 * AUDIO;
        received.push_back(tag);
        queue.release(slot);
    }
    producer.join();

    ASSERT_EQ(received.size(), static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        ASSERT_EQ(received[i], i);
    EXPECT_TRUE(contentsMatch);
    EXPECT_LE(slotsSeen.size(), static_cast<size_t>(SLOTS));
}

TEST(FrameQueueThreads, TheProducerWaitsWhileEverySlotIsTakenAndCancelWakesIt)
{
    FrameQueue queue(SLOTS, PIXELS, AUDIO);
    for (int i = 0; i < SLOTS; ++i)
        queue.submit(queue.acquire());
    FrameQueue::Slot* got = reinterpret_cast<FrameQueue::Slot*>(1);
    // No consumer: the fourth acquire waits until the queue is cancelled.
    std::thread producer([&] { got = queue.acquire(); });
    queue.cancel();
    producer.join();
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(queue.take(), nullptr);
}

TEST(FrameQueueThreads, AWaitingConsumerGetsWhatIsQueuedThenTheEnd)
{
    FrameQueue queue(SLOTS, PIXELS, AUDIO);
    std::vector<FrameQueue::Slot*> taken;
    std::thread consumer([&] {
        while (FrameQueue::Slot* slot = queue.take()) {
            taken.push_back(slot);
            queue.release(slot);
        }
    });
    FrameQueue::Slot* first = queue.acquire();
    FrameQueue::Slot* second = queue.acquire();
    queue.submit(first);
    queue.submit(second);
    queue.close();
    consumer.join();
    EXPECT_EQ(taken, (std::vector<FrameQueue::Slot*> { first, second }));
}

TEST(FrameQueueThreads, CancelWakesAWaitingConsumerAndDropsWhatIsQueued)
{
    FrameQueue queue(SLOTS, PIXELS, AUDIO);
    FrameQueue::Slot* got = reinterpret_cast<FrameQueue::Slot*>(1);
    std::thread consumer([&] { got = queue.take(); });
    queue.cancel();
    consumer.join();
    EXPECT_EQ(got, nullptr);
    // What was queued after the cancel is dropped too.
    EXPECT_EQ(queue.acquire(), nullptr);
    EXPECT_EQ(queue.take(), nullptr);
}

} // namespace
