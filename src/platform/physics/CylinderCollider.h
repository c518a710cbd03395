#pragma once

#include "platform/physics/Collider.h"

namespace pinfall {

// A cylinder along its object's y axis with flat ends, such as a bowling pin: it stands on
// its base and topples when struck. It starts with a rolling friction of 0.02 so that a
// fallen pin comes to rest (and falls asleep) within a second or two instead of rolling on.
class CylinderCollider : public Collider {
    PINFALL_COMPONENT(CylinderCollider)
  public:
    CylinderCollider() : Collider(kDefaultRollingFriction) {}
    static constexpr float kDefaultRollingFriction = 0.02f;

    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float Height() const { return _height; }
    void SetHeight(float height);

    ScaledShape Scaled(Vec3 scale) const override;

  private:
    float _radius = 0.5f;  // scene field
    float _height = 1.0f;  // scene field
};

}  // namespace pinfall
