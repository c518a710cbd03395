#pragma once

#include "platform/physics/Collider.h"

namespace pinfall {

// A capsule along its object's y axis, the usual shape of a walking figure. The height
// includes both caps; a height below twice the radius makes it a sphere.
class CapsuleCollider : public Collider {
    PINFALL_COMPONENT(CapsuleCollider)
  public:
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float Height() const { return _height; }
    void SetHeight(float height);

    ScaledShape Scaled(Vec3 scale) const override;

  private:
    float _radius = 0.5f;  // scene field
    float _height = 2.0f;  // scene field
};

}  // namespace pinfall
