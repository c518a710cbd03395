#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>
#include <LinearMath/btAabbUtil2.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/NonFinite.h"
#include "engine/physics/BodyProxy.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/ColliderProxy.h"
#include "engine/physics/PlacedShape.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace pinfall {

namespace {

// Collision groups: bodies meet bodies and fixed colliders, fixed colliders meet bodies
// only, and triggers meet nothing in the simulation (queries find them all the same).
constexpr int kBodyGroup = 1;
constexpr int kFixedGroup = 2;
constexpr int kTriggerGroup = 4;
constexpr int kBodyMask = kBodyGroup | kFixedGroup;
constexpr int kFixedMask = kBodyGroup;
constexpr int kTriggerMask = 0;

// Contact reporting: a contact point counts as an impact for this many steps after it
// first touches.
constexpr int kImpactSteps = 3;

// A body slower than this part of Bullet's sleeping speeds (0.05 units/s, 0.0625 rad/s)
// counts as all but still.
constexpr btScalar kStillFraction = 0.0625f;

// A fixed collider that game code moves (a figure's, following it) keeps this much room
// about its bounds in the broadphase, so that a walk refiles it there every few frames
// instead of at each one. The room only brings pairs sooner: contacts, queries and the
// bodies a move wakes all go by the shapes' own bounds.
constexpr btScalar kMovingBoundsRoom = 0.25f;

// Spare body records kept ahead, and the colliders each has room for (a pin has three).
constexpr std::size_t kSpareBodiesAtLeast = 4;
constexpr std::size_t kSpareBodyColliders = 4;

// Below this a dimension is treated as this, so that no shape degenerates.
constexpr float kMinDimension = 1e-3f;

// Bullet rounds convex shapes by a margin; small shapes (pins) get a smaller one so that
// their edges stay sharp enough to stand on.
float MarginFor(float smallestHalfDimension) {
    return std::min(0.04f, 0.2f * smallestHalfDimension);
}

// Whether the box from `innerMin` to `innerMax` lies within the one from `outerMin` to
// `outerMax`.
bool Contains(const btVector3& outerMin, const btVector3& outerMax, const btVector3& innerMin,
              const btVector3& innerMax) {
    return outerMin.x() <= innerMin.x() && outerMin.y() <= innerMin.y() &&
           outerMin.z() <= innerMin.z() && innerMax.x() <= outerMax.x() &&
           innerMax.y() <= outerMax.y() && innerMax.z() <= outerMax.z();
}

// The bounds Bullet gives a collision object of `shape` standing at `at`, its contact reach
// included.
void ContactBounds(const btCollisionShape& shape, const btTransform& at, btVector3& min,
                   btVector3& max) {
    shape.getAabb(at, min, max);
    const btVector3 reach(gContactBreakingThreshold, gContactBreakingThreshold,
                          gContactBreakingThreshold);
    min -= reach;
    max += reach;
}

float MinComponent(Vec3 v) {
    return std::min(v.x, std::min(v.y, v.z));
}

Vec3 AtLeastMin(Vec3 v) {
    return {std::max(std::fabs(v.x), kMinDimension), std::max(std::fabs(v.y), kMinDimension),
            std::max(std::fabs(v.z), kMinDimension)};
}

// Bullet's world, but it predicts the motion of awake bodies only. Bullet predicts every
// body's at each step, though a sleeping one has no velocity and its prediction is where it
// stands; on the alley most bodies are pins asleep on their spots.
class AwakeMotionWorld final : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  protected:
    void predictUnconstraintMotion(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody& body = *m_nonStaticRigidBodies[i];
            if (!body.isStaticOrKinematicObject() && body.isActive()) {
                body.applyDamping(timeStep);
                body.predictIntegratedTransform(timeStep, body.getInterpolationWorldTransform());
            }
        }
    }
};

std::unique_ptr<btCollisionShape> MakeShape(const Collider::ScaledShape& s) {
    switch (s.kind) {
        case Collider::ShapeKind::Box: {
            Vec3 half = AtLeastMin(s.halfExtents);
            auto box = std::make_unique<btBoxShape>(ToBullet(half));
            box->setMargin(MarginFor(MinComponent(half)));
            return box;
        }
        case Collider::ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(std::max(s.radius, kMinDimension));
        case Collider::ShapeKind::Capsule: {
            float radius = std::max(s.radius, kMinDimension);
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

// The radius of the largest sphere about `point` (in the shape's own frame, about its centre)
// inside the shape, or 0 when the point lies outside it.
float InscribedRadius(const Collider::ScaledShape& s, Vec3 point) {
    float inside = 0.0f;
    switch (s.kind) {
        case Collider::ShapeKind::Box: {
            const Vec3 half = AtLeastMin(s.halfExtents);
            inside = std::min(half.x - std::fabs(point.x),
                              std::min(half.y - std::fabs(point.y), half.z - std::fabs(point.z)));
            break;
        }
        case Collider::ShapeKind::Sphere:
            inside = std::max(s.radius, kMinDimension) - point.Length();
            break;
        case Collider::ShapeKind::Capsule: {
            const float radius = std::max(s.radius, kMinDimension);
            const float core = std::max(0.0f, 0.5f * s.height - radius);
            const float along = std::max(0.0f, std::fabs(point.y) - core);
            inside = radius - std::sqrt(point.x * point.x + along * along + point.z * point.z);
            break;
        }
        case Collider::ShapeKind::Cylinder: {
            const float radius = std::max(s.radius, kMinDimension);
            const float halfHeight = std::max(0.5f * s.height, kMinDimension);
            inside = std::min(radius - std::sqrt(point.x * point.x + point.z * point.z),
                              halfHeight - std::fabs(point.y));
            break;
        }
    }
    return std::max(0.0f, inside);
}

// The nearest fixed collider a sphere swept along a step meets head on (a wall it would pass
// through); surfaces it moves away from are not in the way.
class WallAhead : public btCollisionWorld::ClosestConvexResultCallback {
  public:
    WallAhead(const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), motion_(to - from) {
        m_collisionFilterGroup = kBodyGroup;
        m_collisionFilterMask = kFixedGroup;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorldSpace) override {
        const btVector3 normal = normalInWorldSpace
                                     ? result.m_hitNormalLocal
                                     : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                           result.m_hitNormalLocal;
        if (normal.dot(motion_) >= 0) {
            return 1;
        }
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

  private:
    btVector3 motion_;
};

// Where the broadphase sorts entries: beyond the scene's positions (10,000 units each way),
// so that bodies falling for a while are still told apart.
constexpr btScalar kBroadphaseReach = 40000;
constexpr std::size_t kFirstBroadphaseRoom = 1024;

// The sweep and prune, its tree for queries told to look ahead: the leaf of something that
// moves is stretched along its way by this many of its half sizes, so a figure walking
// across the hall files its leaf anew every few frames rather than at every step.
constexpr btScalar kQueryTreeLookAhead = 1.0f;

class SweepBroadphase final : public bt32BitAxisSweep3 {
  public:
    explicit SweepBroadphase(std::size_t room)
        : bt32BitAxisSweep3(btVector3(-kBroadphaseReach, -kBroadphaseReach, -kBroadphaseReach),
                            btVector3(kBroadphaseReach, kBroadphaseReach, kBroadphaseReach),
                            static_cast<unsigned int>(room)) {
        m_raycastAccelerator->setVelocityPrediction(kQueryTreeLookAhead);
    }
};

std::unique_ptr<bt32BitAxisSweep3> MakeBroadphase(std::size_t room) {
    return std::make_unique<SweepBroadphase>(room);
}

// An object's pose as the physics sees it.
struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

bool BodyIsFinite(const btRigidBody& body) {
    const btTransform& t = body.getWorldTransform();
    return NonFinite::IsFinite(FromBullet(t.getOrigin())) &&
           NonFinite::IsFinite(FromBullet(t.getRotation())) &&
           NonFinite::IsFinite(FromBullet(body.getLinearVelocity())) &&
           NonFinite::IsFinite(FromBullet(body.getAngularVelocity()));
}

Pose ReadPose(const Transform& t) {
    return {t.Position(), t.Rotation(), t.LossyScale()};
}

// Where a fixed collider's shape stands: its object's pose moved by the scaled centre.
btTransform FixedTransform(const Collider& c, const Pose& pose) {
    Vec3 offset = pose.rotation * Scale(c.Center(), pose.scale);
    return ToBullet(pose.position + offset, pose.rotation);
}

Rigidbody* BodyInWorldOn(const Object& object) {
    for (const auto& component : object.Components()) {
        if (auto* body = dynamic_cast<Rigidbody*>(component.get());
            body != nullptr && body->IsInWorld()) {
            return body;
        }
    }
    return nullptr;
}

// A Bullet shape where the collision object `pose` puts it, moved by `offset` (queries work
// about their own centre, which keeps the rounding of far-off positions out of the tests).
PlacedShape PlaceShape(const btCollisionShape& shape, const btTransform& pose, Vec3 offset) {
    PlacedShape placed;
    placed.center = FromBullet(pose.getOrigin()) + offset;
    const btMatrix3x3& basis = pose.getBasis();
    for (int i = 0; i < 3; ++i) {
        placed.axes[i] = FromBullet(basis.getColumn(i));
    }
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            placed.kind = PlacedShape::Kind::Box;
            placed.halfExtents =
                FromBullet(static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin());
            return placed;
        case SPHERE_SHAPE_PROXYTYPE:
            placed.kind = PlacedShape::Kind::Sphere;
            placed.radius = static_cast<const btSphereShape&>(shape).getRadius();
            return placed;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            placed.kind = PlacedShape::Kind::Capsule;
            placed.radius = capsule.getRadius();
            placed.halfHeight = capsule.getHalfHeight();
            return placed;
        }
        case CYLINDER_SHAPE_PROXYTYPE: {
            btVector3 half = static_cast<const btCylinderShape&>(shape).getHalfExtentsWithMargin();
            placed.kind = PlacedShape::Kind::Cylinder;
            placed.radius = half.x();
            placed.halfHeight = half.y();
            return placed;
        }
        default:
            break;
    }
    throw std::logic_error("overlap query met a collider shape it cannot test");
}

// Gathers the colliders whose broadphase boxes meet the query's box and keeps those whose
// shapes touch the query shape. Each proxy is visited once, so each collider appears once.
class OverlapCollector : public btBroadphaseAabbCallback {
  public:
    // `query` stands about the origin; `origin` is its centre in the world.
    OverlapCollector(const PlacedShape& query, Vec3 origin, std::uint32_t layerMask,
                     std::vector<Collider*>& out)
        : query_(query), offset_(-origin), layerMask_(layerMask), out_(out) {}

    bool process(const btBroadphaseProxy* proxy) override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object->getUserIndex() == kFixedColliderProxy) {
            auto* p = static_cast<ColliderProxy*>(object->getUserPointer());
            if (InMask(p->collider->GetObject()) &&
                query_.Overlaps(PlaceShape(*p->shape, object->getWorldTransform(), offset_))) {
                out_.push_back(p->collider);
            }
        } else if (object->getUserIndex() == kBodyProxy) {
            auto* bp = static_cast<BodyProxy*>(object->getUserPointer());
            if (bp->colliders.empty() || !InMask(bp->rigidbody->GetObject())) {
                return true;
            }
            const btTransform& pose = object->getWorldTransform();
            // Each of a compound body's colliders is tested where its child stands.
            for (std::size_t i = 0; i < bp->colliders.size(); ++i) {
                ColliderProxy* c = bp->colliders[i];
                PlacedShape placed =
                    bp->compound != nullptr
                        ? PlaceShape(*c->shape,
                                     pose * bp->compound->getChildTransform(static_cast<int>(i)),
                                     offset_)
                        : PlaceShape(*c->shape, pose, offset_);
                if (query_.Overlaps(placed)) {
                    out_.push_back(c->collider);
                }
            }
        }
        return true;
    }

  private:
    bool InMask(const Object& owner) const { return ((layerMask_ >> owner.Layer()) & 1u) != 0; }

    const PlacedShape& query_;
    Vec3 offset_;
    std::uint32_t layerMask_;
    std::vector<Collider*>& out_;
};

}  // namespace

struct PhysicsWorld::State {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    // Sweep and prune along the three axes: on the alley's lanes of pins it steps and
    // answers queries faster than Bullet's default tree. It holds a fixed number of entries,
    // so it is made anew, twice the size, when full (MakeRoom).
    std::size_t broadphaseRoom = kFirstBroadphaseRoom;
    std::unique_ptr<bt32BitAxisSweep3> broadphase = MakeBroadphase(broadphaseRoom);
    btSequentialImpulseConstraintSolver solver;
    AwakeMotionWorld world{&dispatcher, broadphase.get(), &solver, &configuration};

    std::vector<BodyProxy*> bodies;
    // Records of removed bodies kept for the next ones: a ball's body made as it is thrown
    // takes one, with its list's room, instead of the heap's. Under AddressSanitizer
    // records go back to the heap, so that the sanitizer sees each one.
    std::vector<BodyProxy*> spareBodies;
    // Fixed colliders and triggers; those whose objects moved since their poses last went to
    // Bullet; and those that game code moved since the last stage. Both lists hold each
    // collider at most once, so they have the room of the first and never grow in play.
    std::vector<ColliderProxy*> fixed;
    std::vector<ColliderProxy*> posesToSync;
    std::vector<ColliderProxy*> moved;

    std::vector<Collider*> results;
    std::size_t awakeBodies = 0;
    // Contact reporting: the bodies struck so far in this stage, and the step's length.
    std::vector<BodyProxy*> struck;
    btScalar step = 0;

    // The lists that hold bodies take the room of the bodies' list. Every record was a body
    // once or was made ahead within that room, so the spares never outnumber it and
    // retiring a record never grows their list; a stage lists each struck body once, so the
    // contact lists never grow in play either.
    void FollowBodiesRoom(std::vector<ContactHit>& contactHits) {
        if (spareBodies.capacity() < bodies.capacity()) {
            spareBodies.reserve(bodies.capacity());
        }
        if (struck.capacity() < bodies.capacity()) {
            struck.reserve(bodies.capacity());
            contactHits.reserve(bodies.capacity());
        }
    }

    BodyProxy* NewBodyRecord() {
        if (spareBodies.empty()) {
            return new BodyProxy;
        }
        BodyProxy* bp = spareBodies.back();
        spareBodies.pop_back();
        return bp;
    }

    void RetireBodyRecord(BodyProxy* bp) {
#if defined(__SANITIZE_ADDRESS__)
        delete bp;
#else
        std::vector<ColliderProxy*> room = std::move(bp->colliders);
        room.clear();
        *bp = BodyProxy{};
        bp->colliders = std::move(room);
        spareBodies.push_back(bp);
#endif
    }

    // Before an entry joins the broadphase: a full one is replaced by one twice its size
    // holding the same entries. Contacts in progress start again (that happens while a scene
    // loads, as its colliders arrive, or when a level outgrows the room).
    void MakeRoom() {
        if (static_cast<std::size_t>(broadphase->getNumHandles()) + 1 < broadphaseRoom) {
            return;
        }
        broadphaseRoom *= 2;
        std::unique_ptr<bt32BitAxisSweep3> larger = MakeBroadphase(broadphaseRoom);
        btCollisionObjectArray& objects = world.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            btCollisionObject& object = *objects[i];
            btBroadphaseProxy* old = object.getBroadphaseHandle();
            const int group = old->m_collisionFilterGroup;
            const int mask = old->m_collisionFilterMask;
            broadphase->destroyProxy(old, &dispatcher);  // its pairs and contacts go too
            btVector3 min, max;
            object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
            object.setBroadphaseHandle(
                larger->createProxy(min, max, object.getCollisionShape()->getShapeType(), &object,
                                    group, mask, &dispatcher));
        }
        world.setBroadphase(larger.get());
        broadphase = std::move(larger);
        for (ColliderProxy* p : fixed) {
            p->roomyBounds = false;  // its new entry holds only its bounds
        }
        for (int i = 0; i < objects.size(); ++i) {
            world.updateSingleAabb(objects[i]);
        }
    }

    // Adds one step's hard contacts to the struck bodies' sums.
    void GatherContacts(float minSpeedChange) {
        const int count = dispatcher.getNumManifolds();
        for (int m = 0; m < count; ++m) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            // Only young contact points are impacts: a body lying on another keeps its old
            // points and is not struck again at every step by its own weight.
            float impulse = 0.0f;
            for (int i = 0; i < manifold->getNumContacts(); ++i) {
                const btManifoldPoint& point = manifold->getContactPoint(i);
                if (point.getLifeTime() <= kImpactSteps) {
                    impulse += point.getAppliedImpulse();
                }
            }
            if (impulse <= 0.0f) {
                continue;
            }
            Strike(manifold->getBody0(), impulse, minSpeedChange);
            Strike(manifold->getBody1(), impulse, minSpeedChange);
        }
    }

    // Bullet puts a body to sleep once its rest clock passes its global wait; this world's
    // shorter wait runs the clocks of the bodies that are all but still faster by
    // `restClockGain` a step. Only all but still: below Bullet's sleeping speeds a pin
    // balanced just past its tipping point turns slowly for a while before it falls, and
    // must not be put to sleep leaning; it gets Bullet's whole wait.
    //
    // A body set down at rest (SetDownAtRest) skips the wait: once all but still it is put
    // to sleep at the next step, with the contacts it has made by then. Moving at Bullet's
    // sleeping speeds, or falling asleep, ends that.
    void AdvanceRestClocks(btScalar restClockGain) {
        for (BodyProxy* bp : bodies) {
            btRigidBody& body = *bp->body;
            const btScalar resting = body.getDeactivationTime();
            if (body.getActivationState() != ACTIVE_TAG) {
                bp->setDown = bp->setDown && body.isActive();
                continue;
            }
            if (resting <= 0) {
                bp->setDown = false;
                continue;
            }
            const btScalar linear = kStillFraction * body.getLinearSleepingThreshold();
            const btScalar angular = kStillFraction * body.getAngularSleepingThreshold();
            if (body.getLinearVelocity().length2() < linear * linear &&
                body.getAngularVelocity().length2() < angular * angular) {
                body.setDeactivationTime(bp->setDown ? std::max(resting, gDeactivationTime) + step
                                                     : resting + restClockGain);
            }
        }
    }

    // Where the compound bodies that may be swept stand before a step.
    void NoteCompoundOrigins() {
        for (BodyProxy* bp : bodies) {
            if (bp->sweepRadius > 0 && bp->body->isActive()) {
                bp->originBeforeStep = bp->body->getWorldTransform().getOrigin();
            }
        }
    }

    // A compound body that a step moved further than its inner sphere is swept back along
    // the step: if the sphere meets a fixed collider head on, the body stops where it
    // touched (turned as the step left it, its velocity kept), and the next step's
    // contacts push it off, as Bullet does for the bodies it sweeps itself.
    void SweepCompounds() {
        for (BodyProxy* bp : bodies) {
            btRigidBody& body = *bp->body;
            if (bp->sweepRadius <= 0 || !body.isActive() || body.isStaticOrKinematicObject()) {
                continue;
            }
            const btVector3 from = bp->originBeforeStep;
            const btVector3 to = body.getWorldTransform().getOrigin();
            if ((to - from).length2() <= bp->sweepRadius * bp->sweepRadius) {
                continue;
            }
            btSphereShape sphere(0.9f * bp->sweepRadius);
            const btQuaternion turn = body.getWorldTransform().getRotation();
            WallAhead wall(from, to);
            world.convexSweepTest(&sphere, btTransform(turn, from), btTransform(turn, to), wall);
            if (!wall.hasHit()) {
                continue;
            }
            btTransform stopped = body.getWorldTransform();
            stopped.setOrigin(from.lerp(to, wall.m_closestHitFraction));
            body.setWorldTransform(stopped);
            body.setInterpolationWorldTransform(stopped);
            world.updateSingleAabb(&body);
        }
    }

    void NoteVelocities() {
        for (BodyProxy* bp : bodies) {
            bp->velocityBeforeStep = bp->body->getLinearVelocity();
        }
    }

    void Strike(const btCollisionObject* object, float impulse, float minSpeedChange) {
        if (object->getUserIndex() != kBodyProxy) {
            return;
        }
        auto* bp = static_cast<BodyProxy*>(object->getUserPointer());
        const btRigidBody& body = *bp->body;
        const float speedChange = impulse * body.getInvMass();
        if (speedChange < minSpeedChange) {
            return;
        }
        // Struck means its motion changed: pushes that only hold it up against gravity (a
        // heavy body lying on it, a slow roll) leave its velocity as gravity alone would.
        const btVector3 freeFall = bp->velocityBeforeStep + body.getGravity() * step;
        if ((body.getLinearVelocity() - freeFall).length() < minSpeedChange) {
            return;
        }
        bp->hitImpulse += impulse;
        bp->hitPeakSpeedChange = std::max(bp->hitPeakSpeedChange, speedChange);
        if (!bp->hitListed) {
            bp->hitListed = true;
            struck.push_back(bp);
        }
    }

    void AddFixed(ColliderProxy& p, const Pose& pose) {
        const Collider& c = *p.collider;
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(p.shape.get());
        object->setWorldTransform(FixedTransform(c, pose));
        object->setFriction(c.Friction());
        object->setRestitution(c.Restitution());
        object->setRollingFriction(c.RollingFriction());
        object->setUserPointer(&p);
        object->setUserIndex(kFixedColliderProxy);
        int group = kFixedGroup;
        int mask = kFixedMask;
        if (c.IsTrigger()) {
            object->setCollisionFlags(object->getCollisionFlags() |
                                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
            group = kTriggerGroup;
            mask = kTriggerMask;
        } else {
            // Kinematic, so that when game code moves it, it wakes what it pushes.
            object->setCollisionFlags(object->getCollisionFlags() |
                                      btCollisionObject::CF_KINEMATIC_OBJECT);
        }
        object->setActivationState(ISLAND_SLEEPING);
        MakeRoom();
        world.addCollisionObject(object.get(), group, mask);
        p.fixed = std::move(object);
        p.roomyBounds = false;
        p.body = nullptr;
        p.fixedIndex = fixed.size();
        fixed.push_back(&p);
        if (posesToSync.capacity() < fixed.capacity()) {
            posesToSync.reserve(fixed.capacity());
            moved.reserve(fixed.capacity());
        }
        // The pose was just read, so the transform tells of its next change.
        p.poseQueue = &posesToSync;
        p.StartWatching(c.GetTransform());
    }

    // Takes a fixed collider out of its transform's chain of watchers.
    static void StopWatching(ColliderProxy& p) {
        p.StopWatching(p.collider->GetTransform());
        p.poseQueue = nullptr;
    }

    void RemoveFixed(ColliderProxy& p) {
        StopWatching(p);
        world.removeCollisionObject(p.fixed.get());
        p.fixed.reset();
        ColliderProxy* last = fixed.back();
        fixed[p.fixedIndex] = last;
        last->fixedIndex = p.fixedIndex;
        fixed.pop_back();
        if (p.queued) {
            std::erase(posesToSync, &p);
            p.queued = false;
        }
        if (p.movedSinceStage) {
            std::erase(moved, &p);
            p.movedSinceStage = false;
        }
    }

    // Brings a fixed collider to its object's pose. A move is remembered until the next
    // physics stage, which wakes the bodies the collider then overlaps.
    void SyncFixed(ColliderProxy& p) {
        Pose pose = ReadPose(p.collider->GetTransform());
        if (pose.scale != p.syncedScale) {
            // A new size (an item growing on a shelf): a new shape of the same kind in the
            // same broadphase entry; the pairs made for the old one go, and the next step
            // makes them anew.
            p.syncedScale = pose.scale;
            std::unique_ptr<btCollisionShape> resized = MakeShape(p.collider->Scaled(pose.scale));
            p.fixed->setCollisionShape(resized.get());
            world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
                p.fixed->getBroadphaseHandle(), &dispatcher);
            p.shape = std::move(resized);
        } else if (pose.position == p.syncedPosition && pose.rotation == p.syncedRotation) {
            return;
        }
        p.syncedPosition = pose.position;
        p.syncedRotation = pose.rotation;
        const btTransform placed = FixedTransform(*p.collider, pose);
        p.fixed->setWorldTransform(placed);
        ContactBounds(*p.fixed->getCollisionShape(), placed, p.boundsMin, p.boundsMax);
        if (!p.roomyBounds || !Contains(p.entryMin, p.entryMax, p.boundsMin, p.boundsMax)) {
            const btVector3 room(kMovingBoundsRoom, kMovingBoundsRoom, kMovingBoundsRoom);
            p.entryMin = p.boundsMin - room;
            p.entryMax = p.boundsMax + room;
            p.roomyBounds = true;
            broadphase->setAabb(p.fixed->getBroadphaseHandle(), p.entryMin, p.entryMax,
                                &dispatcher);
        }
        if (!p.movedSinceStage) {
            p.movedSinceStage = true;
            moved.push_back(&p);
        }
    }

    // A fixed collider that game code moved wakes the sleeping bodies that its bounds now
    // overlap, as Bullet wakes whatever an awake kinematic object has a pair with; but the
    // collider itself stays asleep to Bullet, which would otherwise refresh its bounds at
    // every step of the stage though only game code moves it.
    void WakeBodiesNearMovedColliders() {
        if (moved.empty()) {
            return;
        }
        btBroadphasePairArray& pairs =
            broadphase->getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            auto* a = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
            auto* b = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
            WakeIfNear(*a, *b);
            WakeIfNear(*b, *a);
        }
        for (ColliderProxy* p : moved) {
            p->movedSinceStage = false;
        }
        moved.clear();
    }

    static void WakeIfNear(const btCollisionObject& mover, btCollisionObject& other) {
        if (mover.getUserIndex() != kFixedColliderProxy || other.getUserIndex() != kBodyProxy ||
            other.isActive() || other.isStaticOrKinematicObject()) {
            return;
        }
        const auto& moved = *static_cast<const ColliderProxy*>(mover.getUserPointer());
        if (!moved.movedSinceStage) {
            return;
        }
        // The pair may come only of the room about the collider's bounds: it wakes what its
        // own bounds reach, as when Bullet made the pair from them.
        btVector3 min, max;
        ContactBounds(*other.getCollisionShape(), other.getWorldTransform(), min, max);
        if (TestAabbAgainstAabb2(moved.boundsMin, moved.boundsMax, min, max)) {
            other.activate();
        }
    }

    // Brings the fixed colliders whose objects moved to their poses: before each stage and
    // each query, so that both see where game code has put things.
    void SyncMovedPoses() {
        for (ColliderProxy* p : posesToSync) {
            p->queued = false;
            SyncFixed(*p);
        }
        posesToSync.clear();
    }

    // Makes the body's Bullet shape from its colliders (with `reshape`, the colliders' own
    // shapes anew for the object's scale) and (re)enters the body into the world.
    void BuildBodyShape(BodyProxy& bp, bool reshape = false) {
        if (bp.body->getBroadphaseHandle() != nullptr) {
            world.removeRigidBody(bp.body.get());
        }
        if (reshape) {
            for (ColliderProxy* c : bp.colliders) {
                c->shape = MakeShape(c->collider->Scaled(bp.syncedScale));
                c->syncedScale = bp.syncedScale;
            }
        }
        btCollisionShape* shape = nullptr;
        bp.compound.reset();
        if (bp.colliders.empty()) {
            if (bp.empty == nullptr) {
                bp.empty = std::make_unique<btEmptyShape>();
            }
            shape = bp.empty.get();
        } else if (bp.colliders.size() == 1 && bp.colliders.front()->collider->Center() == Vec3{}) {
            shape = bp.colliders.front()->shape.get();
        } else {
            bp.compound =
                std::make_unique<btCompoundShape>(false, static_cast<int>(bp.colliders.size()));
            for (ColliderProxy* c : bp.colliders) {
                Vec3 offset = Scale(c->collider->Center(), bp.syncedScale);
                btTransform local(btQuaternion::getIdentity(), ToBullet(offset));
                bp.compound->addChildShape(local, c->shape.get());
            }
            shape = bp.compound.get();
        }
        bp.body->setCollisionShape(shape);
        ApplyBodySettings(bp);
        MakeRoom();
        world.addRigidBody(bp.body.get(), kBodyGroup, kBodyMask);
        if (bp.rigidbody->IsKinematic()) {
            bp.body->setActivationState(ISLAND_SLEEPING);  // frozen until game code moves it
        } else {
            bp.body->activate(true);
        }
    }

    void ApplyGravity(BodyProxy& bp) {
        const Rigidbody& rb = *bp.rigidbody;
        bp.body->setGravity(rb.UseGravity() && !rb.IsKinematic() ? world.getGravity()
                                                                 : btVector3(0, 0, 0));
    }

    // Mass, kinematic flag, damping, surface and continuous collision from the component.
    void ApplyBodySettings(BodyProxy& bp) {
        btRigidBody& body = *bp.body;
        const Rigidbody& rb = *bp.rigidbody;
        int flags = body.getCollisionFlags();
        if (rb.IsKinematic()) {
            // No inverse mass, so contacts never push it; but not flagged static, which
            // would drop it from the bodies Bullet integrates once it is dynamic again.
            body.setMassProps(0.0f, btVector3(0, 0, 0));
            body.setCollisionFlags((flags & ~btCollisionObject::CF_STATIC_OBJECT) |
                                   btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            btVector3 inertia(0, 0, 0);
            if (!bp.colliders.empty()) {
                body.getCollisionShape()->calculateLocalInertia(rb.Mass(), inertia);
            }
            body.setMassProps(rb.Mass(), inertia);
        }
        body.updateInertiaTensor();
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setDamping(rb.Drag(), rb.AngularDrag());
        ApplyGravity(bp);
        if (!bp.colliders.empty()) {
            const Collider& first = *bp.colliders.front()->collider;
            body.setFriction(first.Friction());
            body.setRestitution(first.Restitution());
            body.setRollingFriction(first.RollingFriction());
        }
        // Continuous collision: once a step moves the body further than its smallest half
        // size, Bullet sweeps a sphere inside it along the step, so that small fast bodies
        // (balls, flying pins) cannot pass through a pin or a wall between two steps. Below
        // that, the overlap a step leaves is shallow enough to be pushed back the right way.
        float smallest = 0.0f;
        if (bp.colliders.size() == 1 && bp.compound == nullptr) {
            Collider::ScaledShape s = bp.colliders.front()->collider->Scaled(bp.syncedScale);
            smallest = s.kind == Collider::ShapeKind::Box ? MinComponent(AtLeastMin(s.halfExtents))
                                                          : std::max(s.radius, kMinDimension);
            if (s.kind == Collider::ShapeKind::Cylinder || s.kind == Collider::ShapeKind::Capsule) {
                smallest = std::min(smallest, std::max(0.5f * s.height, kMinDimension));
            }
        }
        body.setCcdMotionThreshold(smallest);
        // Bullet sweeps only bodies of one convex shape; a compound one (a pin of a body, a
        // neck and a head) is swept by the world after each step instead (SweepCompounds),
        // with the largest sphere about its centre inside one of its shapes.
        bp.sweepRadius = 0.0f;
        if (bp.compound != nullptr) {
            for (const ColliderProxy* c : bp.colliders) {
                const Collider& collider = *c->collider;
                bp.sweepRadius = std::max(
                    bp.sweepRadius, InscribedRadius(collider.Scaled(bp.syncedScale),
                                                    -Scale(collider.Center(), bp.syncedScale)));
            }
        }
        body.setCcdSweptSphereRadius(0.9f * smallest);
    }

    // Puts a body back at the pose last exchanged with its transform, at rest.
    void ResetBody(BodyProxy& bp) {
        PlaceBody(bp, {bp.syncedPosition, bp.syncedRotation, bp.syncedScale});
        bp.body->setLinearVelocity(btVector3(0, 0, 0));
        bp.body->setAngularVelocity(btVector3(0, 0, 0));
        bp.body->clearForces();
    }

    void PlaceBody(BodyProxy& bp, const Pose& pose) {
        btTransform t = ToBullet(pose.position, pose.rotation);
        bp.body->setWorldTransform(t);
        bp.body->setInterpolationWorldTransform(t);
        bp.body->activate(true);
        world.updateSingleAabb(bp.body.get());
    }
};

PhysicsWorld::PhysicsWorld() : PhysicsWorld(Settings{}) {}

PhysicsWorld::PhysicsWorld(Settings settings)
    : settings_(settings),
      // Bullet's memory comes from reused blocks (BulletMemory.h) from the first world on.
      state_([] {
          InstallBulletMemory();
          return std::make_unique<State>();
      }()) {
    if (!(settings_.fixedStep > 0.0f) || settings_.maxStepsPerFrame < 1 ||
        settings_.solverIterations < 1 || !(settings_.sleepAfterSeconds >= 0.0f)) {
        throw std::invalid_argument(
            "physics needs a fixed step above 0, at least one step per frame and one solver "
            "pass, and a wait before sleep of 0 or more");
    }
    state_->world.getSolverInfo().m_numIterations = settings_.solverIterations;
    // Sleeping bodies and unmoved fixed colliders keep their bounds; moves update them.
    state_->world.setForceUpdateAllAabbs(false);
    state_->world.setGravity(ToBullet(settings_.gravity));
}

PhysicsWorld::~PhysicsWorld() {
    // Normally every component has left already; let go of any that has not.
    State& s = *state_;
    for (BodyProxy* bp : s.bodies) {
        s.world.removeRigidBody(bp->body.get());
        bp->StopWatching(bp->rigidbody->GetTransform());
        bp->rigidbody->proxy_ = nullptr;
        bp->rigidbody->world_ = nullptr;
        for (ColliderProxy* c : bp->colliders) {
            c->collider->proxy_ = nullptr;
            c->collider->world_ = nullptr;
            delete c;
        }
        delete bp;
    }
    for (BodyProxy* bp : s.spareBodies) {
        delete bp;
    }
    for (ColliderProxy* p : s.fixed) {
        State::StopWatching(*p);
        s.world.removeCollisionObject(p->fixed.get());
        p->collider->proxy_ = nullptr;
        p->collider->world_ = nullptr;
        delete p;
    }
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
    settings_.gravity = gravity;
    state_->world.setGravity(ToBullet(gravity));
    for (BodyProxy* bp : state_->bodies) {
        state_->ApplyGravity(*bp);
        bp->body->activate(true);
    }
}

std::size_t PhysicsWorld::BodyCount() const {
    return state_->bodies.size();
}

std::size_t PhysicsWorld::AwakeBodyCount() const {
    return state_->awakeBodies;
}

void PhysicsWorld::AddCollider(Collider& collider) {
    if (collider.proxy_ != nullptr) {
        return;
    }
    State& s = *state_;
    auto* p = new ColliderProxy;
    p->collider = &collider;
    collider.proxy_ = p;
    Pose pose = ReadPose(collider.GetTransform());
    p->syncedPosition = pose.position;
    p->syncedRotation = pose.rotation;
    p->syncedScale = pose.scale;
    p->shape = MakeShape(collider.Scaled(pose.scale));
    Rigidbody* rb = collider.IsTrigger() ? nullptr : BodyInWorldOn(collider.GetObject());
    if (rb == nullptr) {
        s.AddFixed(*p, pose);
        return;
    }
    BodyProxy& bp = *rb->proxy_;
    p->body = &bp;
    auto at = std::find_if(bp.colliders.begin(), bp.colliders.end(), [&](ColliderProxy* c) {
        return c->collider->Sequence() > collider.Sequence();
    });
    bp.colliders.insert(at, p);
    s.BuildBodyShape(bp);
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    ColliderProxy* p = collider.proxy_;
    if (p == nullptr) {
        return;
    }
    State& s = *state_;
    if (p->body != nullptr) {
        BodyProxy& bp = *p->body;
        std::erase(bp.colliders, p);
        s.BuildBodyShape(bp);  // before the shape goes: the old compound points at it
    } else {
        s.RemoveFixed(*p);
    }
    collider.proxy_ = nullptr;
    delete p;
}

void PhysicsWorld::RebuildCollider(Collider& collider) {
    if (collider.proxy_ == nullptr) {
        return;
    }
    RemoveCollider(collider);
    AddCollider(collider);
}

void PhysicsWorld::AddBody(Rigidbody& rigidbody) {
    if (rigidbody.proxy_ != nullptr) {
        return;
    }
    Object& object = rigidbody.GetObject();
    if (BodyInWorldOn(object) != nullptr) {
        throw std::logic_error("'" + object.Name() + "' has more than one Rigidbody");
    }
    State& s = *state_;
    BodyProxy* bp = s.NewBodyRecord();
    bp->rigidbody = &rigidbody;
    Pose pose = ReadPose(rigidbody.GetTransform());
    bp->syncedPosition = pose.position;
    bp->syncedRotation = pose.rotation;
    bp->syncedScale = pose.scale;
    // The object's fixed colliders become the body's shape.
    for (const auto& component : object.Components()) {
        auto* c = dynamic_cast<Collider*>(component.get());
        if (c == nullptr || c->proxy_ == nullptr || c->IsTrigger()) {
            continue;
        }
        s.RemoveFixed(*c->proxy_);
        c->proxy_->body = bp;
        bp->colliders.push_back(c->proxy_);
    }
    btRigidBody::btRigidBodyConstructionInfo info(rigidbody.Mass(), nullptr, nullptr);
    bp->body = std::make_unique<btRigidBody>(info);
    bp->body->setUserPointer(bp);
    bp->body->setUserIndex(kBodyProxy);
    bp->body->setWorldTransform(ToBullet(pose.position, pose.rotation));
    bp->body->setInterpolationWorldTransform(bp->body->getWorldTransform());
    rigidbody.proxy_ = bp;
    s.BuildBodyShape(*bp);
    if (!rigidbody.IsKinematic()) {
        bp->body->setLinearVelocity(ToBullet(rigidbody._velocity));
        bp->body->setAngularVelocity(ToBullet(rigidbody._angularVelocity));
    }
    bp->index = s.bodies.size();
    bp->wasAwake = true;
    bp->poseMayHaveChanged = true;
    bp->StartWatching(rigidbody.GetTransform());
    s.bodies.push_back(bp);
    s.FollowBodiesRoom(contactHits_);
}

void PhysicsWorld::KeepRoomAhead() {
    State& s = *state_;
    // A quarter as many again as there are bodies, and at least a few: the balls thrown at
    // once until the next copy.
    const std::size_t spares = std::max<std::size_t>(kSpareBodiesAtLeast, s.bodies.size() / 4);
    s.bodies.reserve(s.bodies.size() + spares);
    s.FollowBodiesRoom(contactHits_);
    while (s.spareBodies.size() < spares) {
        auto* bp = new BodyProxy;
        bp->colliders.reserve(kSpareBodyColliders);
        s.spareBodies.push_back(bp);
    }
}

void PhysicsWorld::RemoveBody(Rigidbody& rigidbody) {
    BodyProxy* bp = rigidbody.proxy_;
    if (bp == nullptr) {
        return;
    }
    State& s = *state_;
    if (!rigidbody.IsKinematic()) {
        rigidbody._velocity = FromBullet(bp->body->getLinearVelocity());
        rigidbody._angularVelocity = FromBullet(bp->body->getAngularVelocity());
    }
    s.world.removeRigidBody(bp->body.get());
    bp->StopWatching(rigidbody.GetTransform());
    BodyProxy* last = s.bodies.back();
    s.bodies[bp->index] = last;
    last->index = bp->index;
    s.bodies.pop_back();
    rigidbody.proxy_ = nullptr;
    // Its colliders stay in the world as fixed colliders where the object stands.
    Pose pose = ReadPose(rigidbody.GetTransform());
    for (ColliderProxy* c : bp->colliders) {
        c->syncedPosition = pose.position;
        c->syncedRotation = pose.rotation;
        c->syncedScale = pose.scale;
        s.AddFixed(*c, pose);
    }
    bp->body.reset();
    s.RetireBodyRecord(bp);
}

void PhysicsWorld::RefreshBodySettings(Rigidbody& rigidbody) {
    BodyProxy* bp = rigidbody.proxy_;
    if (bp == nullptr) {
        return;
    }
    state_->ApplyBodySettings(*bp);
    if (rigidbody.IsKinematic()) {
        bp->setDown = false;
        bp->body->setActivationState(ISLAND_SLEEPING);  // frozen until game code moves it
    } else {
        bp->body->setLinearVelocity(ToBullet(rigidbody._velocity));
        bp->body->setAngularVelocity(ToBullet(rigidbody._angularVelocity));
        bp->body->activate(true);
    }
}

void PhysicsWorld::SetDownAtRest(Rigidbody& rigidbody) {
    if (BodyProxy* bp = rigidbody.proxy_) {
        bp->setDown = true;
    }
}

void PhysicsWorld::StepPhysics(const Time& time) {
    State& s = *state_;
    bool anyAwake = false;

    // Push: whatever game code moved since the last stage goes to Bullet first.
    s.SyncMovedPoses();
    if (!measuredFloor_) {
        MeasureFloor();
    }
    s.WakeBodiesNearMovedColliders();
    for (BodyProxy* bp : s.bodies) {
        if (bp->poseMayHaveChanged) {
            bp->poseMayHaveChanged = false;  // reading the pose below arms the watch again
            Pose pose = ReadPose(bp->rigidbody->GetTransform());
            if (pose.scale != bp->syncedScale) {
                bp->syncedScale = pose.scale;
                s.BuildBodyShape(*bp, true);
            }
            if (pose.position != bp->syncedPosition || pose.rotation != bp->syncedRotation) {
                bp->syncedPosition = pose.position;
                bp->syncedRotation = pose.rotation;
                s.PlaceBody(*bp, pose);
            }
        }
        anyAwake = anyAwake || bp->body->isActive();
    }

    // Fixed steps; time short of a step waits for the next frame.
    const double step = settings_.fixedStep;
    carriedTime_ += std::max(0.0f, time.deltaTime);
    auto steps = static_cast<int>(std::floor(carriedTime_ / step + 1e-4));
    if (steps > settings_.maxStepsPerFrame) {
        steps = settings_.maxStepsPerFrame;
        carriedTime_ = 0.0;
    } else {
        carriedTime_ = std::max(0.0, carriedTime_ - steps * step);
    }
    contactHits_.clear();
    if (!anyAwake) {
        s.awakeBodies = 0;
        return;  // everything asleep and nothing moved: a step would change nothing
    }
    const bool reporting = contactReportSpeed_ > 0.0f;
    s.step = settings_.fixedStep;
    const btScalar restClockGain =
        settings_.sleepAfterSeconds > 0.0f && settings_.sleepAfterSeconds < gDeactivationTime
            ? settings_.fixedStep * (gDeactivationTime / settings_.sleepAfterSeconds - 1.0f)
            : 0.0f;
    for (int i = 0; i < steps; ++i) {
        if (reporting) {
            s.NoteVelocities();
        }
        s.NoteCompoundOrigins();
        s.world.stepSimulation(settings_.fixedStep, 0, settings_.fixedStep);
        ++stepCount_;
        s.SweepCompounds();
        s.AdvanceRestClocks(restClockGain);
        if (reporting) {
            s.GatherContacts(contactReportSpeed_);
        }
    }
    for (BodyProxy* bp : s.struck) {
        contactHits_.push_back(
            {Ref<Rigidbody>(bp->rigidbody), bp->hitImpulse, bp->hitPeakSpeedChange});
        bp->hitImpulse = 0.0f;
        bp->hitPeakSpeedChange = 0.0f;
        bp->hitListed = false;
    }
    s.struck.clear();

    // Pull: the poses of the bodies that moved go back to their transforms.
    std::size_t awake = 0;
    for (BodyProxy* bp : s.bodies) {
        Rigidbody& rb = *bp->rigidbody;
        if (rb.IsKinematic()) {
            continue;
        }
        bool isAwake = bp->body->isActive();
        if ((isAwake || bp->wasAwake) && !BodyIsFinite(*bp->body)) {
            // The step blew up (a huge mass, force or speed): back to where the body was
            // last seen, at rest, before the values reach the transform.
            NonFinite::Report(rb.GetObject(), "pose or velocity from the physics step");
            s.ResetBody(*bp);
        }
        if (isAwake || bp->wasAwake) {
            const btTransform& t = bp->body->getWorldTransform();
            Transform& transform = rb.GetTransform();
            transform.SetPosition(FromBullet(t.getOrigin()));
            transform.SetRotation(FromBullet(t.getRotation()));
            // What the transform holds after its own rounding is what the next push compares.
            bp->syncedPosition = transform.Position();
            bp->syncedRotation = transform.Rotation();
            rb._velocity = FromBullet(bp->body->getLinearVelocity());
            rb._angularVelocity = FromBullet(bp->body->getAngularVelocity());
        }
        bp->wasAwake = isAwake;
        awake += isAwake ? 1 : 0;
    }
    s.awakeBodies = awake;
    StopFallenBodies();
}

void PhysicsWorld::SetContactReporting(float minSpeedChange) {
    contactReportSpeed_ = std::max(0.0f, minSpeedChange);
    if (contactReportSpeed_ == 0.0f) {
        contactHits_.clear();
    }
}

std::span<Collider* const> PhysicsWorld::OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation,
                                                    std::uint32_t layerMask) {
    OverlapBox(center, halfExtents, rotation, layerMask, state_->results);
    return state_->results;
}

std::span<Collider* const> PhysicsWorld::OverlapSphere(Vec3 center, float radius,
                                                       std::uint32_t layerMask) {
    OverlapSphere(center, radius, layerMask, state_->results);
    return state_->results;
}

namespace {

// The colliders in `layerMask` whose shapes touch `query` (standing about the origin, its
// centre at `origin` in the world), in creation order.
void RunQuery(btBroadphaseInterface& broadphase, const PlacedShape& query, Vec3 origin,
              std::uint32_t layerMask, std::vector<Collider*>& out) {
    Vec3 reach = query.BoundsExtents() +
                 Vec3{PlacedShape::kTouchSlack, PlacedShape::kTouchSlack, PlacedShape::kTouchSlack};
    OverlapCollector collector(query, origin, layerMask, out);
    broadphase.aabbTest(ToBullet(origin - reach), ToBullet(origin + reach), collector);
    std::sort(out.begin(), out.end(),
              [](const Collider* a, const Collider* b) { return a->Sequence() < b->Sequence(); });
}

}  // namespace

void PhysicsWorld::OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, std::uint32_t layerMask,
                              std::vector<Collider*>& out) {
    State& s = *state_;
    out.clear();
    s.SyncMovedPoses();
    PlacedShape query = PlacedShape::Box({}, rotation, AtLeastMin(halfExtents));
    RunQuery(*s.broadphase, query, center, layerMask, out);
}

void PhysicsWorld::OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask,
                                 std::vector<Collider*>& out) {
    State& s = *state_;
    out.clear();
    s.SyncMovedPoses();
    PlacedShape query = PlacedShape::Sphere({}, std::max(std::fabs(radius), kMinDimension));
    RunQuery(*s.broadphase, query, center, layerMask, out);
}

void PhysicsWorld::SetKillHeight(float height) {
    hasKillHeight_ = true;
    killHeight_ = height;
}

void PhysicsWorld::ClearKillHeight() {
    hasKillHeight_ = false;
}

std::optional<float> PhysicsWorld::KillHeightInForce() const {
    return hasKillHeight_ ? std::optional<float>(killHeight_) : defaultKillHeight_;
}

void PhysicsWorld::MeasureFloor() {
    measuredFloor_ = true;
    std::optional<btScalar> lowest;
    for (const ColliderProxy* cp : state_->fixed) {
        if (cp->collider->IsTrigger() || !cp->fixed) {
            continue;
        }
        btVector3 min;
        btVector3 max;
        cp->fixed->getCollisionShape()->getAabb(cp->fixed->getWorldTransform(), min, max);
        lowest = lowest ? std::min(*lowest, min.y()) : min.y();
    }
    if (lowest) {
        defaultKillHeight_ = static_cast<float>(*lowest) - kDefaultKillDrop;
    }
}

void PhysicsWorld::StopFallenBodies() {
    const std::optional<float> killHeight = KillHeightInForce();
    const float floor = killHeight.value_or(-kLevelReach);
    // Only bodies the stage just moved can have fallen.
    for (BodyProxy* bp : state_->bodies) {
        Rigidbody& rb = *bp->rigidbody;
        if (!bp->wasAwake || rb.IsKinematic()) {
            continue;
        }
        const Vec3 at = rb.GetTransform().Position();
        // Written so that a position that is not a number counts as gone too.
        const bool inside = at.y >= floor && std::fabs(at.y) <= kLevelReach &&
                            std::fabs(at.x) <= kLevelReach && std::fabs(at.z) <= kLevelReach;
        if (inside) {
            continue;
        }
        rb.SetKinematic(true);
        ++killedBodies_;
    }
}

}  // namespace pinfall
