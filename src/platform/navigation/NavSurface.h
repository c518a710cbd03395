#pragma once

#include "platform/core/ComponentType.h"

namespace pinfall {

// Marks its object as walkable ground for the navigation mesh: a solid box in the object's
// own space whose top face is the floor agents walk on (its sides and underside are not).
//
// Scene fields:
//   "size"    Vec3, default (1, 1, 1)  the box's edge lengths in the object's space (>= 0)
//   "center"  Vec3, default (0, 0, 0)  the box's centre in the object's space
//
// The box follows the object's whole transform (position, rotation, scale) as it is when the
// surface joins the mesh: at scene start, or when its object is activated later (an area
// that opens). Deactivating or destroying the object takes the ground out again. Moving the
// object afterwards does not move the ground; reactivate it to pick up the new pose.
class NavSurface : public Component {
    PINFALL_COMPONENT(NavSurface)
  public:
    Vec3 Size() const { return _size; }
    Vec3 Center() const { return _center; }
    void SetSize(Vec3 size) { _size = size; }
    void SetCenter(Vec3 center) { _center = center; }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class NavMeshBuilder;

    Vec3 _size = Vec3::One();
    Vec3 _center;

    bool inMesh_ = false;  // part of the ground the mesh is built from
};

}  // namespace pinfall
