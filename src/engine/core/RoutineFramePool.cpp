#include "engine/core/RoutineFramePool.h"

#include <new>

#include "platform/core/Routine.h"

namespace pinfall {

RoutineFramePool& RoutineFramePool::Instance() {
    // Never destroyed: a scene in static storage may end its routines late.
    static RoutineFramePool* pool = new RoutineFramePool();
    return *pool;
}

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
            if (FreeBlock* block = free_[sizeClass]) {
                free_[sizeClass] = block->next;
                return block;
            }
        }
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
    const std::size_t sizeClass = ClassOf(size);
    if (sizeClass < kClassCount) {
        auto* block = static_cast<FreeBlock*>(frame);
        std::lock_guard<std::mutex> lock(mutex_);
        block->next = free_[sizeClass];
        free_[sizeClass] = block;
        return;
    }
#endif
    ::operator delete(frame);
}

void* Routine::promise_type::operator new(std::size_t size) {
    return RoutineFramePool::Instance().Allocate(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    RoutineFramePool::Instance().Free(frame, size);
}

}  // namespace pinfall
