#pragma once

#include <cstdint>
#include <ostream>

namespace pinfall::test {

// One seed of a scene's random numbers as the case of a parametrised test. It prints as
// "seed 7", so CaseName names the case seed_7, and one case runs on its own with
//   --gtest_filter='*seed_7'
struct Seed {
    std::uint64_t value = 1;

    friend void PrintTo(const Seed& seed, std::ostream* out) { *out << "seed " << seed.value; }
};

// The seeds every whole-game test runs on. Customers, throws and shelves all draw from the
// scene's numbers, so a game test that holds on only some of these waits on one run's dice
// rather than on what the game does:
//   INSTANTIATE_TEST_SUITE_P(EverySeed, AlleyCafeLoop, testing::ValuesIn(kWholeGameSeeds),
//                            CaseName());
inline constexpr Seed kWholeGameSeeds[] = {{1},  {2},  {3},  {4},  {5},  {6},  {7},
                                           {8},  {9},  {10}, {11}, {12}, {13}, {14},
                                           {15}, {16}, {17}, {18}, {19}, {20}};

}  // namespace pinfall::test
