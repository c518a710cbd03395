#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/core/SmallBlockPool.h"

namespace pinfall::test {
namespace {

// A block given back goes to the next request of its own size class only: a larger
// request never gets a smaller block, whatever was freed before it.
TEST(SmallBlockPoolTest, AFreedBlockServesOnlyRequestsOfItsOwnClass) {
    struct Case {
        std::size_t freed;
        std::size_t asked;
        bool reused;
    };
    const std::vector<Case> cases{
        {40, 48, true},      // both 33 to 48 bytes
        {48, 49, false},     // the next class up
        {64, 16, false},     // a smaller class
        {4096, 4096, true},  // the largest class
    };
    SmallBlockPool pool;
    for (const Case& c : cases) {
        void* freed = pool.Allocate(c.freed);
        std::memset(freed, 0xab, c.freed);
        pool.Free(freed, c.freed);
        void* asked = pool.Allocate(c.asked);
        std::memset(asked, 0xcd, c.asked);  // the whole block is the caller's
#if !defined(__SANITIZE_ADDRESS__)
        // (Under the sanitizer every block is the heap's, so that it sees each one.)
        EXPECT_EQ(asked == freed, c.reused) << c.freed << " then " << c.asked;
#endif
        pool.Free(asked, c.asked);
    }
}

// Spares made ahead are fresh blocks: the blocks taken after them are none of those still
// in use, and everything goes back without fault.
TEST(SmallBlockPoolTest, SparesMadeAheadAreNeverBlocksInUse) {
    SmallBlockPool pool;
    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i) {
        blocks.push_back(pool.Allocate(48));
    }
    pool.Free(blocks.back(), 48);  // one on the free list before the spares
    blocks.pop_back();
    pool.KeepRoomAhead();
    for (int i = 0; i < 6; ++i) {
        blocks.push_back(pool.Allocate(40));
        std::memset(blocks.back(), 0xcd, 40);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        for (std::size_t k = i + 1; k < blocks.size(); ++k) {
            EXPECT_NE(blocks[i], blocks[k]) << i << " and " << k;
        }
    }
    for (void* block : blocks) {
        pool.Free(block, 48);
    }
}

}  // namespace
}  // namespace pinfall::test
