#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "game/shared/PickableType.h"
#include "platform/core/Math.h"

namespace pinfall {

class Collider;
class Container;
class PhysicsWorld;

// A carrier's pick-up query: the item sources whose colliders lie in an overlap box around
// the carrier's pick-up volume, on the sources' physics layer. The player and the helpers
// each keep one and run it every frame; it reuses its buffers, so a query allocates nothing
// once warm.
class SourcePickup {
  public:
    // One collider the query found, with the source it belongs to (null if none of its
    // object and ancestors is a ball or box source) and the kind that source gives.
    struct Hit {
        Collider* collider = nullptr;
        Container* source = nullptr;
        PickableType kind = PickableType::Ball;
    };

    // Runs the overlap-box query (the carrier decides the box from its volume: the player
    // searches twice its volume around the bounds' centre, a helper its volume around its
    // transform). Hits come in the physics world's documented order; the span lives until the
    // next query.
    std::span<const Hit> Query(PhysicsWorld& physics, Vec3 centre, Vec3 halfExtents, Quat rotation);

  private:
    std::vector<Collider*> colliders_;
    std::vector<Hit> hits_;
};

}  // namespace pinfall
