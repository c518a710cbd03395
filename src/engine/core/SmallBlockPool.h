#pragma once

#include <array>
#include <cstddef>
#include <mutex>

namespace pinfall {

// The free lists behind platform/core/SmallBlocks.h: blocks given back are kept by size and
// handed to the next requests of their size. Classes every 16 bytes up to 4 KB, close to the
// sizes asked for so that what is kept takes little more than the heap would give; larger
// blocks go to the heap. Under AddressSanitizer every block goes to the heap, so that the
// sanitizer sees each one.
class SmallBlockPool {
  public:
    // The one behind SmallBlocks.h; never destroyed.
    static SmallBlockPool& Instance();

    SmallBlockPool() = default;
    SmallBlockPool(const SmallBlockPool&) = delete;
    SmallBlockPool& operator=(const SmallBlockPool&) = delete;
    // Gives every kept block back to the heap.
    ~SmallBlockPool();

    void* Allocate(std::size_t size);
    // `size` is the one the block was asked with.
    void Free(void* block, std::size_t size) noexcept;
    // Tops each class's free list up to half as many blocks as are in use (within what a
    // class keeps), so that play holding more of a size than ever at once still takes none
    // from the heap: called where the scene allocates anyway (when it starts and copies).
    void KeepRoomAhead();

  private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static constexpr std::size_t kStep = 16;
    static constexpr std::size_t kClassCount = 256;  // 16 .. 4096
    // A class keeps at most this many bytes of free blocks (and at least 16 blocks); past
    // that, blocks go back to the heap. A whole scene going thus leaves its memory to the
    // heap, which hands it out again in order to the next scene loaded (blocks kept from
    // it, out of order, made the next load a fifth slower), while play's comings and goings
    // stay well inside.
    static constexpr std::size_t kKeptBytesPerClass = 16 * 1024;
    static std::size_t KeptBlocksOf(std::size_t sizeClass);

    // Scenes may be made and stepped on other threads (one scene per thread); the lock is
    // uncontended in a game.
    std::mutex mutex_;
    std::array<FreeBlock*, kClassCount> free_{};
    std::array<std::size_t, kClassCount> kept_{};   // blocks on each list
    std::array<std::size_t, kClassCount> inUse_{};  // blocks of each class handed out
};

}  // namespace pinfall
