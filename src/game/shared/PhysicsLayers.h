#pragma once

#include <cstdint>

namespace pinfall {

// The physics layers the level puts the game's colliders on, and the masks that select them
// in an overlap query: the one place that knows their numbers.
namespace layers {

// The carriers' colliders (the player and the helpers): the lanes' rack and reset boxes, the
// cafe counter and the unlock zones look for these.
inline constexpr int kCarriers = 3;
// The item sources' colliders, which carriers look for; the pit that ends a thrown ball's
// run lies on it too.
inline constexpr int kSources = 6;

inline constexpr std::uint32_t kCarrierMask = std::uint32_t{1} << kCarriers;
inline constexpr std::uint32_t kSourceMask = std::uint32_t{1} << kSources;

}  // namespace layers

}  // namespace pinfall
