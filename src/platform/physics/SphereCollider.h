#pragma once

#include "platform/physics/Collider.h"

namespace pinfall {

// A sphere, such as a bowling ball. Its radius grows with the largest axis of its object's
// scale.
class SphereCollider : public Collider {
    PINFALL_COMPONENT(SphereCollider)
  public:
    float Radius() const { return _radius; }
    void SetRadius(float radius);

    ScaledShape Scaled(Vec3 scale) const override;

  private:
    float _radius = 0.5f;  // scene field
};

}  // namespace pinfall
