#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <DetourTileCacheBuilder.h>

namespace pinfall {

// Scratch memory for rebuilding one tile: a single buffer handed out front to back and
// reset before every tile, so tile rebuilds on the frame path do not go to the heap. A tile
// that needs more spills into heap blocks once, and the buffer grows to fit at the next reset.
class TileCacheAllocator : public dtTileCacheAlloc {
  public:
    explicit TileCacheAllocator(std::size_t capacity = 512 * 1024);
    ~TileCacheAllocator() override;

    void reset() override;
    void* alloc(std::size_t size) override;
    void free(void* ptr) override;

  private:
    void ReleaseSpills();

    std::unique_ptr<std::byte[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t top_ = 0;
    std::size_t wanted_ = 0;  // bytes asked for since the last reset
    std::vector<void*> spills_;
};

}  // namespace pinfall
