#pragma once

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"

namespace pinfall {

class PhysicsWorld;
struct BodyProxy;

// Makes its object a moving body: gravity, collisions and pushes move it, and its object's
// transform follows the body after every physics stage. Its shape is the colliders on its
// own object (triggers excepted); a body without one falls but touches nothing. It may be
// added at run time to an object that already has its collider (a thrown ball).
//
// A kinematic body is moved only by game code (through its transform) and pushes dynamic
// bodies without being pushed. Moving a body's transform teleports it; its velocity stays.
// A body at rest falls asleep after a while and costs almost nothing until something
// touches it, moves it or changes its velocity.
class Rigidbody : public Component {
    PINFALL_COMPONENT(Rigidbody)
  public:
    ~Rigidbody() override;

    // Linear velocity in units per second; a kinematic body reports what was last set.
    Vec3 Velocity() const;
    void SetVelocity(Vec3 velocity);
    // Angular velocity in radians per second about the world axes.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 velocity);
    // Adds `change` to the velocity at once, whatever the mass (a throw). No effect on a
    // kinematic body.
    void AddVelocityChange(Vec3 change);

    // Mass in the game's mass units; must be above 0.
    float Mass() const { return _mass; }
    void SetMass(float mass);
    bool IsKinematic() const { return _isKinematic; }
    // Making a body kinematic stops it where it is; clearing the flag lets it fall again,
    // starting from the velocity last set.
    void SetKinematic(bool kinematic);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool useGravity);
    // Fraction of the linear and angular velocity lost per second (0 to 1).
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);

    // True while the body is in the world and asleep.
    bool IsSleeping() const;
    // Wakes the body so the next physics stage simulates it.
    void WakeUp();
    // Says the body was just set down at rest where it stands (a pin stood up on its spot):
    // it falls asleep as soon as it is still, without the world's usual wait. One that moves
    // first, or is made kinematic, keeps the usual wait.
    void SetDownAtRest();
    // True while the body is in the world (enabled, object active).
    bool IsInWorld() const { return proxy_ != nullptr; }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;

    float _mass = 1.0f;          // scene field
    float _drag = 0.0f;          // scene field
    float _angularDrag = 0.05f;  // scene field
    bool _useGravity = true;     // scene field
    bool _isKinematic = false;   // scene field
    Vec3 _velocity;              // scene field: the starting velocity, then the last known
    Vec3 _angularVelocity;       // scene field: as above

    PhysicsWorld* world_ = nullptr;
    BodyProxy* proxy_ = nullptr;
};

}  // namespace pinfall
