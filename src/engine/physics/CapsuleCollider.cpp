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
            .Field("radius", &CapsuleCollider::_radius, {.min = 0.0})
            .Field("height", &CapsuleCollider::_height, {.min = 0.0})
            .Build();
    return type;
}

void CapsuleCollider::SetRadius(float radius) {
    if (!(radius >= 0.0f)) {
        throw std::invalid_argument("radius of '" + GetObject().Name() +
                                    "' must be 0 or more, not " + std::to_string(radius));
    }
    if (_radius != radius) {
        _radius = radius;
        ShapeChanged();
    }
}

void CapsuleCollider::SetHeight(float height) {
    if (!(height >= 0.0f)) {
        throw std::invalid_argument("height of '" + GetObject().Name() +
                                    "' must be 0 or more, not " + std::to_string(height));
    }
    if (_height != height) {
        _height = height;
        ShapeChanged();
    }
}

Collider::ScaledShape CapsuleCollider::Scaled(Vec3 scale) const {
    ScaledShape shape;
    shape.kind = ShapeKind::Capsule;
    shape.radius = _radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
    shape.height = _height * std::fabs(scale.y);
    shape.halfExtents = {shape.radius, std::max(0.5f * shape.height, shape.radius), shape.radius};
    return shape;
}

}  // namespace pinfall
