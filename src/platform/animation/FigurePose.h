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

// One key of a throw's swing: at `time` (0 to 1 through the clip) the throwing (right) arm is
// raised `arm` degrees forward of the upper body (negative: behind it) and `out` degrees away
// from its side, the upper body leans `lean` degrees forward and the legs are `lunge` (0 to 1)
// into the bowler's long last step. Between keys the values ease from one to the next.
struct SwingKey {
    float time = 0.0f;
    float arm = 0.0f;
    float out = 0.0f;
    float lean = 0.0f;
    float lunge = 0.0f;
};

// What a figure is doing at one moment, as its animator has it: what the renderer draws and
// the animation system places the figure's hand point by.
struct FigureState {
    FigurePose pose = FigurePose::Idle;  // the current state's pose
    float normalizedTime = 0.0f;         // 0 to 1 through one play of the clip
    float stride = 0.0f;                 // 0 standing to 1 full stride
    float walkPhase = 0.0f;              // radians; grows with time so each figure strides on
    // The current state's swing keys (a Throw state's), sorted by time; empty otherwise.
    std::span<const SwingKey> swing;
};

// The pose of that exact name ("Idle", "SoClose", ...), or nothing.
std::optional<FigurePose> FigurePoseFromName(std::string_view name);
// The name a controller file uses for `pose`.
std::string_view FigurePoseName(FigurePose pose);
// Every pose name in declaration order, for messages and documentation.
std::span<const std::string_view> FigurePoseNames();

}  // namespace pinfall
