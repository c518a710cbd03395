#pragma once

#include <cstdint>

#include "platform/core/ComponentType.h"

namespace pinfall {

// Marks its object as something agents walk around: a box in the object's own space that is
// carved out of the navigation mesh, widened by the mesh's agent radius so that figures keep
// their bodies clear of it.
//
// Scene fields:
//   "size"    Vec3, default (1, 1, 1)  the box's edge lengths in the object's space (>= 0)
//   "center"  Vec3, default (0, 0, 0)  the box's centre in the object's space
//
// The hole opens when the object is deactivated or destroyed and closes again when it is
// activated; it follows the object when the object moves. Only the object's yaw turns the
// hole; a box tilted about another axis carves its world-aligned bounds instead. Ground
// whose standing room (the mesh's agent height) reaches into the box is blocked.
class NavObstacle : public Component {
    PINFALL_COMPONENT(NavObstacle)
  public:
    Vec3 Size() const { return _size; }
    Vec3 Center() const { return _center; }
    void SetSize(Vec3 size) { _size = size; }
    void SetCenter(Vec3 center) { _center = center; }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class ObstacleCarver;

    Vec3 _size = Vec3::One();
    Vec3 _center;

    std::uint32_t recordId_ = 0;  // the navigation world's record of the carved hole; 0: none
};

}  // namespace pinfall
