/*
 * Rebuilds a scene's physics as a plain Bullet world, then lets a caller drive and step that copy.
 * The constructor reads the scene once: objects with a body become entries that can be frozen,
 * moved and thrown, while colliders without one, and triggers, become static bodies. Callers turn
 * a scene body into its copy with BodyOf and pass the result to the other calls. Bullet keeps bare
 * pointers to shapes and bodies, so the vectors that own them must hold them for as long as the
 * world uses them.
 */
#include "baseline/BareBulletWorld.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace pinfall::bench {

namespace {

// The groups the engine gives its bodies, fixed colliders and triggers, and whom they meet.
constexpr int kBodyGroup = 1;
constexpr int kFixedGroup = 2;
constexpr int kTriggerGroup = 4;
// Bullet pairs two objects only if each one's mask holds the other's group, so both sides must
// agree. Bodies have mask 3 and meet bodies and fixed colliders; fixed colliders have mask 1, so
// two of them never pair.
constexpr int kBodyMask = kBodyGroup | kFixedGroup;
constexpr int kFixedMask = kBodyGroup;
// With an empty mask a trigger pairs with nothing, yet it still takes a place in the broadphase.
constexpr int kTriggerMask = 0;

constexpr float kMinDimension = 1e-3f;

btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}

float MinComponent(Vec3 v) {
    return std::min(v.x, std::min(v.y, v.z));
}
// Drops the sign and lifts tiny sizes so that no shape is flat: (-2, 0, 0.5) becomes (2, 0.001,
// 0.5).
Vec3 AtLeastMin(Vec3 v) {
    return {std::max(std::fabs(v.x), kMinDimension), std::max(std::fabs(v.y), kMinDimension),
            std::max(std::fabs(v.z), kMinDimension)};
}
// A fifth of the smallest half size, capped at 0.04 from 0.2 upwards, so that a thin shape is not
// mostly margin: 0.05 gives 0.01.
float MarginFor(float smallestHalfDimension) {
    return std::min(0.04f, 0.2f * smallestHalfDimension);
}

// The shape the engine gives a collider of these dimensions when the scene loads: the same
// kinds, sizes and margins.
std::unique_ptr<btCollisionShape> ShapeOf(const Collider::ScaledShape& s) {
    switch (s.kind) {
        case Collider::ShapeKind::Box: {
            Vec3 half = AtLeastMin(s.halfExtents);
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            box->setMargin(MarginFor(MinComponent(half)));
            return box;
        }
        case Collider::ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(std::max(s.radius, kMinDimension));
        case Collider::ShapeKind::Capsule: {
            float radius = std::max(s.radius, kMinDimension);
            // Bullet's capsule height leaves out the round ends: height 2 with radius 0.5 passes
            // 1. A height below the diameter passes 0, which leaves a sphere.
            return std::make_unique<btCapsuleShape>(radius,
                                                    std::max(0.0f, s.height - 2.0f * radius));
        }
        case Collider::ShapeKind::Cylinder: {
            float radius = std::max(s.radius, kMinDimension);
            float halfHeight = std::max(0.5f * s.height, kMinDimension);
            auto cylinder =
                std::make_unique<btCylinderShape>(btVector3(radius, halfHeight, radius));
            cylinder->setMargin(MarginFor(std::min(radius, halfHeight)));
            return cylinder;
        }
    }
    throw std::logic_error("unknown collider shape kind");
}

// The smallest half size of a one-shape body, which sets where continuous collision starts.
float SmallestHalfSize(const Collider::ScaledShape& s) {
    float smallest = s.kind == Collider::ShapeKind::Box ? MinComponent(AtLeastMin(s.halfExtents))
                                                        : std::max(s.radius, kMinDimension);
    if (s.kind == Collider::ShapeKind::Cylinder || s.kind == Collider::ShapeKind::Capsule) {
        smallest = std::min(smallest, std::max(0.5f * s.height, kMinDimension));
    }
    return smallest;
}

}  // namespace

BareBulletWorld::BareBulletWorld(const Scene& scene) {
    for (const auto& object : scene.Objects()) {
        if (object == nullptr || object->IsTemplate() || !object->ActiveInHierarchy()) {
            continue;
        }
        const Transform& t = object->GetTransform();
        const Vec3 position = t.Position();
        const Quat rotation = t.Rotation();
        const Vec3 scale = t.LossyScale();
        const Rigidbody* rigidbody = nullptr;
        std::vector<const Collider*> own;  // the body's colliders, in component order
        // The body is looked for in a pass of its own, because a collider may stand before it in
        // component order and the next loop must already know whether there is one.
        for (const auto& component : object->Components()) {
            if (const auto* rb = dynamic_cast<const Rigidbody*>(component.get());
                rb != nullptr && rb->IsInWorld()) {
                rigidbody = rb;
            }
        }
        for (const auto& component : object->Components()) {
            const auto* c = dynamic_cast<const Collider*>(component.get());
            if (c == nullptr || !c->IsInWorld()) {
                continue;
            }
            if (rigidbody != nullptr && !c->IsTrigger()) {
                own.push_back(c);
                continue;
            }
            // A fixed collider or a trigger: a static body where its shape stands.
            shapes_.push_back(ShapeOf(c->Scaled(scale)));
            // The centre is scaled first, then turned, then moved: centre (0, 1, 0) at scale 2,
            // turned 90 degrees about z, lands at (-2, 0, 0) from the object.
            const Vec3 at = position + rotation * Scale(c->Center(), scale);
            // Mass 0 makes the body static. Without a motion state, its pose comes from the start
            // transform below.
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shapes_.back().get());
            info.m_startWorldTransform = btTransform(ToBt(rotation), ToBt(at));
            info.m_friction = c->Friction();
            info.m_restitution = c->Restitution();
            info.m_rollingFriction = c->RollingFriction();
            auto body = std::make_unique<btRigidBody>(info);
            if (c->IsTrigger()) {
                body->setCollisionFlags(body->getCollisionFlags() |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
                world_.addRigidBody(body.get(), kTriggerGroup, kTriggerMask);
            } else {
                world_.addRigidBody(body.get(), kFixedGroup, kFixedMask);
            }
            fixed_.push_back(std::move(body));
        }
        if (rigidbody == nullptr) {
            continue;
        }
        // The body's shape: its one collider, or a compound of them set off their centres; the
        // engine sweeps only one-shape bodies.
        btCollisionShape* shape = nullptr;
        float ccd = 0.0f;
        // A Bullet shape sits on its body's origin, so even a single collider needs the compound
        // once its centre is off zero.
        if (own.size() == 1 && own.front()->Center() == Vec3{}) {
            shapes_.push_back(ShapeOf(own.front()->Scaled(scale)));
            shape = shapes_.back().get();
            ccd = SmallestHalfSize(own.front()->Scaled(scale));
        } else if (!own.empty()) {
            // The compound does not own its children; they go into shapes_ beside it. Pointers to
            // them stay good when that vector grows, since each shape has its own heap block.
            auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(own.size()));
            for (const Collider* c : own) {
                shapes_.push_back(ShapeOf(c->Scaled(scale)));
                compound->addChildShape(
                    btTransform(btQuaternion::getIdentity(), ToBt(Scale(c->Center(), scale))),
                    shapes_.back().get());
            }
            shapes_.push_back(std::move(compound));
            shape = shapes_.back().get();
        } else {
            shapes_.push_back(std::make_unique<btEmptyShape>());
            shape = shapes_.back().get();
        }
        Copy copy;
        // Kept apart from the Bullet body, whose own mass is set to 0 while frozen; ApplyMass
        // needs this value to thaw it.
        copy.mass = rigidbody->Mass();
        copy.kinematic = rigidbody->IsKinematic();
        btRigidBody::btRigidBodyConstructionInfo info(copy.mass, nullptr, shape);
        info.m_startWorldTransform = btTransform(ToBt(rotation), ToBt(position));
        info.m_linearDamping = rigidbody->Drag();
        info.m_angularDamping = rigidbody->AngularDrag();
        if (!own.empty()) {
            // A Bullet body has one surface for its whole shape, so the first collider's is used.
            info.m_friction = own.front()->Friction();
            info.m_restitution = own.front()->Restitution();
            info.m_rollingFriction = own.front()->RollingFriction();
        }
        copy.body = std::make_unique<btRigidBody>(info);
        // A threshold of 0 turns continuous collision off, as for compounds. A box of half size
        // 0.5 is swept once it moves more than 0.5 in a step, with a sphere of radius 0.45.
        copy.body->setCcdMotionThreshold(ccd);
        copy.body->setCcdSweptSphereRadius(0.9f * ccd);
        // Must come before the body is added: Bullet sorts static bodies out at that moment, and a
        // frozen body has to be listed as movable to be simulated after a thaw.
        ApplyMass(copy);
        world_.addRigidBody(copy.body.get(), kBodyGroup, kBodyMask);
        if (copy.kinematic) {
            copy.body->setActivationState(ISLAND_SLEEPING);
        } else {
            copy.body->setLinearVelocity(ToBt(rigidbody->Velocity()));
            copy.body->setAngularVelocity(ToBt(rigidbody->AngularVelocity()));
            copy.body->activate(true);
        }
        // Only after adding, because addRigidBody gives a dynamic body the world's gravity and
        // would overwrite the zero.
        if (!rigidbody->UseGravity()) {
            copy.body->setGravity(btVector3(0, 0, 0));
        }
        // Positions rather than pointers, since the entries move when bodies_ grows. Both maps
        // take the size before the push, which is the new entry's position.
        bodyIndex_[rigidbody] = bodies_.size();
        copyIndex_[copy.body.get()] = bodies_.size();
        bodies_.push_back(std::move(copy));
    }
}

// Members die in reverse order, bodies before the world, so the bodies are taken out first;
// otherwise the world would clean up through dangling pointers.
BareBulletWorld::~BareBulletWorld() {
    for (Copy& copy : bodies_) {
        world_.removeRigidBody(copy.body.get());
    }
    for (auto& object : fixed_) {
        world_.removeCollisionObject(object.get());
    }
}

// The reference stays good as long as this world lives. A body that was not in the physics world
// at construction has no copy and throws.
btRigidBody& BareBulletWorld::BodyOf(const Rigidbody& body) const {
    auto found = bodyIndex_.find(&body);
    if (found == bodyIndex_.end()) {
        throw std::logic_error("the bare Bullet world has no copy of '" + body.GetObject().Name() +
                               "'");
    }
    return *bodies_[found->second].body;
}

void BareBulletWorld::ApplyMass(Copy& copy) {
    btRigidBody& body = *copy.body;
    const int flags = body.getCollisionFlags();
    if (copy.kinematic) {
        // Bullet's own way to freeze a body in place: no mass, moved only from outside.
        body.setMassProps(0, btVector3(0, 0, 0));
        // Setting mass 0 has just marked the body static; these flags undo that, as Bullet keeps
        // static and kinematic apart.
        body.setCollisionFlags((flags & ~btCollisionObject::CF_STATIC_OBJECT) |
                               btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        btVector3 inertia(0, 0, 0);
        body.getCollisionShape()->calculateLocalInertia(copy.mass, inertia);
        body.setMassProps(copy.mass, inertia);
        // Bullet stores gravity as a force worked out from the mass, so this has to follow
        // setMassProps.
        body.setGravity(world_.getGravity());
    }
    body.updateInertiaTensor();
}

// A body that is not one of the copies makes the lookup throw. Asking for the present state
// changes nothing, and so does not wake a sleeping body.
void BareBulletWorld::SetKinematic(btRigidBody& body, bool kinematic) {
    Copy& copy = bodies_[copyIndex_.at(&body)];
    if (copy.kinematic == kinematic) {
        return;
    }
    copy.kinematic = kinematic;
    ApplyMass(copy);
    if (kinematic) {
        body.setActivationState(ISLAND_SLEEPING);
    } else {
        body.activate(true);
    }
}

void BareBulletWorld::Place(btRigidBody& body, Vec3 position, Quat rotation) {
    btTransform t(ToBt(rotation), ToBt(position));
    body.setWorldTransform(t);
    // Bullet derives a kinematic body's velocity from the gap between these two poses; setting
    // both makes this a jump, not a very fast move. Velocities are left as they were.
    body.setInterpolationWorldTransform(t);
    body.activate(true);
    // Moves the broadphase box now rather than at the next step.
    world_.updateSingleAabb(&body);
}

void BareBulletWorld::SetVelocity(btRigidBody& body, Vec3 velocity) {
    if (body.isKinematicObject()) {
        return;
    }
    body.setLinearVelocity(ToBt(velocity));
    body.activate(true);
}

// Bullet takes the step limit before the step length. Time short of a full step is carried to the
// next frame; steps beyond maxSteps are dropped. A frame of 1/60 s at 1/120 s makes two steps.
void BareBulletWorld::StepFrame(float seconds, float fixedStep, int maxSteps) {
    world_.stepSimulation(seconds, maxSteps, fixedStep);
}

std::size_t BareBulletWorld::CollisionObjectCount() const {
    return static_cast<std::size_t>(world_.getNumCollisionObjects());
}

// Kinematic copies are left out by their flag, because Place wakes them too.
std::size_t BareBulletWorld::AwakeBodyCount() const {
    std::size_t awake = 0;
    for (const Copy& copy : bodies_) {
        awake += copy.body->isActive() && !copy.kinematic ? 1 : 0;
    }
    return awake;
}

}  // namespace pinfall::bench
