#pragma once

#include <cstdint>
#include <vector>

#include <DetourNavMesh.h>

#include "platform/core/Math.h"

class dtCrowd;
class dtNavMesh;
struct dtCrowdAgent;

namespace pinfall {

class NavAgent;
class NavigationCore;

// Walks the agents over the navigation mesh with Detour's crowd: each step it brings the
// moves that code made to the crowd, picks how each agent steers around its neighbours
// (leading, giving way or passing through), steps the crowd, and writes the agents'
// positions and headings back to their objects.
class CrowdDriver {
  public:
    // `core` answers the crowd's questions about the mesh: nearest points and changes.
    explicit CrowdDriver(const NavigationCore& core) : core_(core) {}
    ~CrowdDriver();
    CrowdDriver(const CrowdDriver&) = delete;
    CrowdDriver& operator=(const CrowdDriver&) = delete;

    // Sets up the crowd on the built mesh, for agents as wide as `maxRadius` at most, and
    // puts the agents waiting for it in.
    void Start(dtNavMesh& navMesh, float maxRadius);
    // One crowd step of `deltaTime` seconds for every agent in the crowd.
    void Step(float deltaTime);
    // The agents in the crowd (registered ones wait for it until the mesh is built).
    int AgentCount() const;

    // Calls from the agents' hooks (see NavigationCore).
    void AgentEnabled(NavAgent& agent);
    void AgentDisabled(NavAgent& agent);
    bool AgentSetDestination(NavAgent& agent, Vec3 target);
    void AgentSetNextPosition(NavAgent& agent, Vec3 position);
    void AgentWarp(NavAgent& agent, Vec3 position);

  private:
    // Puts an agent in action on the mesh point nearest `position`, at rest; `endWalk` also
    // drops its destination and whatever of its path was left, else it walks on from there.
    void Place(NavAgent& agent, Vec3 position, bool endWalk);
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

    const NavigationCore& core_;
    dtNavMesh* navMesh_ = nullptr;
    // Crowd steps taken: spreads the walkers' shortcut checks over frames.
    std::uint64_t crowdSteps_ = 0;
    dtCrowd* crowd_ = nullptr;
    int crowdCapacity_ = 0;
    float crowdMaxRadius_ = 0.0f;
    std::vector<NavAgent*> agents_;        // every agent in action, in the order they came
    std::vector<NavAgent*> byCrowdIndex_;  // crowd slot -> agent
    std::vector<Vec3> pinnedPositions_;    // per crowd slot: where a stopped agent stays
    std::vector<dtPolyRef> pinnedPolys_;
};

}  // namespace pinfall
