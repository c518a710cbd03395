/*
 * Describes a capsule along its local y axis by its radius and its full height, caps included. The
 * setters go through SetChecked, which throws on a value out of range and rebuilds the shape only
 * on a change.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/core/Object.h"

namespace pinfall {

const ComponentType& CapsuleCollider::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<CapsuleCollider>("CapsuleCollider", &Collider::StaticType())
            .Field("radius", &CapsuleCollider::_radius, SizeRange())
            .Field("height", &CapsuleCollider::_height, SizeRange())
            .Build();
    return type;
}

void CapsuleCollider::SetRadius(float radius) {
    SetChecked(_radius, radius, "radius");
}

void CapsuleCollider::SetHeight(float height) {
    SetChecked(_height, height, "height");
}

Collider::ScaledShape CapsuleCollider::Scaled(Vec3 scale) const {
    ScaledShape shape;
    shape.kind = ShapeKind::Capsule;
    // The cross-section has to stay round, so the larger of the x and z scales wins: radius 0.5
    // under scale (2, 1, 3) gives 1.5.
    shape.radius = _radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
    shape.height = _height * std::fabs(scale.y);
    // A capsule is never shorter than its two caps: height 1 with radius 0.8 still reaches 0.8
    // from the centre.
    shape.halfExtents = {shape.radius, std::max(0.5f * shape.height, shape.radius), shape.radius};
    return shape;
}

}  // namespace pinfall
