#include "engine/physics/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

namespace pinfall {

namespace {

// In front of each block: which free list it goes back to, and a mark that it is ours.
struct alignas(16) BlockHeader {
    std::uint64_t mark;
    std::uint32_t sizeClass;
};
constexpr std::uint64_t kMark = 0x5049'4e46'414c'4c21ull;  // only a block of ours has it
constexpr std::uint32_t kLarge = UINT32_MAX;               // beyond the classes: the heap's

// Classes of 32 bytes doubling to 16 KB; Bullet's larger blocks (pools, big arrays) are
// made once and go to the heap.
constexpr std::size_t kSmallest = 32;
constexpr std::uint32_t kClassCount = 10;
// A class with no free block takes a slab of this many bytes from the heap and cuts it into
// blocks: a strike that makes more contact pairs than any before takes one allocation, or
// none, instead of one per block.
constexpr std::size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

class Pool {
  public:
    void* Allocate(std::size_t size) {
        const std::size_t total = size + sizeof(BlockHeader);
        std::uint32_t sizeClass = 0;
        std::size_t classSize = kSmallest;
        while (classSize < total && sizeClass < kClassCount) {
            classSize *= 2;
            ++sizeClass;
        }
        void* raw = nullptr;
        if (sizeClass == kClassCount) {
            sizeClass = kLarge;
            raw = std::malloc(total);
        } else {
            std::lock_guard<std::mutex> lock(mutex_);
            if (free_[sizeClass] == nullptr) {
                AddSlab(sizeClass, classSize);
            }
            if (FreeBlock* block = free_[sizeClass]) {
                free_[sizeClass] = block->next;
                raw = block;
            }
        }
        if (raw == nullptr) {
            return nullptr;  // as Bullet's own allocator would
        }
        auto* header = new (raw) BlockHeader{kMark, sizeClass};
        return header + 1;
    }

    void Free(void* p) {
        if (p == nullptr) {
            return;
        }
        auto* header = static_cast<BlockHeader*>(p) - 1;
        if (header->mark != kMark) {
            std::free(p);  // made by Bullet's default allocator before ours took over
            return;
        }
        const std::uint32_t sizeClass = header->sizeClass;
        header->mark = 0;
        if (sizeClass == kLarge) {
            std::free(header);
            return;
        }
        auto* block = reinterpret_cast<FreeBlock*>(header);
        std::lock_guard<std::mutex> lock(mutex_);
        block->next = free_[sizeClass];
        free_[sizeClass] = block;
    }

  private:
    // Puts the blocks of a new slab on the class's free list; none when the heap is out.
    void AddSlab(std::uint32_t sizeClass, std::size_t classSize) {
        const std::size_t blocks = kSlabBytes / classSize;
        auto* slab = static_cast<unsigned char*>(std::malloc(blocks * classSize));
        if (slab == nullptr) {
            return;
        }
        for (std::size_t i = blocks; i-- > 0;) {
            auto* block = reinterpret_cast<FreeBlock*>(slab + i * classSize);
            block->next = free_[sizeClass];
            free_[sizeClass] = block;
        }
    }

    // Worlds may step on several threads; the lock is uncontended in a single-world run.
    std::mutex mutex_;
    std::array<FreeBlock*, kClassCount> free_{};
};

// Never destroyed: Bullet objects in static storage may give their blocks back late.
Pool& ThePool() {
    static Pool* pool = new Pool();
    return *pool;
}

// Unused under AddressSanitizer, where Bullet keeps its own allocator.
[[maybe_unused]] void* AllocateForBullet(std::size_t size) {
    return ThePool().Allocate(size);
}

[[maybe_unused]] void FreeForBullet(void* p) {
    ThePool().Free(p);
}

}  // namespace

void InstallBulletMemory() {
#if !defined(__SANITIZE_ADDRESS__)
    static std::once_flag once;
    std::call_once(once, [] {
        ThePool();
        btAlignedAllocSetCustom(&AllocateForBullet, &FreeForBullet);
    });
#endif
}

}  // namespace pinfall
