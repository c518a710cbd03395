#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace pinfall {

// The poses the renderer can draw a figure in. Each state of an animation controller names
// one (its "pose" key), so the look of a state is data, checked when the controller loads.
enum class FigurePose {
    Idle,
    Walk,
    Carry,
    TakeBall,
    Throw,
    Bad,
    SoClose,
    Strike,
    PickUp,
    HandOver,
    CashGesture,
    Sit,
    Eat,
    StandUp,
};

// The pose of that exact name ("Idle", "SoClose", ...), or nothing.
std::optional<FigurePose> FigurePoseFromName(std::string_view name);
// The name a controller file uses for `pose`.
std::string_view FigurePoseName(FigurePose pose);
// Every pose name in declaration order, for messages and documentation.
std::span<const std::string_view> FigurePoseNames();

}  // namespace pinfall
