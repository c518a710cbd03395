/*
 * Registers a sphere collider's radius with the component type system and turns it into a
 * world-sized shape that stays a sphere under uneven scale.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/core/Object.h"

namespace pinfall {

const ComponentType& SphereCollider::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<SphereCollider>("SphereCollider", &Collider::StaticType())
            .Field("radius", &SphereCollider::_radius, SizeRange())
            .Build();
    return type;
}

void SphereCollider::SetRadius(float radius) {
    SetChecked(_radius, radius, "radius");
}

Collider::ScaledShape SphereCollider::Scaled(Vec3 scale) const {
    // The largest axis wins and signs are dropped: radius 0.5 under scale (1, -3, 2) gives 1.5.
    float largest = std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
    ScaledShape shape;
    shape.kind = ShapeKind::Sphere;
    shape.radius = _radius * largest;
    shape.halfExtents = {shape.radius, shape.radius, shape.radius};
    return shape;
}

}  // namespace pinfall
