/*
 * Serves small blocks from free lists kept per size class and leaves the rest to the heap.
 * Allocate and Free each work out the class from the size alone, so a block must come back with a
 * size of the same class as it was asked with. The operator new and delete pairs of Component,
 * Routine's promise and Lifeline lead through two free functions to one shared pool. Lists and
 * counters change together under one mutex.
 */
#include "engine/core/SmallBlockPool.h"

#include <algorithm>
#include <new>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SmallBlocks.h"

namespace pinfall {

SmallBlockPool& SmallBlockPool::Instance() {
    // Never destroyed: objects in static storage may give their blocks back late.
    static SmallBlockPool* pool = new SmallBlockPool();
    return *pool;
}

std::size_t SmallBlockPool::KeptBlocksOf(std::size_t sizeClass) {
    // Class 0 (16 bytes) keeps 16384 / 16 = 1024 blocks and class 15 (256 bytes) keeps 64. Past
    // class 63 (1024 bytes) the quotient falls below 16 and the floor takes over.
    return std::max<std::size_t>(kKeptBytesPerClass / ((sizeClass + 1) * kStep), 16);
}

SmallBlockPool::~SmallBlockPool() {
    for (FreeBlock* block : free_) {
        while (block != nullptr) {
            // The link lives inside the block, so it has to be read before the block is deleted.
            FreeBlock* next = block->next;
            ::operator delete(block);
            block = next;
        }
    }
}

void* SmallBlockPool::Allocate(std::size_t size) {
#if !defined(__SANITIZE_ADDRESS__)
    // Rounds up to a class: 1 to 16 bytes give 0, 17 gives 1, 4096 gives 255. Size 0 is handled
    // apart because size - 1 would wrap around.
    const std::size_t sizeClass = size == 0 ? 0 : (size - 1) / kStep;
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
        // Takes the full class size, not the size asked for, so that the block can later serve any
        // request of its class.
        return ::operator new((sizeClass + 1) * kStep);
    }
#endif
    return ::operator new(size);
}

void SmallBlockPool::Free(void* block, [[maybe_unused]] std::size_t size) noexcept {
    if (block == nullptr) {
        return;
    }
#if !defined(__SANITIZE_ADDRESS__)
    const std::size_t sizeClass = size == 0 ? 0 : (size - 1) / kStep;
    if (sizeClass < kClassCount) {
        auto* freed = static_cast<FreeBlock*>(block);
        std::lock_guard<std::mutex> lock(mutex_);
        --inUse_[sizeClass];
        if (kept_[sizeClass] < KeptBlocksOf(sizeClass)) {
            // The link overwrites the first bytes of the block, whose contents are dead by now.
            freed->next = free_[sizeClass];
            free_[sizeClass] = freed;
            ++kept_[sizeClass];
            return;
        }
    }
#endif
    ::operator delete(block);
}

void SmallBlockPool::KeepRoomAhead() {
#if !defined(__SANITIZE_ADDRESS__)
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t sizeClass = 0; sizeClass < kClassCount; ++sizeClass) {
        // With 100 blocks of class 0 in use this tops the list up to 50; with 100 of class 255 the
        // limit of 16 applies.
        const std::size_t wanted = std::min(inUse_[sizeClass] / 2, KeptBlocksOf(sizeClass));
        while (kept_[sizeClass] < wanted) {
            auto* block = static_cast<FreeBlock*>(::operator new((sizeClass + 1) * kStep));
            block->next = free_[sizeClass];
            free_[sizeClass] = block;
            ++kept_[sizeClass];
        }
    }
#endif
}

void* AllocateSmallBlock(std::size_t size) {
    return SmallBlockPool::Instance().Allocate(size);
}

void FreeSmallBlock(void* block, std::size_t size) noexcept {
    SmallBlockPool::Instance().Free(block, size);
}

void* Component::operator new(std::size_t size) {
    return AllocateSmallBlock(size);
}

void Component::operator delete(void* block, std::size_t size) noexcept {
    FreeSmallBlock(block, size);
}

void* Routine::promise_type::operator new(std::size_t size) {
    return AllocateSmallBlock(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    FreeSmallBlock(frame, size);
}

void* Lifeline::operator new(std::size_t size) {
    return AllocateSmallBlock(size);
}

void Lifeline::operator delete(void* block, std::size_t size) noexcept {
    FreeSmallBlock(block, size);
}

}  // namespace pinfall
