/*
 * Fills a RoutineHandleList in two parts with a Reserve between them, then checks that the twelve
 * handles are all found and that one can be taken out again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/core/RoutineHandleList.h"

namespace pinfall::test {
namespace {

// Making room, before or after the list leaves its inside room, keeps every handle listed
// and removable.
TEST(RoutineHandleListTest, ReservingKeepsTheHandlesAlreadyListed) {
    // Starting from 0 reserves on an empty list; starting from 6, Reserve(12) has to carry over
    // slots 0 to 5 before the second loop adds 6 to 11.
    for (std::uint32_t before : {0u, 3u, 4u, 6u}) {
        RoutineHandleList list;
        std::vector<RoutineHandle> added;
        for (std::uint32_t i = 0; i < before; ++i) {
            added.push_back({i, 1});
            list.Add(added.back());
        }
        list.Reserve(12);
        for (std::uint32_t i = before; i < 12; ++i) {
            added.push_back({i, 1});
            list.Add(added.back());
        }
        ASSERT_EQ(list.Count(), 12u) << before << " before";
        for (const RoutineHandle& handle : added) {
            EXPECT_TRUE(list.Contains(handle)) << handle.slot << ", " << before << " before";
        }
        list.Remove(added[1]);
        EXPECT_FALSE(list.Contains(added[1]));
        EXPECT_EQ(list.Count(), 11u);
    }
}

}  // namespace
}  // namespace pinfall::test
