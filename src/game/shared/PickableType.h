#pragma once

#include <array>
#include <cstdint>

#include "platform/core/ComponentType.h"

namespace pinfall {

// The kind of a carriable item.
enum class PickableType : std::int32_t {
    Ball = 0,  // a bowling ball from the ball shelf, racked by lanes
    Box = 1,   // a food box from the box shelf, taken by the cafe counter
};

// Every kind in order, for code that keeps one entry per kind.
inline constexpr std::array<PickableType, 2> kPickableTypes = {PickableType::Ball,
                                                               PickableType::Box};

template <>
struct EnumNames<PickableType> {
    static const EnumInfo& Get();
};

}  // namespace pinfall
