#pragma once

#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/MeshRenderer.h"

namespace pinfall {

// One simple part of a posed figure: a unit shape placed in the figure's own space.
struct FigurePart {
    MeshRenderer::Shape shape = MeshRenderer::Shape::Box;
    Mat4 transform;
    Color color;
};

// What a figure is doing this frame, read from its animator.
struct FigureState {
    std::string_view pose;        // the animator's pose name ("Idle", "Play", "Strike", …)
    float normalizedTime = 0.0f;  // 0 to 1 through one play of the clip
    float move = 0.0f;            // the "Move" parameter
    bool withBall = false;        // the "WithBall" parameter
    float walkPhase = 0.0f;       // radians; grows with time so each figure strides on
};

// Poses the game's figures (player, customers, helpers, barista, cashier) from body, head,
// arms and legs. A figure is one unit tall with its feet at the origin, facing +z; the
// renderer scales it to the figure's visual.
class FigurePoser {
  public:
    // The poses the figures are drawn in.
    enum class PoseKind {
        Idle,
        Carry,
        TakeBall,
        Throw,
        Bad,
        SoClose,
        Strike,
        Equip,
        Get,
        Cash,
        Sit
    };

    // The pose for an animator's pose name (case and spaces do not matter).
    static PoseKind Classify(std::string_view poseName);
    // Appends the figure's parts for `state` in `bodyColor` to `out`.
    static void Pose(const FigureState& state, Color bodyColor, std::vector<FigurePart>& out);
    // Where the figure's hands meet when carrying, in its own space.
    static Vec3 CarryPoint();
};

}  // namespace pinfall
