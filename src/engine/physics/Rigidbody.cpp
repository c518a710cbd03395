/*
 * Holds a body's settings and velocities in its own fields and forwards changes to the physics
 * world once there is one. OnEnable fetches the world and registers the body; until then world_ is
 * null and setters only store their value. Mass, drag, gravity and kinematic changes go through
 * the world's RefreshBodySettings, while velocities, sleep queries and wake-ups go straight to the
 * Bullet body behind proxy_. A kinematic body's velocities live only in the fields.
 */
#include "platform/physics/Rigidbody.h"

#include <stdexcept>
#include <string>

#include "engine/core/NonFinite.h"
#include "engine/physics/BodyProxy.h"
#include "engine/physics/BulletConvert.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace pinfall {

const ComponentType& Rigidbody::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<Rigidbody>("Rigidbody")
            .Field("mass", &Rigidbody::_mass, MassRange())
            .Field("drag", &Rigidbody::_drag, FractionRange())
            .Field("angularDrag", &Rigidbody::_angularDrag, FractionRange())
            .Field("useGravity", &Rigidbody::_useGravity)
            .Field("isKinematic", &Rigidbody::_isKinematic)
            .Field("velocity", &Rigidbody::_velocity, VelocityRange())
            .Field("angularVelocity", &Rigidbody::_angularVelocity, VelocityRange())
            .Validate([](const Rigidbody& body, std::vector<std::string>& problems) {
                // With two Rigidbody components the count is 2 for both, but only the one
                // GetComponent returns adds the problem, so the object is reported once.
                int count = 0;
                for (const auto& c : body.GetObject().Components()) {
                    count += dynamic_cast<const Rigidbody*>(c.get()) != nullptr ? 1 : 0;
                }
                if (count > 1 && body.GetObject().GetComponent<Rigidbody>() == &body) {
                    problems.push_back("'" + body.GetObject().Name() +
                                       "' has more than one Rigidbody; a body has one");
                }
            })
            .Build();
    return type;
}

Rigidbody::~Rigidbody() {
    if (world_ != nullptr && proxy_ != nullptr) {
        world_->RemoveBody(*this);
    }
}

void Rigidbody::OnEnable() {
    world_ = &GetScene().Service<PhysicsWorld>();
    world_->AddBody(*this);
}

// world_ stays set afterwards, so a setter called on a disabled body still reaches the world.
void Rigidbody::OnDisable() {
    if (world_ != nullptr) {
        world_->RemoveBody(*this);
    }
}

// A simulated body answers from Bullet, since the field holds only the last value set here and not
// what gravity or contacts made of it.
Vec3 Rigidbody::Velocity() const {
    if (proxy_ != nullptr && !_isKinematic) {
        return FromBullet(proxy_->body->getLinearVelocity());
    }
    return _velocity;
}

void Rigidbody::SetVelocity(Vec3 velocity) {
    if (!NonFinite::IsFinite(velocity)) {
        NonFinite::Report(GetObject(), "body velocity");
        return;
    }
    // Stored even when no Bullet body takes it, because the getter then reads this field.
    _velocity = velocity;
    if (proxy_ == nullptr || _isKinematic) {
        return;
    }
    btRigidBody& body = *proxy_->body;
    body.setLinearVelocity(ToBullet(velocity));
    // Stopping a sleeping body needs no wake-up; anything else does.
    if (velocity != Vec3{} || body.isActive()) {
        // The true forces activation and restarts Bullet's countdown to sleep, so an awake body
        // set to zero stays awake a while longer.
        body.activate(true);
    }
}

Vec3 Rigidbody::AngularVelocity() const {
    if (proxy_ != nullptr && !_isKinematic) {
        return FromBullet(proxy_->body->getAngularVelocity());
    }
    return _angularVelocity;
}

void Rigidbody::SetAngularVelocity(Vec3 velocity) {
    if (!NonFinite::IsFinite(velocity)) {
        NonFinite::Report(GetObject(), "body angular velocity");
        return;
    }
    _angularVelocity = velocity;
    if (proxy_ == nullptr || _isKinematic) {
        return;
    }
    btRigidBody& body = *proxy_->body;
    body.setAngularVelocity(ToBullet(velocity));
    if (velocity != Vec3{} || body.isActive()) {
        body.activate(true);
    }
}

void Rigidbody::AddVelocityChange(Vec3 change) {
    if (_isKinematic) {
        return;
    }
    // Adds to the current velocity, so 3 along x plus a change of 2 sets 5. SetVelocity then
    // rejects a non-finite sum and handles waking.
    SetVelocity(Velocity() + change);
}

void Rigidbody::SetMass(float mass) {
    // Written as a negated test so that NaN, which fails every comparison, is rejected too.
    if (!(mass > 0.0f)) {
        throw std::invalid_argument("mass of '" + GetObject().Name() + "' must be above 0, not " +
                                    std::to_string(mass));
    }
    _mass = mass;
    if (world_ != nullptr) {
        world_->RefreshBodySettings(*this);
    }
}

void Rigidbody::SetKinematic(bool kinematic) {
    // Without this return, repeating SetKinematic(true) would wipe velocities stored since the
    // switch.
    if (_isKinematic == kinematic) {
        return;
    }
    if (kinematic) {
        // The getters read these fields once the body is kinematic, so clearing them avoids
        // reporting a stale speed.
        _velocity = {};
        _angularVelocity = {};
    }
    _isKinematic = kinematic;
    if (world_ != nullptr) {
        world_->RefreshBodySettings(*this);
    }
}

void Rigidbody::SetUseGravity(bool useGravity) {
    _useGravity = useGravity;
    if (world_ != nullptr) {
        world_->RefreshBodySettings(*this);
    }
}

void Rigidbody::SetDrag(float drag) {
    // Both ends are allowed; NaN is refused.
    if (!(drag >= 0.0f && drag <= 1.0f)) {
        throw std::invalid_argument("drag of '" + GetObject().Name() +
                                    "' must lie in 0 to 1, not " + std::to_string(drag));
    }
    _drag = drag;
    if (world_ != nullptr) {
        world_->RefreshBodySettings(*this);
    }
}

void Rigidbody::SetAngularDrag(float drag) {
    if (!(drag >= 0.0f && drag <= 1.0f)) {
        throw std::invalid_argument("angular drag of '" + GetObject().Name() +
                                    "' must lie in 0 to 1, not " + std::to_string(drag));
    }
    _angularDrag = drag;
    if (world_ != nullptr) {
        world_->RefreshBodySettings(*this);
    }
}

// A body with no proxy counts as not sleeping.
bool Rigidbody::IsSleeping() const {
    return proxy_ != nullptr && !proxy_->body->isActive();
}

void Rigidbody::SetDownAtRest() {
    if (world_ != nullptr && !_isKinematic) {
        world_->SetDownAtRest(*this);
    }
}

void Rigidbody::WakeUp() {
    if (proxy_ != nullptr) {
        proxy_->body->activate(true);
    }
}

}  // namespace pinfall
