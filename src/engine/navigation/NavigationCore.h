#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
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

    // Builds the mesh; throws std::runtime_error saying why when the ground cannot be laid
    // out (a scene that passed the load-time checks below always can).
    void Build();
    void Step(float deltaTime);

    // Load-time checks, run by the components' own checks. A surface whose box is not
    // finite or lies too far out; and, once per scene, walkable ground spread over more tiles
    // than the mesh holds (the line goes with the first surface checked).
    void CheckSurface(const NavSurface& surface, std::vector<std::string>& problems);
    // An obstacle too large to carve, at the pose it is loaded with.
    void CheckObstacle(const NavObstacle& obstacle, std::vector<std::string>& problems) const;

    // Walkable ground covers at most this many tiles (a tile is tileSize cells a side).
    static constexpr std::int64_t kMaxTiles = 4096;
    // World coordinates of walkable and blocked boxes lie within this distance of the origin.
    static constexpr float kMaxCoordinate = 100000.0f;
    // Pieces one obstacle is cut into at most (each touches at most 2 x 2 tiles).
    static constexpr double kMaxPiecesPerObstacle = 1024.0;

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
        bool toldTooLarge = false;     // the "too large to carve" message went out once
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

    // The tile grid over the placed walkable surfaces.
    struct Grid {
        float origin[3] = {};
        float tileWorldSize = 0.0f;
        float heightMin = 0.0f;
        float heightMax = 0.0f;
        std::int64_t tilesX = 0;
        std::int64_t tilesZ = 0;
    };
    // False when there is no placed surface; `problem` set when the ground cannot be laid out.
    bool PlanGrid(Grid& grid, std::string& problem) const;
    // The pieces an obstacle is cut into at its pose now (a count that may be huge).
    double ObstaclePieceCount(const NavObstacle& obstacle) const;
    // The longest side of one obstacle piece.
    float MaxPiece() const;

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
    // A figure standing on its destination with nobody to give way to holds still: the crowd
    // stops steering it (no corners to find, no path to keep up). It walks again once pushed
    // off the spot, sent elsewhere, or when someone it gives way to comes near.
    void HoldOrWalk(NavAgent& agent, const dtCrowdAgent& crowdAgent, int mode);
    void PrepareAgent(NavAgent& agent, dtCrowdAgent& crowdAgent, float deltaTime);
    void FinishAgent(NavAgent& agent, dtCrowdAgent& crowdAgent, float deltaTime);
    void SyncCodeMove(NavAgent& agent, dtCrowdAgent& crowdAgent, Vec3 objectPosition,
                      float deltaTime);
    void WriteObject(NavAgent& agent, Vec3 position);
    int AvoidanceModeFor(const NavAgent& agent, const dtCrowdAgent& crowdAgent) const;
    // Whether a figure stands still with nowhere left to go (at its destination, without one,
    // or stopped).
    static bool IsStanding(const NavAgent& agent);
    // How close a walking figure has come to its destination, and whether it has stood
    // without gaining ground long enough to pass through the others.
    static void ResetHeadway(NavAgent& agent);
    static void TrackHeadway(NavAgent& agent, float deltaTime);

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
    // Bumped whenever tiles of the mesh may have changed: a point's nearest mesh point may
    // have moved.
    std::uint64_t meshChanges_ = 0;
    // Crowd steps taken: spreads the walkers' shortcut checks over frames.
    std::uint64_t crowdSteps_ = 0;

    // The grid of tiles, fixed at build: it covers every placed surface, active or not.
    float origin_[3] = {};
    float tileWorldSize_ = 0.0f;
    float heightMin_ = 0.0f;
    float heightMax_ = 0.0f;
    int tilesX_ = 0;
    int tilesZ_ = 0;

    bool groundChecked_ = false;  // the load-time grid check ran for this scene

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
