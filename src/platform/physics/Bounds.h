#pragma once

#include "platform/core/Math.h"

namespace pinfall {

// An axis-aligned box in world space, given by its centre and its half size on each axis.
struct Bounds {
    Vec3 center;
    Vec3 extents;

    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }
    // True when the point lies inside or on the surface.
    bool Contains(Vec3 point) const {
        Vec3 d = point - center;
        return std::fabs(d.x) <= extents.x && std::fabs(d.y) <= extents.y &&
               std::fabs(d.z) <= extents.z;
    }
};

}  // namespace pinfall
