/*
 * Recycles coroutine frames: the operators at the end route a routine's frame allocation and
 * release through one shared pool. Allocate takes a block from the free list of its size class or
 * asks the heap, and Free puts it back, with one mutex guarding the lists and counts.
 */
#include "engine/core/RoutineFramePool.h"

#include <new>

#include "platform/core/Routine.h"

namespace pinfall {

RoutineFramePool& RoutineFramePool::Instance() {
    // Never destroyed: a scene in static storage may end its routines late.
    static RoutineFramePool* pool = new RoutineFramePool();
    return *pool;
}

// Doubles from 64 until the size fits: 100 gives class 1 (128 bytes), 4096 gives 6, and 4097 gives
// 7, which is kClassCount.
std::size_t RoutineFramePool::ClassOf(std::size_t size) {
    std::size_t sizeClass = 0;
    for (std::size_t classSize = kSmallest; classSize < size && sizeClass < kClassCount;
         classSize *= 2) {
        ++sizeClass;
    }
    return sizeClass;
}

void* RoutineFramePool::Allocate(std::size_t size) {
#if !defined(__SANITIZE_ADDRESS__)
    const std::size_t sizeClass = ClassOf(size);
    if (sizeClass < kClassCount) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++inUse_[sizeClass];
            if (FreeBlock* block = free_[sizeClass]) {
                free_[sizeClass] = block->next;
                --kept_[sizeClass];
                return block;
            }
        }
        // Allocates the full class size, not the requested one, so the block can later serve any
        // frame of its class.
        return ::operator new(kSmallest << sizeClass);
    }
#endif
    return ::operator new(size);
}

void RoutineFramePool::Free(void* frame, [[maybe_unused]] std::size_t size) noexcept {
    if (frame == nullptr) {
        return;
    }
#if !defined(__SANITIZE_ADDRESS__)
    // The size must be the one given to Allocate, or the block would join the wrong list.
    const std::size_t sizeClass = ClassOf(size);
    if (sizeClass < kClassCount) {
        auto* block = static_cast<FreeBlock*>(frame);
        std::lock_guard<std::mutex> lock(mutex_);
        // The link is written over the start of the ended frame, so the list needs no memory of
        // its own.
        block->next = free_[sizeClass];
        free_[sizeClass] = block;
        ++kept_[sizeClass];
        --inUse_[sizeClass];
        return;
    }
#endif
    ::operator delete(frame);
}

void RoutineFramePool::KeepRoomAhead() {
#if !defined(__SANITIZE_ADDRESS__)
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t sizeClass = 0; sizeClass < kClassCount; ++sizeClass) {
        // With 10 in use and 3 kept, two blocks are added; with 1 in use, none.
        while (kept_[sizeClass] < inUse_[sizeClass] / 2) {
            auto* block = static_cast<FreeBlock*>(::operator new(kSmallest << sizeClass));
            block->next = free_[sizeClass];
            free_[sizeClass] = block;
            ++kept_[sizeClass];
        }
    }
#endif
}

void* Routine::promise_type::operator new(std::size_t size) {
    return RoutineFramePool::Instance().Allocate(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    RoutineFramePool::Instance().Free(frame, size);
}

}  // namespace pinfall
