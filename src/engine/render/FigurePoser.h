#pragma once

#include <vector>

#include "platform/animation/FigurePose.h"
#include "platform/core/Math.h"
#include "platform/ui/MeshRenderer.h"

namespace pinfall {

// One simple part of a posed figure: a unit shape placed in the figure's own space.
struct FigurePart {
    MeshRenderer::Shape shape = MeshRenderer::Shape::Box;
    Mat4 transform;
    Color color;
    // Whether the part casts a shadow: the arms and hands, thin and close to the body, do not
    // (a busy hall's shadows then cost half as much).
    bool castsShadow = true;
};

// What a figure is doing this frame, read from its animator.
struct FigureState {
    FigurePose pose = FigurePose::Idle;  // the current state's pose
    float normalizedTime = 0.0f;         // 0 to 1 through one play of the clip
    float stride = 0.0f;                 // 0 standing to 1 full stride
    float walkPhase = 0.0f;              // radians; grows with time so each figure strides on
};

// Poses the game's figures (player, customers, helpers, barista, cashier) from body, head
// with a face, arms and legs. A figure is one unit tall with its feet at the origin, facing
// +z; the renderer scales it to the figure's visual.
class FigurePoser {
  public:
    // Appends the figure's parts for `state` in `bodyColor` to `out`.
    static void Pose(const FigureState& state, Color bodyColor, std::vector<FigurePart>& out);
    // Midway between the hands in the Carry pose, in the figure's own space.
    static Vec3 CarryPoint();
};

}  // namespace pinfall
