/*
 * Describes a cylinder along its local y axis by radius and full height, and scales both for the
 * object. As with the capsule, SetChecked guards the setters and rebuilds the shape on a change.
 */
#include "platform/physics/CylinderCollider.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/core/Object.h"

namespace pinfall {

const ComponentType& CylinderCollider::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<CylinderCollider>("CylinderCollider", &Collider::StaticType())
            .Field("radius", &CylinderCollider::_radius, SizeRange())
            .Field("height", &CylinderCollider::_height, SizeRange())
            .Build();
    return type;
}

void CylinderCollider::SetRadius(float radius) {
    SetChecked(_radius, radius, "radius");
}

void CylinderCollider::SetHeight(float height) {
    SetChecked(_height, height, "height");
}

Collider::ScaledShape CylinderCollider::Scaled(Vec3 scale) const {
    ScaledShape shape;
    shape.kind = ShapeKind::Cylinder;
    // Bullet gets one radius for both x and z, so uneven scales take the larger: radius 1 under
    // scale (2, 1, -3) gives 3.
    shape.radius = _radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
    shape.height = _height * std::fabs(scale.y);
    // The ends are flat, so the half height may be less than the radius: radius 2 and height 1
    // give (2, 0.5, 2).
    shape.halfExtents = {shape.radius, 0.5f * shape.height, shape.radius};
    return shape;
}

}  // namespace pinfall
