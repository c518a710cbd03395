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

// Poses the game's figures (player, customers, helpers, barista, cashier) from body, head
// with a face, arms and legs. A figure is one unit tall with its feet at the origin, facing
// +z; the renderer scales it to the figure's visual. The joints come from FigureRig.
class FigurePoser {
  public:
    // Appends the figure's parts for `state` in `bodyColor` to `out`.
    static void Pose(const FigureState& state, Color bodyColor, std::vector<FigurePart>& out);
};

}  // namespace pinfall
