#pragma once

#include <vector>

#include "engine/render/SightLines.h"
#include "platform/core/Math.h"

namespace pinfall {

class Camera;
class Object;
class Scene;

// What the main camera shows at a pixel, found on the CPU by a ray through it against the
// boxes of the shapes the renderer draws opaque (a cut-away wall in front of the camera's
// subject is see-through, so the ray passes it). Rounder shapes count as their boxes: close
// enough to measure how much of the screen a kind of thing fills.
class ScreenRays {
  public:
    // Takes the frame's opaque shapes and the camera, for a screen of `width` x `height`.
    void Aim(const Scene& scene, const Camera& camera, int width, int height);
    // The object whose shape is nearest along the ray through `pixel` (origin bottom-left),
    // or null where only the background shows.
    const Object* FirstDrawnAt(Vec2 pixel) const;

  private:
    // One opaque shape: its object and the map from world space into its unit box.
    struct Shape {
        const Object* object;
        Mat4 worldToBox;
    };
    std::vector<Shape> shapes_;
    Vec3 eye_;
    Vec3 forward_;
    Vec3 right_;
    Vec3 up_;
    float halfHeight_ = 1.0f;  // tan of half the vertical field of view
    float halfWidth_ = 1.0f;
    int width_ = 1;
    int height_ = 1;
};

}  // namespace pinfall
