#pragma once

#include <cstdint>
#include <limits>

#include "platform/core/ComponentType.h"

namespace pinfall {

class NavigationCore;

// A figure's navigation agent: walks its object along the navigation mesh to a destination,
// around obstacles and other agents, turning it to face where it walks (yaw only).
//
// Scene fields:
//   "speed"              float, default 3.5   top walking speed, units per second (>= 0)
//   "acceleration"       float, default 8     units per second squared (>= 0)
//   "angularSpeed"       float, default 120   turning speed, degrees per second (>= 0)
//   "stoppingDistance"   float, default 0     the agent stops once this close to its
//                                             destination (0: it settles onto the point)
//   "radius"             float, default 0.5   body radius for avoiding other agents (> 0)
//   "height"             float, default 2     body height (> 0)
//   "avoidancePriority"  int,   default 50    0 to 99; a lower number is more important:
//                                             near a more important agent (or an equally
//                                             important one made earlier, while either is
//                                             within 2 units of its destination; met on the
//                                             way elsewhere, both) an agent steers and keeps
//                                             its distance, near only others it walks its
//                                             path and lets them give way
//   "updatePosition"     bool,  default true  the agent moves its object
//   "updateRotation"     bool,  default true  the agent turns its object while walking
//
// Enable: the component's own enabled flag. A disabled agent, or one whose object is
// inactive, is out of the crowd; its Destination() reads as kNowhere, a point far from
// anything in the scene, so arrival tests by distance fail until it is enabled again. An
// agent that comes back (enabled, or its object activated) starts at its object's position
// with its destination on that spot: it stands until it is given a new one.
//
// Code that moves the object itself (a figure steered by the pointer) keeps working: in the
// navigation step the agent slides from its last place on the mesh toward the object's new
// position, along walls and obstacles, and puts the object there, so the object never leaves
// the walkable area. A jump of more than kTeleportDistance places the agent at the nearest
// point of the mesh instead. Other agents see such an agent move and avoid it.
class NavAgent : public Component {
    PINFALL_COMPONENT(NavAgent)
  public:
    // What Destination() reads while the agent is out of action: no position lies near it.
    static constexpr Vec3 kNowhere{1.0e9f, 1.0e9f, 1.0e9f};
    // A code move longer than this is a jump to the nearest point of the mesh, not a slide.
    static constexpr float kTeleportDistance = 4.0f;

    // The point the agent walks to, on the mesh (the nearest mesh point to what was asked).
    Vec3 Destination() const;
    // Sends the agent toward `target`; false (and nothing changes) when the agent is out of
    // action or no part of the mesh lies within a few units of the target.
    bool SetDestination(Vec3 target);

    // A stopped agent stays where it is (or where code puts it) and keeps its destination;
    // clearing the flag sends it on.
    bool IsStopped() const { return _isStopped; }
    void SetStopped(bool stopped);

    float Speed() const { return _speed; }
    void SetSpeed(float speed);
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float Height() const { return _height; }
    void SetHeight(float height);
    int AvoidancePriority() const { return _avoidancePriority; }
    void SetAvoidancePriority(int priority) { _avoidancePriority = priority; }

    // The agent's own position on the mesh (where it stands even while it does not move its
    // object). Setting it places the agent there at once (the nearest mesh point) and, while
    // update-position is on, the object with it.
    Vec3 NextPosition() const { return position_; }
    void SetNextPosition(Vec3 position);
    // Puts the agent and, while update-position is on, its object on `position` (the nearest
    // mesh point) and ends its walk there: no speed, no path left, its destination on that
    // spot, so it stands exactly where code placed it until it is given a new destination.
    // Setting the object's position instead would leave the agent its speed and its path,
    // and the next navigation step would carry the figure on. An agent out of action only
    // has its object put there, where it starts when it comes back.
    void Warp(Vec3 position);

    // Off: the agent keeps walking on its own but no longer moves its object. Turned on
    // again, the object is put on the agent's position in the next navigation step.
    bool UpdatePosition() const { return _updatePosition; }
    void SetUpdatePosition(bool update);

    // The agent's walking velocity in the last navigation step (zero while stopped).
    Vec3 Velocity() const { return velocity_; }
    // True while the agent is in the crowd and stands on the mesh.
    bool IsOnMesh() const { return onMesh_; }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class CrowdDriver;
    NavigationCore* Core() const;

    float _speed = 3.5f;
    float _acceleration = 8.0f;
    float _angularSpeed = 120.0f;
    float _stoppingDistance = 0.0f;
    float _radius = 0.5f;
    float _height = 2.0f;
    int _avoidancePriority = 50;
    bool _isStopped = false;
    bool _updatePosition = true;
    bool _updateRotation = true;

    // Kept by the navigation world while the agent is in action.
    int crowdIndex_ = -1;
    bool registered_ = false;
    bool onMesh_ = false;
    bool hasDestination_ = false;
    bool destinationPending_ = false;  // given before the mesh existed; projected when it does
    bool targetDirty_ = false;         // the crowd has not been told the destination yet
    bool paramsDirty_ = true;
    bool stopApplied_ = false;
    bool arrived_ = false;  // stopped by the stopping distance until the next destination
    bool snapObject_ = false;
    int avoidanceMode_ = -1;
    // The target last asked for and the mesh it was placed on: asking for it again on the
    // same mesh is the same walk, with no new search for the nearest mesh point.
    bool askedValid_ = false;
    std::uint64_t askedMeshChanges_ = 0;
    Vec3 askedTarget_;
    mutable NavigationCore* core_ = nullptr;
    bool passingThrough_ = false;  // walks through the crowd until passThroughUntil_ is left
    float closestApproach_ = std::numeric_limits<float>::max();  // since the destination was given
    float withoutHeadway_ = 0.0f;                                // seconds without coming closer
    float passThroughUntil_ = 0.0f;
    Vec3 destination_;
    Vec3 position_;
    Vec3 velocity_;
    Vec3 codeVelocity_;
    Vec3 lastWritten_;
};

}  // namespace pinfall
