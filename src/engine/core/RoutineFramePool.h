#pragma once

#include <array>
#include <cstddef>
#include <mutex>

namespace pinfall {

// Keeps the memory of ended routines' coroutine frames in free lists by size class and
// hands it to routines started later. A routine's frame is sized by the compiler per
// routine function, so a few classes (64 bytes doubling to 4 KB) catch them all; larger
// frames go to the heap. Under AddressSanitizer every frame goes to the heap, so that the
// sanitizer sees each one.
class RoutineFramePool {
  public:
    static RoutineFramePool& Instance();

    void* Allocate(std::size_t size);
    void Free(void* frame, std::size_t size) noexcept;
    // Tops each class's free list up to half as many frames as are in use, so that play
    // starting more routines than ever at once still takes none from the heap: called
    // where the scene allocates anyway (when it starts and copies objects).
    void KeepRoomAhead();

  private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static constexpr std::size_t kSmallest = 64;
    static constexpr std::size_t kClassCount = 7;  // 64 .. 4096

    // The class that holds `size`, or kClassCount when none does.
    static std::size_t ClassOf(std::size_t size);

    // Routines run on the game's thread, but nothing stops another thread from starting
    // its own scene's; the lock is uncontended.
    std::mutex mutex_;
    std::array<FreeBlock*, kClassCount> free_{};
    std::array<std::size_t, kClassCount> kept_{};   // frames on each free list
    std::array<std::size_t, kClassCount> inUse_{};  // frames of each class handed out
};

}  // namespace pinfall
