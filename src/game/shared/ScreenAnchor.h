#pragma once

#include <optional>

#include "platform/core/Math.h"

namespace pinfall {

class Camera;
class Transform;

// Where a screen-canvas element that marks something in the world goes (an indicator, a
// price icon, a cash icon, a floating text): the main camera's projection, in screen pixels,
// of a world point moved by a fixed offset (usually a height straight up). The owner places
// its element again in every late frame, so the element follows the camera.
class ScreenAnchor {
  public:
    explicit ScreenAnchor(Vec3 offset = {}) : offset_(offset) {}
    // An anchor `height` units straight above the followed point.
    static ScreenAnchor Above(float height) { return ScreenAnchor({0.0f, height, 0.0f}); }

    // The screen point (x, y in pixels, z = 0) for `world`, or none without a camera.
    std::optional<Vec3> ScreenPoint(const Camera* camera, Vec3 world) const;
    // Puts `element` at the screen point for `world`; leaves it where it is without a camera.
    void Place(Transform& element, const Camera* camera, Vec3 world) const;

  private:
    Vec3 offset_;
};

}  // namespace pinfall
