/*
 * Keeps a collider's settings and its place in the physics world in step. Enabling finds the
 * scene's PhysicsWorld and adds the collider, which gives it a proxy; disabling or destruction
 * takes it out again. Setters store the new value and call ShapeChanged, which has the world
 * remove and add the collider anew, so a new friction reaches Bullet the same way as a new size.
 * Each shape supplies Scaled, from which the world makes the Bullet shape and WorldBounds works
 * out its box.
 */
#include "platform/physics/Collider.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "engine/physics/BodyProxy.h"
#include "engine/physics/ColliderProxy.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"

namespace pinfall {

const ComponentType& Collider::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<Collider>("Collider")
            .Field("isTrigger", &Collider::_isTrigger)
            .Field("center", &Collider::_center, PositionRange())
            .Field("friction", &Collider::_friction, InRange(0.0, 100.0))
            .Field("restitution", &Collider::_restitution, FractionRange())
            .Field("rollingFriction", &Collider::_rollingFriction, InRange(0.0, 100.0))
            .Build();
    return type;
}

Collider::~Collider() {
    // The proxy holds a plain pointer to this collider, so it must go first. A world destroyed
    // earlier has cleared both pointers of the colliders it still held.
    if (world_ != nullptr && proxy_ != nullptr) {
        world_->RemoveCollider(*this);
    }
}

void Collider::OnEnable() {
    world_ = &GetScene().Service<PhysicsWorld>();
    world_->AddCollider(*this);
}

void Collider::OnDisable() {
    if (world_ != nullptr) {
        world_->RemoveCollider(*this);
    }
}

void Collider::ShapeChanged() {
    // world_ stays set after OnDisable, so proxy_ tells whether the collider is in the world.
    // Without a proxy the new value is picked up at the next OnEnable.
    if (world_ != nullptr && proxy_ != nullptr) {
        world_->RebuildCollider(*this);
    }
}

void Collider::SetIsTrigger(bool trigger) {
    if (_isTrigger != trigger) {
        _isTrigger = trigger;
        ShapeChanged();
    }
}

void Collider::SetCenter(Vec3 center) {
    if (_center != center) {
        _center = center;
        ShapeChanged();
    }
}

void Collider::SetChecked(float& field, float value, const char* what, float min, float max) {
    // Written as a negated range test so that NaN is rejected too, before the field is touched.
    if (!(value >= min && value <= max)) {
        char range[96];
        if (std::isinf(max)) {
            std::snprintf(range, sizeof range, "must be %g or more, not %g", min, value);
        } else {
            std::snprintf(range, sizeof range, "must lie in %g to %g, not %g", min, max, value);
        }
        throw std::invalid_argument(std::string(what) + " of '" + GetObject().Name() + "' " +
                                    range);
    }
    // A rebuild wakes the dynamic body the collider is part of, so setting the same value again
    // must not cause one.
    if (field != value) {
        field = value;
        ShapeChanged();
    }
}

void Collider::SetFriction(float friction) {
    SetChecked(_friction, friction, "friction");
}

void Collider::SetRestitution(float restitution) {
    SetChecked(_restitution, restitution, "restitution", 0.0f, 1.0f);
}

void Collider::SetRollingFriction(float rollingFriction) {
    SetChecked(_rollingFriction, rollingFriction, "rolling friction");
}

int Collider::Layer() const {
    return GetObject().Layer();
}

const std::string& Collider::Tag() const {
    return GetObject().Tag();
}

bool Collider::CompareTag(std::string_view tag) const {
    return GetObject().CompareTag(tag);
}

Vec3 Collider::WorldCenter() const {
    return GetTransform().TransformPoint(_center);
}

Bounds Collider::WorldBounds() const {
    const Transform& t = GetTransform();
    ScaledShape shape = Scaled(t.LossyScale());
    Bounds bounds{WorldCenter(), {}};
    if (shape.kind == ShapeKind::Sphere) {
        // A sphere's box is the same however it is turned, so the rotation is skipped.
        bounds.extents = {shape.radius, shape.radius, shape.radius};
        return bounds;
    }
    // The box around the rotated shape: each world axis takes the shape's half sizes
    // projected onto it.
    Quat r = t.Rotation();
    // Half sizes (2, 1, 1) turned 90 degrees about y put ax along z with length 2 and az along x
    // with length 1, so the extents become (1, 1, 2).
    Vec3 ax = r * Vec3{shape.halfExtents.x, 0, 0};
    Vec3 ay = r * Vec3{0, shape.halfExtents.y, 0};
    Vec3 az = r * Vec3{0, 0, shape.halfExtents.z};
    bounds.extents = {std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x),
                      std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                      std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
    return bounds;
}

Rigidbody* Collider::AttachedRigidbody() const {
    // Null for a trigger even when its object has a Rigidbody, since triggers are kept apart from
    // the body's shape.
    return proxy_ != nullptr && proxy_->body != nullptr ? proxy_->body->rigidbody : nullptr;
}

}  // namespace pinfall
