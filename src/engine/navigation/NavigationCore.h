#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/navigation/CrowdDriver.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/ObstacleCarver.h"
#include "platform/core/Math.h"
#include "platform/navigation/NavigationWorld.h"

namespace pinfall {

class Scene;
class NavAgent;
class NavObstacle;
class NavSurface;

// The navigation machinery behind NavigationWorld: the tiled mesh (ground layers cut from
// the surfaces by NavMeshBuilder, obstacles carved by ObstacleCarver through the tile
// cache), the path queries and the crowd (CrowdDriver). It orders their work in a build and
// in each step.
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
    // How far about a point its nearest mesh point is looked for.
    static constexpr Vec3 kSearchHalfExtents{2.0f, 4.0f, 2.0f};

    bool IsBuilt() const { return built_; }
    bool IsUpToDate() const;
    std::optional<Vec3> ClosestPoint(Vec3 point, Vec3 halfExtents, dtPolyRef* ref = nullptr) const;
    bool FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;
    int AgentCount() const;
    const NavMeshSettings& Settings() const { return settings_; }
    // Bumped whenever tiles of the mesh may have changed: a point's nearest mesh point may
    // have moved.
    std::uint64_t MeshChanges() const { return meshChanges_; }
    // The path queries and their filter, for the crowd's corridors.
    dtNavMeshQuery* Query() const { return query_; }
    const dtQueryFilter& Filter() const { return filter_; }

    // Calls from the components' hooks.
    void SurfaceEnabled(NavSurface& surface);
    void SurfaceDisabled(NavSurface& surface);
    void ObstacleEnabled(NavObstacle& obstacle);
    void ObstacleDisabled(NavObstacle& obstacle);
    void AgentEnabled(NavAgent& agent);
    void AgentDisabled(NavAgent& agent);
    bool AgentSetDestination(NavAgent& agent, Vec3 target);
    void AgentSetNextPosition(NavAgent& agent, Vec3 position);
    void AgentWarp(NavAgent& agent, Vec3 position);

  private:
    Scene& scene_;
    NavMeshSettings settings_;  // before the parts, which keep a reference to it
    NavMeshBuilder builder_;
    ObstacleCarver carver_;
    CrowdDriver crowd_;
    dtNavMeshQuery* query_ = nullptr;
    dtQueryFilter filter_;
    bool built_ = false;
    std::uint64_t meshChanges_ = 0;
};

}  // namespace pinfall
