/*
 * Builds a bare Bullet world from the active objects of a Scene and steps it without the engine.
 * The constructor reads the scene once: fixed colliders and triggers become static bodies, and a
 * Rigidbody in the world becomes a Copy, found later by its Rigidbody or its btRigidBody. The
 * Tuning picks the broadphase, the solver's iterations and whether AfterStep is hooked in.
 * StepFrame then drives Bullet, which calls AfterStep after each fixed step, where the rest clocks
 * are pushed on so that quiet bodies sleep sooner.
 */
#include "baseline/BareBulletWorld.h"

#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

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
// Bullet takes a pair only when each side's group is in the other's mask. A body (mask 1 | 2 = 3)
// meets bodies and fixed colliders; two fixed colliders give 2 & 1 = 0 and are never paired.
constexpr int kBodyMask = kBodyGroup | kFixedGroup;
constexpr int kFixedMask = kBodyGroup;
// A trigger pairs with nothing, yet it still takes an entry in the broadphase and counts towards
// kSweepRoom.
constexpr int kTriggerMask = 0;

// Floor for half extents, radii and half heights, so that a flat or zero-sized collider still
// gives Bullet a shape with volume.
constexpr float kMinDimension = 1e-3f;

// The engine's sweep and prune: the reach it sorts over, the entries it holds at first (the
// engine doubles them when full; the bench's halls stay well within) and how far ahead its
// query tree stretches a moving leaf.
constexpr btScalar kSweepReach = 40000;
constexpr unsigned int kSweepRoom = 1024;
constexpr btScalar kQueryTreeLookAhead = 1.0f;

// The engine's "all but still": this part of Bullet's sleeping speeds.
constexpr btScalar kStillFraction = 0.0625f;

// A subclass because the ray-cast tree inside Bullet's sweep is a protected member.
class EngineSweep final : public bt32BitAxisSweep3 {
  public:
    EngineSweep()
        : bt32BitAxisSweep3(btVector3(-kSweepReach, -kSweepReach, -kSweepReach),
                            btVector3(kSweepReach, kSweepReach, kSweepReach), kSweepRoom) {
        m_raycastAccelerator->setVelocityPrediction(kQueryTreeLookAhead);
    }
};

std::unique_ptr<btBroadphaseInterface> MakeBroadphase(bool sweepAndPrune) {
    if (sweepAndPrune) {
        return std::make_unique<EngineSweep>();
    }
    // The tree grows as needed, so the limit in AddBody concerns the sweep alone.
    return std::make_unique<btDbvtBroadphase>();
}

btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}

float MinComponent(Vec3 v) {
    return std::min(v.x, std::min(v.y, v.z));
}
// A mirroring scale can make an extent negative, hence the absolute value: (-0.5, 0, 2) becomes
// (0.5, 0.001, 2).
Vec3 AtLeastMin(Vec3 v) {
    return {std::max(std::fabs(v.x), kMinDimension), std::max(std::fabs(v.y), kMinDimension),
            std::max(std::fabs(v.z), kMinDimension)};
}
// Bullet's usual margin of 0.04, cut to a fifth of the half size for thin shapes: a half size of
// 0.05 gets 0.01, and from 0.2 upwards the full 0.04 applies.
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
            // Bullet takes the margin out of the box's inner extents, so the outer size stays the
            // same.
            box->setMargin(MarginFor(MinComponent(half)));
            return box;
        }
        case Collider::ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(std::max(s.radius, kMinDimension));
        case Collider::ShapeKind::Capsule: {
            float radius = std::max(s.radius, kMinDimension);
            // Bullet's capsule height is the stretch between the centres of its end spheres. A
            // height of 2 with radius 0.5 passes 1; a height of 0.8 would pass -0.2 and is clamped
            // to 0, which leaves a sphere.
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
    // For a flat cylinder the half height decides: radius 0.5 and height 0.2 give 0.1.
    float smallest = s.kind == Collider::ShapeKind::Box ? MinComponent(AtLeastMin(s.halfExtents))
                                                        : std::max(s.radius, kMinDimension);
    if (s.kind == Collider::ShapeKind::Cylinder || s.kind == Collider::ShapeKind::Capsule) {
        smallest = std::min(smallest, std::max(0.5f * s.height, kMinDimension));
    }
    return smallest;
}

}  // namespace

BareBulletWorld::Tuning BareBulletWorld::Tuning::EngineSettings(int solverIterations,
                                                                float sleepAfterSeconds) {
    Tuning tuning;
    tuning.sweepAndPrune = true;
    tuning.keepRestingBounds = true;
    tuning.solverIterations = solverIterations;
    tuning.sleepAfterSeconds = sleepAfterSeconds;
    tuning.setDownAtRest = true;
    return tuning;
}

BareBulletWorld::BareBulletWorld(const Scene& scene, Tuning tuning)
    : tuning_(tuning), broadphase_(MakeBroadphase(tuning.sweepAndPrune)) {
    // The world borrows the dispatcher, broadphase, solver and configuration, so they must outlive
    // it.
    world_ = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher_, broadphase_.get(), &solver_,
                                                       &configuration_);
    world_->getSolverInfo().m_numIterations = tuning_.solverIterations;
    // With forced updates off, Bullet refreshes the bounds of active objects only; whoever moves a
    // resting one must refresh them, as Place does.
    world_->setForceUpdateAllAabbs(!tuning_.keepRestingBounds);
    if (tuning_.sleepAfterSeconds > 0.0f || tuning_.setDownAtRest) {
        // Bullet keeps this pointer, so the object must stay at its address while the world lives.
        world_->setInternalTickCallback(&BareBulletWorld::AfterStep, this);
    }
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
        // A pass of its own, because a collider may come before the Rigidbody in component order
        // and the next pass must already know whether there is one.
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
            // The centre is scaled, then turned, then moved: centre (1, 0, 0) at scale 2, half a
            // turn about Y and position (5, 0, 0) gives (3, 0, 0).
            const Vec3 at = position + rotation * Scale(c->Center(), scale);
            // Mass 0 makes the body static. It borrows the shape, which shapes_ keeps alive.
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shapes_.back().get());
            info.m_startWorldTransform = btTransform(ToBt(rotation), ToBt(at));
            info.m_friction = c->Friction();
            info.m_restitution = c->Restitution();
            info.m_rollingFriction = c->RollingFriction();
            auto body = std::make_unique<btRigidBody>(info);
            if (c->IsTrigger()) {
                body->setCollisionFlags(body->getCollisionFlags() |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
                AddBody(*body, kTriggerGroup, kTriggerMask);
            } else {
                AddBody(*body, kFixedGroup, kFixedMask);
            }
            fixed_.push_back(std::move(body));
        }
        if (rigidbody == nullptr) {
            continue;
        }
        // The body's shape: its one collider, or a compound of them set off their centres; the
        // engine sweeps only one-shape bodies.
        btCollisionShape* shape = nullptr;
        // Zero switches Bullet's continuous collision off; it stays so for compounds, including a
        // single collider that is off centre, and for bodies without a solid collider.
        float ccd = 0.0f;
        if (own.size() == 1 && own.front()->Center() == Vec3{}) {
            shapes_.push_back(ShapeOf(own.front()->Scaled(scale)));
            shape = shapes_.back().get();
            ccd = SmallestHalfSize(own.front()->Scaled(scale));
        } else if (!own.empty()) {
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
            // A body with no colliders, or with triggers only, still needs a shape to be added to
            // the world; this one touches nothing.
            shapes_.push_back(std::make_unique<btEmptyShape>());
            shape = shapes_.back().get();
        }
        Copy copy;
        copy.mass = rigidbody->Mass();
        copy.kinematic = rigidbody->IsKinematic();
        btRigidBody::btRigidBodyConstructionInfo info(copy.mass, nullptr, shape);
        info.m_startWorldTransform = btTransform(ToBt(rotation), ToBt(position));
        info.m_linearDamping = rigidbody->Drag();
        info.m_angularDamping = rigidbody->AngularDrag();
        // A Bullet body has one set of surface values, so the first collider speaks for all of
        // them.
        if (!own.empty()) {
            info.m_friction = own.front()->Friction();
            info.m_restitution = own.front()->Restitution();
            info.m_rollingFriction = own.front()->RollingFriction();
        }
        copy.body = std::make_unique<btRigidBody>(info);
        // A sphere of radius 0.1 is swept once it moves more than 0.1 in a step, with a test
        // sphere of 0.09.
        copy.body->setCcdMotionThreshold(ccd);
        copy.body->setCcdSweptSphereRadius(0.9f * ccd);
        // Comes before AddBody, where Bullet reads the flags to decide whether the body gets
        // gravity and is listed as non-static.
        ApplyMass(copy);
        AddBody(*copy.body, kBodyGroup, kBodyMask);
        if (copy.kinematic) {
            copy.body->setActivationState(ISLAND_SLEEPING);
        } else {
            copy.body->setLinearVelocity(ToBt(rigidbody->Velocity()));
            copy.body->setAngularVelocity(ToBt(rigidbody->AngularVelocity()));
            copy.body->activate(true);
        }
        // Must follow AddBody, which gives a dynamic body the world's gravity and would overwrite
        // the zero.
        if (!rigidbody->UseGravity()) {
            copy.body->setGravity(btVector3(0, 0, 0));
        }
        // Both maps hold the position the copy is about to take, so bodies_ must not be reordered
        // or have entries erased.
        bodyIndex_[rigidbody] = bodies_.size();
        copyIndex_[copy.body.get()] = bodies_.size();
        bodies_.push_back(std::move(copy));
    }
}

// The world holds plain pointers, so everything leaves it before the bodies are freed.
BareBulletWorld::~BareBulletWorld() {
    for (Copy& copy : bodies_) {
        world_->removeRigidBody(copy.body.get());
    }
    for (auto& object : fixed_) {
        world_->removeCollisionObject(object.get());
    }
}

btRigidBody& BareBulletWorld::BodyOf(const Rigidbody& body) const {
    auto found = bodyIndex_.find(&body);
    if (found == bodyIndex_.end()) {
        // Thrown for a Rigidbody that the constructor passed over, such as one on an inactive or
        // template object.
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
        // setMassProps with mass 0 marks the body static. Writing back the flags read earlier,
        // without that bit, leaves it kinematic only.
        body.setCollisionFlags((flags & ~btCollisionObject::CF_STATIC_OBJECT) |
                               btCollisionObject::CF_KINEMATIC_OBJECT);
        // Otherwise a body frozen in flight would carry its speed into contacts and take it up
        // again when freed.
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        btVector3 inertia(0, 0, 0);
        // Freezing wiped the mass and inertia, so both are worked out afresh from the shape.
        body.getCollisionShape()->calculateLocalInertia(copy.mass, inertia);
        body.setMassProps(copy.mass, inertia);
        // After setMassProps, because Bullet stores gravity as a force, acceleration times mass.
        body.setGravity(world_->getGravity());
    }
    body.updateInertiaTensor();
}

void BareBulletWorld::SetKinematic(btRigidBody& body, bool kinematic) {
    // Throws std::out_of_range for a body that is not a copy, such as a fixed collider's.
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
    // Bullet derives a kinematic body's velocity from the gap between these two transforms;
    // setting both keeps the jump from counting as motion.
    body.setInterpolationWorldTransform(t);
    body.activate(true);
    world_->updateSingleAabb(&body);
}

void BareBulletWorld::AddBody(btRigidBody& body, int group, int mask) {
    // The 1,023rd object still goes in; the next one throws.
    if (tuning_.sweepAndPrune &&
        static_cast<unsigned int>(world_->getNumCollisionObjects()) + 1 >= kSweepRoom) {
        throw std::length_error("the bare Bullet world's sweep and prune holds " +
                                std::to_string(kSweepRoom) +
                                " entries; the scene has more bodies and colliders");
    }
    world_->addRigidBody(&body, group, mask);
}

void BareBulletWorld::SetDownAtRest(btRigidBody& body) {
    if (tuning_.setDownAtRest) {
        bodies_[copyIndex_.at(&body)].setDown = true;
    }
}

// Bullet takes a plain function, so the instance comes back through the world's user info.
void BareBulletWorld::AfterStep(btDynamicsWorld* world, btScalar step) {
    static_cast<BareBulletWorld*>(world->getWorldUserInfo())->AdvanceRestClocks(step);
}

// The engine's rule, on Bullet's rest clocks: a body all but still runs its clock faster, so
// that it reaches Bullet's 2 s wait after `sleepAfterSeconds`; one set down at rest is past
// the wait at once. A body that moves at Bullet's sleeping speeds, or falls asleep, is no
// longer set down.
void BareBulletWorld::AdvanceRestClocks(btScalar step) {
    // Bullet has already added the step itself. With a 2 s wait, 0.5 s asked for and steps of 1/60
    // s, the gain is 3/60, so the clock runs 4/60 a step and reaches 2 s after about 30 steps, or
    // 0.5 s. Asking for 2 s or more gives no gain.
    const btScalar gain =
        tuning_.sleepAfterSeconds > 0.0f && tuning_.sleepAfterSeconds < gDeactivationTime
            ? step * (gDeactivationTime / tuning_.sleepAfterSeconds - 1.0f)
            : 0.0f;
    for (Copy& copy : bodies_) {
        btRigidBody& body = *copy.body;
        const btScalar resting = body.getDeactivationTime();
        if (body.getActivationState() != ACTIVE_TAG) {
            // A body that merely wants to sleep still counts as active and keeps its mark; one
            // asleep loses it.
            copy.setDown = copy.setDown && body.isActive();
            continue;
        }
        // Bullet zeroes the clock when a body exceeds its sleeping speeds, so zero here means that
        // it moved.
        if (resting <= 0) {
            copy.setDown = false;
            continue;
        }
        // Bullet's default thresholds of 0.8 and 1.0 give 0.05 and 0.0625; a body between these
        // and the full thresholds rests at Bullet's own pace.
        const btScalar linear = kStillFraction * body.getLinearSleepingThreshold();
        const btScalar angular = kStillFraction * body.getAngularSleepingThreshold();
        if (body.getLinearVelocity().length2() < linear * linear &&
            body.getAngularVelocity().length2() < angular * angular) {
            // The extra step carries the clock past the wait, as Bullet asks for more than the
            // wait, not equal to it.
            body.setDeactivationTime(copy.setDown ? std::max(resting, gDeactivationTime) + step
                                                  : resting + gain);
        }
    }
}

void BareBulletWorld::SetVelocity(btRigidBody& body, Vec3 velocity) {
    if (body.isKinematicObject()) {
        return;
    }
    body.setLinearVelocity(ToBt(velocity));
    // Bullet does not move a sleeping body, whatever its velocity.
    body.activate(true);
}

void BareBulletWorld::StepFrame(float seconds, float fixedStep, int maxSteps) {
    // Bullet carries the remainder over: 0.05 s in steps of 0.02 runs two and keeps 0.01. Whole
    // steps beyond maxSteps are dropped.
    world_->stepSimulation(seconds, maxSteps, fixedStep);
}

std::size_t BareBulletWorld::CollisionObjectCount() const {
    return static_cast<std::size_t>(world_->getNumCollisionObjects());
}

std::size_t BareBulletWorld::AwakeBodyCount() const {
    std::size_t awake = 0;
    for (const Copy& copy : bodies_) {
        // Place wakes kinematic bodies too, so they are left out explicitly.
        awake += copy.body->isActive() && !copy.kinematic ? 1 : 0;
    }
    return awake;
}

}  // namespace pinfall::bench
