#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/navigation/NavigationWorld.h"

class dtTileCache;
class dtNavMesh;

namespace pinfall {

class Scene;
class NavObstacle;

// Cuts the scene's obstacles out of the navigation mesh: each obstacle's box, split into
// pieces the tile cache can hold, goes in as holes where it stands, comes out where it
// leaves, and is cut again when it moves. Changes are queued and handed to the tile cache
// in batches, its tile rebuilds spread over frames.
class ObstacleCarver {
  public:
    explicit ObstacleCarver(const NavMeshSettings& settings) : settings_(settings) {}

    // The tile cache and mesh to carve, once the ground is built.
    void Attach(dtTileCache& tileCache, dtNavMesh& navMesh);
    // Carves every active obstacle of `scene` not carved yet.
    void CarveSceneObstacles(Scene& scene);

    // The load-time check of one obstacle (see NavigationCore::CheckObstacle).
    void CheckObstacle(const NavObstacle& obstacle, std::vector<std::string>& problems) const;

    // Once attached: an obstacle goes in or comes out.
    void ObstacleEnabled(NavObstacle& obstacle);
    void ObstacleDisabled(NavObstacle& obstacle);
    // Queues the obstacles that moved, scaled or turned since they were carved to be cut
    // again.
    void DetectMovedObstacles();
    // Queues the obstacles over the x-z box from `tileMin` to `tileMax` to be cut again (its
    // ground was); false when there is none.
    bool RecarveOver(Vec3 tileMin, Vec3 tileMax);
    // Hands the queued changes to the tile cache and rebuilds the tiles they touch: at most
    // `maxBuilds` rebuilds, or until done when it is negative. Returns the rebuilds made.
    int RunWork(int maxBuilds);
    // No rebuild of the tile cache's is under way.
    bool IsIdle() const { return tileCacheIdle_; }
    // Changes wait to be handed to the tile cache.
    bool HasQueuedWork() const { return !obstacleOps_.empty(); }

  private:
    // One oriented box handed to the tile cache.
    struct ObstaclePiece {
        float center[3] = {};
        float halfExtents[3] = {};
        float yaw = 0.0f;  // radians
        bool aligned = false;
    };
    // A carved obstacle: the pose it was carved at and the tile cache's pieces of it.
    struct ObstacleRecord {
        NavObstacle* obstacle = nullptr;
        Vec3 position;
        Quat rotation;
        Vec3 scale;
        Vec3 boundsMin;
        Vec3 boundsMax;
        std::vector<unsigned int> refs;
        std::uint32_t generation = 0;  // bumped when the pieces are taken out or cut again
        bool toldTooLarge = false;     // the "too large to carve" message went out once
    };
    struct ObstacleOp {
        bool add = false;
        std::uint32_t recordId = 0;  // add: the record the piece belongs to
        std::uint32_t generation = 0;
        ObstaclePiece piece;
        unsigned int ref = 0;  // remove: the piece to take out
    };

    // The pieces an obstacle is cut into at its pose now (a count that may be huge).
    double ObstaclePieceCount(const NavObstacle& obstacle) const;
    // The longest side of one obstacle piece.
    float MaxPiece() const;
    void CarveObstacle(NavObstacle& obstacle);
    void QueueObstaclePieces(std::uint32_t id, ObstacleRecord& record);
    void QueueObstacleRemoval(ObstacleRecord& record);

    const NavMeshSettings& settings_;
    dtTileCache* tileCache_ = nullptr;
    dtNavMesh* navMesh_ = nullptr;
    std::map<std::uint32_t, ObstacleRecord> obstacles_;
    std::uint32_t nextObstacleId_ = 1;
    std::deque<ObstacleOp> obstacleOps_;
    bool tileCacheIdle_ = true;
};

}  // namespace pinfall
