#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourObstacleAvoidance.h>

#include "engine/navigation/TileCacheAllocator.h"
#include "engine/navigation/TileCacheCompressor.h"
#include "engine/navigation/TileCacheMeshProcess.h"
#include "platform/core/Math.h"
#include "platform/navigation/NavigationWorld.h"

class dtTileCache;
class dtCrowd;
struct dtCrowdAgent;

namespace pinfall {

class Scene;
class Transform;
class NavAgent;
class NavObstacle;
class NavSurface;

// The navigation machinery behind NavigationWorld: the tiled mesh (ground layers cut from
// the surfaces, obstacles carved by the tile cache), the path queries and the crowd.
class NavigationCore {
  public:
    NavigationCore(Scene& scene, const NavMeshSettings& settings);
    ~NavigationCore();
    NavigationCore(const NavigationCore&) = delete;
    NavigationCore& operator=(const NavigationCore&) = delete;

    void Build();
    void Step(float deltaTime);

    bool IsBuilt() const { return built_; }
    bool IsUpToDate() const;
    std::optional<Vec3> ClosestPoint(Vec3 point, Vec3 halfExtents, dtPolyRef* ref = nullptr) const;
    bool FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;
    int AgentCount() const;
    const NavMeshSettings& Settings() const { return settings_; }

    // Calls from the components' hooks.
    void SurfaceEnabled(NavSurface& surface);
    void SurfaceDisabled(NavSurface& surface);
    void ObstacleEnabled(NavObstacle& obstacle);
    void ObstacleDisabled(NavObstacle& obstacle);
    void AgentEnabled(NavAgent& agent);
    void AgentDisabled(NavAgent& agent);
    bool AgentSetDestination(NavAgent& agent, Vec3 target);
    void AgentSetNextPosition(NavAgent& agent, Vec3 position);

  private:
    // The world-space box of a surface as it joined the mesh.
    struct SurfaceRecord {
        NavSurface* surface = nullptr;
        float corners[8 * 3] = {};
        Vec3 boundsMin;
        Vec3 boundsMax;
    };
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
    };
    struct ObstacleOp {
        bool add = false;
        std::uint32_t recordId = 0;  // add: the record the piece belongs to
        std::uint32_t generation = 0;
        ObstaclePiece piece;
        unsigned int ref = 0;  // remove: the piece to take out
    };
    // One cut layer of a ground tile, ready for the tile cache.
    struct LayerData {
        unsigned char* data = nullptr;
        int size = 0;
    };

    // Mesh building and updating.
    bool ComputeGrid();
    void CutGroundTile(int tx, int tz, std::vector<LayerData>& layers);
    void ReplaceGroundTile(int tx, int tz);
    void MarkGroundDirty(Vec3 boundsMin, Vec3 boundsMax);
    void SnapshotSurface(NavSurface& surface, SurfaceRecord& record) const;
    void CarveObstacle(NavObstacle& obstacle);
    void QueueObstaclePieces(std::uint32_t id, ObstacleRecord& record);
    void QueueObstacleRemoval(ObstacleRecord& record);
    void DetectMovedObstacles();
    void RunObstacleWork(int maxBuilds);

    // The crowd.
    void CreateCrowd(int capacity, float maxRadius);
    void AddToCrowd(NavAgent& agent);
    void RemoveFromCrowd(NavAgent& agent);
    void ApplyParams(NavAgent& agent, int mode);
    void RequestTarget(NavAgent& agent);
    void PrepareAgent(NavAgent& agent, dtCrowdAgent& crowdAgent, float deltaTime);
    void FinishAgent(NavAgent& agent, dtCrowdAgent& crowdAgent, float deltaTime);
    void SyncCodeMove(NavAgent& agent, dtCrowdAgent& crowdAgent, Vec3 objectPosition,
                      float deltaTime);
    void WriteObject(NavAgent& agent, Vec3 position);
    int AvoidanceModeFor(const NavAgent& agent, const dtCrowdAgent& crowdAgent) const;

    Scene& scene_;
    NavMeshSettings settings_;
    TileCacheAllocator allocator_;
    TileCacheCompressor compressor_;
    TileCacheMeshProcess meshProcess_;
    dtTileCache* tileCache_ = nullptr;
    dtNavMesh* navMesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtQueryFilter filter_;
    bool built_ = false;

    // The grid of tiles, fixed at build: it covers every placed surface, active or not.
    float origin_[3] = {};
    float tileWorldSize_ = 0.0f;
    float heightMin_ = 0.0f;
    float heightMax_ = 0.0f;
    int tilesX_ = 0;
    int tilesZ_ = 0;

    std::vector<SurfaceRecord> surfaces_;
    std::vector<std::uint8_t> groundDirty_;
    std::deque<int> groundQueue_;

    std::map<std::uint32_t, ObstacleRecord> obstacles_;
    std::uint32_t nextObstacleId_ = 1;
    std::deque<ObstacleOp> obstacleOps_;
    bool tileCacheIdle_ = true;

    dtCrowd* crowd_ = nullptr;
    int crowdCapacity_ = 0;
    float crowdMaxRadius_ = 0.0f;
    std::vector<NavAgent*> agents_;        // every agent in action, in the order they came
    std::vector<NavAgent*> byCrowdIndex_;  // crowd slot -> agent
    std::vector<Vec3> pinnedPositions_;    // per crowd slot: where a stopped agent stays
    std::vector<dtPolyRef> pinnedPolys_;
};

}  // namespace pinfall
