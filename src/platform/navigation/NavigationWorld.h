#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/SceneService.h"

namespace pinfall {

class Catalog;
class Scene;
class NavigationCore;

// How the navigation mesh is cut from the scene's walkable surfaces: the grid it is built
// on and the standard figure it is made for (the width of the margin kept from walls and
// obstacles, the headroom and the step height).
struct NavMeshSettings {
    float cellSize = 0.25f;       // ground grid, units
    float cellHeight = 0.1f;      // height steps, units
    float agentRadius = 0.5f;     // clearance kept from walls, ledges and obstacles
    float agentHeight = 2.0f;     // headroom needed to stand
    float agentMaxClimb = 0.4f;   // highest step walked up
    float agentMaxSlope = 45.0f;  // steepest walkable ground, degrees
    int tileSize = 32;            // cells along a tile's side; a change rebuilds whole tiles
    // Work done in one frame when the mesh changes: tile rebuilds after obstacles change,
    // and ground tiles re-cut after surfaces change. The rest waits for later frames.
    int tileBuildsPerFrame = 4;
    int groundTilesPerFrame = 2;
};

// The scene's navigation: builds the mesh when the scene starts from the active NavSurface
// and NavObstacle components, keeps it up to date as they are activated, deactivated or
// destroyed (a few tiles a frame, never a whole rebuild), and moves the NavAgent crowd in
// the navigation stage of the frame.
class NavigationWorld : public SceneService {
  public:
    explicit NavigationWorld(Scene& scene, NavMeshSettings settings = {});
    ~NavigationWorld() override;

    void OnSceneStarted() override;
    void StepNavigation(const Time& time) override;

    // True once the mesh has been built (the scene has started and has walkable ground).
    bool IsBuilt() const;
    // True when no change of the mesh waits for a later frame.
    bool IsUpToDate() const;
    // The nearest point of the mesh within `searchHalfExtents` of `point`, if any.
    std::optional<Vec3> ClosestPoint(Vec3 point, Vec3 searchHalfExtents = {2.0f, 4.0f, 2.0f}) const;
    // The corners of the shortest walk from `from` to `to` (both ends included); false when
    // no walk reaches `to`.
    bool FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;
    // Agents in the crowd now.
    int AgentCount() const;
    const NavMeshSettings& Settings() const;

    // The engine side of navigation, for the navigation components.
    NavigationCore& Core() { return *core_; }

  private:
    std::unique_ptr<NavigationCore> core_;
};

// Adds NavSurface, NavObstacle and NavAgent to the catalog.
void RegisterNavigationComponents(Catalog& catalog);

}  // namespace pinfall
