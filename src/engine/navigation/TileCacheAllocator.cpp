/*
 * Hands out memory by moving an offset through one buffer, while a running total of aligned
 * requests tells the next reset whether the buffer must grow. Blocks stay valid only until that
 * reset or the allocator's destruction.
 */
#include "engine/navigation/TileCacheAllocator.h"

#include <cstdlib>

namespace pinfall {

namespace {
constexpr std::size_t kAlignment = 16;
std::size_t AlignUp(std::size_t size) {
    // Rounds up to a multiple of 16: 20 + 15 is 35, and clearing the low four bits gives 32.
    return (size + kAlignment - 1) & ~(kAlignment - 1);
}
}  // namespace

TileCacheAllocator::TileCacheAllocator(std::size_t capacity)
    : buffer_(new std::byte[AlignUp(capacity)]), capacity_(AlignUp(capacity)) {}

TileCacheAllocator::~TileCacheAllocator() {
    ReleaseSpills();
}

void TileCacheAllocator::ReleaseSpills() {
    for (void* block : spills_) {
        std::free(block);
    }
    spills_.clear();
}

void TileCacheAllocator::reset() {
    ReleaseSpills();
    if (wanted_ > capacity_) {
        // Half as much again as was asked for: 640,000 bytes wanted make a buffer of 960,000.
        capacity_ = AlignUp(wanted_ + wanted_ / 2);
        buffer_.reset(new std::byte[capacity_]);
    }
    top_ = 0;
    wanted_ = 0;
}

void* TileCacheAllocator::alloc(std::size_t size) {
    const std::size_t aligned = AlignUp(size);
    // Spilled requests count too, so the total can pass the capacity and make the next reset grow
    // the buffer.
    wanted_ += aligned;
    if (top_ + aligned <= capacity_) {
        void* out = buffer_.get() + top_;
        top_ += aligned;
        return out;
    }
    void* block = std::malloc(aligned);
    if (block != nullptr) {
        spills_.push_back(block);
    }
    return block;
}

void TileCacheAllocator::free(void* /*ptr*/) {
    // Everything goes at once at the next reset.
}

}  // namespace pinfall
