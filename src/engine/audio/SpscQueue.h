#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace pinfall {

// A fixed-size queue between exactly one producer thread and one consumer thread, without
// locks or allocation: the game thread hands sound commands to the audio callback with it.
// T must be cheap to copy. Holds at most Capacity - 1 items.
template <class T, std::size_t Capacity>
class SpscQueue {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0,
                  "the capacity must be a power of two");

  public:
    // Producer side. False (and nothing queued) when the queue is full.
    bool Push(const T& item) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t next = (tail + 1) & (Capacity - 1);
        if (next == head_.load(std::memory_order_acquire)) {
            return false;
        }
        items_[tail] = item;
        tail_.store(next, std::memory_order_release);
        return true;
    }

    // Consumer side. False when the queue is empty.
    bool Pop(T& out) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) {
            return false;
        }
        out = items_[head];
        head_.store((head + 1) & (Capacity - 1), std::memory_order_release);
        return true;
    }

  private:
    std::array<T, Capacity> items_{};
    // Apart, so that the two threads do not share a cache line for their own index.
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace pinfall
