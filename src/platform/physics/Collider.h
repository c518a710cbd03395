#pragma once

#include <cmath>

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"
#include "platform/physics/Bounds.h"

namespace pinfall {

class PhysicsWorld;
class Rigidbody;
struct ColliderProxy;

// Base of the shapes that take part in physics and answer overlap queries. A collider is in
// the world while it is enabled and its object is active; its layer and tag are its
// object's. Without a Rigidbody on the same object it is fixed in place but follows its
// object when game code moves it (a walking carrier pushes what it bumps into). With one,
// it is part of that body. A trigger only answers queries and never pushes anything.
//
// Colliders on objects below a body's object are not part of that body: they stay fixed
// colliders that follow their own object. Give each body its colliders on its own object.
class Collider : public Component {
    PINFALL_COMPONENT(Collider)
  public:
    // The kinds of shape, each along its object's own axes (capsules and cylinders along y).
    enum class ShapeKind { Box, Sphere, Capsule, Cylinder };

    // A shape's dimensions in world units once its object's scale has been applied.
    struct ScaledShape {
        ShapeKind kind = ShapeKind::Box;
        Vec3 halfExtents;     // of the box around the shape, in the object's axes
        float radius = 0.0f;  // spheres, capsules and cylinders
        float height = 0.0f;  // capsules (caps included) and cylinders
    };

    ~Collider() override;

    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool trigger);
    // The shape's centre in the object's local space.
    Vec3 Center() const { return _center; }
    void SetCenter(Vec3 center);
    // Surface values; Bullet multiplies those of the two touching colliders. A body made of
    // several colliders takes them from its first.
    float Friction() const { return _friction; }
    void SetFriction(float friction);
    float Restitution() const { return _restitution; }
    void SetRestitution(float restitution);
    // Resistance to rolling: a fallen pin with some comes to rest instead of rolling on,
    // and a ball without any rolls the length of the lane. 0 by default, except cylinders.
    float RollingFriction() const { return _rollingFriction; }
    void SetRollingFriction(float rollingFriction);

    // The physics layer of the object, 0 to 31.
    int Layer() const;
    const std::string& Tag() const;
    bool CompareTag(std::string_view tag) const;

    // The axis-aligned world box around the shape as its object stands now.
    Bounds WorldBounds() const;
    // The shape's centre in world space.
    Vec3 WorldCenter() const;
    // The body this collider is part of, or null for a fixed collider or a trigger.
    Rigidbody* AttachedRigidbody() const;
    // True while the collider takes part in the world (enabled, object active).
    bool IsInWorld() const { return proxy_ != nullptr; }

    // The shape scaled by `scale` (the object's lossy scale).
    virtual ScaledShape Scaled(Vec3 scale) const = 0;

  protected:
    // Shapes that roll badly (cylinders) start with some rolling friction.
    explicit Collider(float rollingFriction = 0.0f) : _rollingFriction(rollingFriction) {}
    void OnEnable() override;
    void OnDisable() override;
    // Subclasses call this when a dimension changes, so the world rebuilds the shape.
    void ShapeChanged();
    // Sets one size or surface value after checking it lies in [min, max] (NaN never
    // does), naming the object and `what` when it does not; rebuilds the shape if it changed.
    void SetChecked(float& field, float value, const char* what, float min = 0.0f,
                    float max = INFINITY);

  private:
    friend class PhysicsWorld;

    bool _isTrigger = false;        // scene field
    Vec3 _center;                   // scene field
    float _friction = 0.5f;         // scene field
    float _restitution = 0.2f;      // scene field
    float _rollingFriction = 0.0f;  // scene field

    PhysicsWorld* world_ = nullptr;
    ColliderProxy* proxy_ = nullptr;
};

}  // namespace pinfall
