/*
 * Describes a box by its full edge lengths and turns them, with the object's scale, into the half
 * sizes the physics builds its shape from. A changed size goes through ShapeChanged, which
 * rebuilds a collider that is in a world.
 */
#include "platform/physics/BoxCollider.h"

#include <cmath>

namespace pinfall {

const ComponentType& BoxCollider::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<BoxCollider>("BoxCollider", &Collider::StaticType())
            .Field("size", &BoxCollider::_size, SizeRange())
            .Validate([](const BoxCollider& c, std::vector<std::string>& problems) {
                Vec3 s = c._size;
                // The negated test also reports NaN, which fails every comparison.
                if (!(s.x >= 0.0f && s.y >= 0.0f && s.z >= 0.0f)) {
                    problems.push_back("BoxCollider size must not be negative");
                }
            })
            .Build();
    return type;
}

void BoxCollider::SetSize(Vec3 size) {
    if (_size != size) {
        _size = size;
        ShapeChanged();
    }
}

Collider::ScaledShape BoxCollider::Scaled(Vec3 scale) const {
    ScaledShape shape;
    shape.kind = ShapeKind::Box;
    // A size of 2 under a scale of -3 gives a half size of 3, as mirroring must not make an extent
    // negative.
    shape.halfExtents = {std::fabs(_size.x * scale.x) * 0.5f, std::fabs(_size.y * scale.y) * 0.5f,
                         std::fabs(_size.z * scale.z) * 0.5f};
    return shape;
}

}  // namespace pinfall
