#pragma once

#include "platform/physics/Collider.h"

namespace pinfall {

// A box along its object's axes: walls, floors, shelves, and the box volumes (triggers)
// where items are dropped, pins are reset or money is paid.
class BoxCollider : public Collider {
    PINFALL_COMPONENT(BoxCollider)
  public:
    // Full size on each axis in the object's local space, before its scale.
    Vec3 Size() const { return _size; }
    void SetSize(Vec3 size);

    ScaledShape Scaled(Vec3 scale) const override;

  private:
    Vec3 _size = Vec3::One();  // scene field
};

}  // namespace pinfall
