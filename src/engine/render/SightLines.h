#pragma once

#include <array>

#include "platform/core/Math.h"

namespace pinfall {

class Camera;
class Scene;

// The lines of sight from the main camera to its subject's feet, chest and head, for one
// frame. The renderer draws a wall marked `cutaway` see-through when one of them crosses
// it, and tests use the same lines to prove that nothing opaque hides the player's figure.
class SightLines {
  public:
    // The fractions of the subject's height that the lines aim at: feet, chest, head.
    static constexpr std::array<float, 3> kHeightFractions = {0.15f, 0.7f, 0.95f};
    // The subject's height when it has no visual to measure.
    static constexpr float kDefaultHeight = 1.8f;

    // Aims the lines from `camera` at its subject; with no subject there are none.
    void Aim(const Camera& camera);
    bool Aimed() const { return aimed_; }
    Vec3 Eye() const { return eye_; }
    // The point of the subject that line `index` ends at.
    Vec3 Target(std::size_t index) const { return targets_[index]; }

    // Whether any line crosses the box that the unit cube becomes under `model`.
    bool Crosses(const Mat4& model) const;

    // Whether the segment from `from` to `to` passes through the box that the unit cube
    // (-0.5 to 0.5 on each axis) becomes under `model`.
    static bool SegmentCrossesBox(Vec3 from, Vec3 to, const Mat4& model);

  private:
    bool aimed_ = false;
    Vec3 eye_;
    std::array<Vec3, kHeightFractions.size()> targets_{};
};

}  // namespace pinfall
