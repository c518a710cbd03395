/*
 * Turns a box overlap into a list of hits, one per collider, by looking up each collider's object
 * and ancestors for a ball or box source. Both buffers are members, refilled by each query.
 */
#include "game/items/SourcePickup.h"

#include "game/items/BallContainer.h"
#include "game/items/BoxContainer.h"
#include "game/shared/PhysicsLayers.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace pinfall {

std::span<const SourcePickup::Hit> SourcePickup::Query(PhysicsWorld& physics, Vec3 centre,
                                                       Vec3 halfExtents, Quat rotation) {
    physics.OverlapBox(centre, halfExtents, rotation, layers::kSourceMask, colliders_);
    hits_.clear();
    for (Collider* collider : colliders_) {
        Hit hit;
        hit.collider = collider;
        const Object& object = collider->GetObject();
        if (Container* balls = object.GetComponentInParent<BallContainer>()) {
            hit.source = balls;
            hit.kind = PickableType::Ball;
        } else if (Container* boxes = object.GetComponentInParent<BoxContainer>()) {
            hit.source = boxes;
            hit.kind = PickableType::Box;
        }
        // A collider without a source is kept too, with its kind left at Ball, so check `source`
        // before trusting `kind`.
        hits_.push_back(hit);
    }
    return hits_;
}

}  // namespace pinfall
