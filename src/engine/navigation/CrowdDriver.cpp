#include "engine/navigation/CrowdDriver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include <DetourCrowd.h>

#include "engine/core/NonFinite.h"
#include "engine/navigation/NavigationCore.h"
#include "engine/navigation/NavigationMath.h"
#include "platform/core/FloatMaths.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavAgent.h"

namespace pinfall {

namespace {

constexpr int kFirstCrowdCapacity = 64;
// Below this walking speed a figure keeps its heading, so it does not spin on the spot
// while it settles onto its destination.
constexpr float kTurnMinSpeed = 0.2f;

// Crowd steering modes an agent switches between by the priorities around it.
constexpr int kModeLead = 0;   // walks its path; less important agents give way
constexpr int kModeYield = 1;  // steers around its neighbours
// Walks through its neighbours, who step aside: for a figure that has gained no ground for
// a while. Figures bound for one spot (customers paying at a till) or meeting head on
// where there is no room to step aside would otherwise hold each other there for good.
constexpr int kModePassThrough = 2;
// Seconds without coming closer to its destination after which a walking figure passes
// through; closer means by this much.
constexpr float kStuckSeconds = 1.5f;
constexpr float kHeadway = 0.1f;
// Passing through lasts until the figure has come this much closer, or has a new destination.
constexpr float kPassThroughHeadway = 1.0f;
// Nearer than this a figure stands at its destination: nothing left to gain.
constexpr float kAtDestination = 0.05f;
// The neighbour range of a figure passing through: nobody is that close but on top of it.
constexpr float kPassThroughQueryRange = 0.001f;
// An agent this close to its destination is arriving there.
constexpr float kArrivingDistance = 2.0f;
// Slower than this, and with nowhere left to go, a figure stands.
constexpr float kStandingSpeed = 0.1f;

constexpr unsigned char kBaseFlags =
    DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
// A walker looks for a shortcut (a ray along the mesh to the corner after next) once in this
// many frames, the walkers in turn: a shortcut seen a few frames late is not one a player
// could tell, and the ray was a tenth of the crowd's step.
constexpr std::uint64_t kShortcutCheckFrames = 4;

}  // namespace

CrowdDriver::~CrowdDriver() {
    for (NavAgent* agent : agents_) {
        agent->crowdIndex_ = -1;
        agent->registered_ = false;
    }
    dtFreeCrowd(crowd_);
}

void CrowdDriver::Start(dtNavMesh& navMesh, float maxRadius) {
    navMesh_ = &navMesh;
    CreateCrowd(kFirstCrowdCapacity, maxRadius);
    const std::vector<NavAgent*> waiting = agents_;
    for (NavAgent* agent : waiting) {
        AddToCrowd(*agent);
    }
}

void CrowdDriver::Step(float deltaTime) {
    if (crowd_ == nullptr || deltaTime <= 0.0f) {
        return;
    }
    for (NavAgent* agent : agents_) {
        if (agent->crowdIndex_ >= 0) {
            PrepareAgent(*agent, *crowd_->getEditableAgent(agent->crowdIndex_), deltaTime);
        }
    }
    crowd_->update(deltaTime, nullptr);
    ++crowdSteps_;
    for (NavAgent* agent : agents_) {
        if (agent->crowdIndex_ >= 0) {
            FinishAgent(*agent, *crowd_->getEditableAgent(agent->crowdIndex_), deltaTime);
        }
    }
}

int CrowdDriver::AgentCount() const {
    int count = 0;
    for (const NavAgent* agent : agents_) {
        count += agent->crowdIndex_ >= 0 ? 1 : 0;
    }
    return count;
}

void CrowdDriver::CreateCrowd(int capacity, float maxRadius) {
    std::vector<NavAgent*> moving;
    for (NavAgent* agent : agents_) {
        if (agent->crowdIndex_ >= 0) {
            moving.push_back(agent);
            agent->crowdIndex_ = -1;
        }
    }
    dtFreeCrowd(crowd_);
    crowd_ = dtAllocCrowd();
    if (!crowd_->init(capacity, maxRadius, navMesh_)) {
        throw std::runtime_error("navigation: cannot set up the crowd");
    }
    crowdCapacity_ = capacity;
    crowdMaxRadius_ = maxRadius;
    byCrowdIndex_.assign(static_cast<std::size_t>(capacity), nullptr);
    pinnedPositions_.assign(static_cast<std::size_t>(capacity), Vec3{});
    pinnedPolys_.assign(static_cast<std::size_t>(capacity), 0);
    crowd_->getEditableFilter(0)->setIncludeFlags(kWalkablePolyFlag);
    crowd_->getEditableFilter(0)->setExcludeFlags(0);

    dtObstacleAvoidanceParams avoidance{};
    avoidance.velBias = 0.5f;
    avoidance.weightDesVel = 2.0f;
    avoidance.weightCurVel = 0.75f;
    avoidance.weightSide = 0.75f;
    avoidance.weightToi = 2.5f;
    avoidance.horizTime = 2.5f;
    avoidance.gridSize = 33;
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 2;
    crowd_->setObstacleAvoidanceParams(0, &avoidance);

    // Agents that were walking go into the new crowd where they were, toward where they went.
    for (NavAgent* agent : moving) {
        const Float3 at(agent->position_);
        dtCrowdAgentParams params{};
        agent->avoidanceMode_ = -1;
        agent->paramsDirty_ = true;
        const int index = crowd_->addAgent(at.v, &params);
        agent->crowdIndex_ = index;
        byCrowdIndex_[static_cast<std::size_t>(index)] = agent;
        ApplyParams(*agent, kModeYield);
        agent->targetDirty_ = agent->hasDestination_ && !agent->arrived_;
        agent->stopApplied_ = false;
    }
}

void CrowdDriver::ApplyParams(NavAgent& agent, int mode) {
    dtCrowdAgentParams params{};
    params.radius = agent._radius;
    params.height = agent._height;
    params.maxAcceleration = agent._acceleration;
    params.maxSpeed = agent._speed;
    params.collisionQueryRange =
        mode == kModePassThrough ? kPassThroughQueryRange : agent._radius * 8.0f;
    params.pathOptimizationRange = agent._radius * 30.0f;
    // No separation push: it reaches as far as the avoidance range and would hold a figure
    // short of a destination that lies toward a neighbour.
    params.separationWeight = 0.0f;
    params.updateFlags = kBaseFlags;
    if (mode == kModeYield) {
        params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    }
    params.obstacleAvoidanceType = 0;
    params.queryFilterType = 0;
    params.userData = &agent;
    crowd_->updateAgentParameters(agent.crowdIndex_, &params);
    agent.avoidanceMode_ = mode;
    agent.paramsDirty_ = false;
}

void CrowdDriver::AgentEnabled(NavAgent& agent) {
    if (agent.registered_) {
        return;
    }
    agent.registered_ = true;
    agents_.push_back(&agent);
    agent.position_ = agent.GetTransform().Position();
    agent.destination_ = agent.position_;
    agent.hasDestination_ = false;
    agent.destinationPending_ = false;
    if (crowd_ != nullptr) {
        AddToCrowd(agent);
    }
}

void CrowdDriver::AgentDisabled(NavAgent& agent) {
    if (!agent.registered_) {
        return;
    }
    RemoveFromCrowd(agent);
    agents_.erase(std::find(agents_.begin(), agents_.end(), &agent));
    agent.registered_ = false;
    agent.hasDestination_ = false;
    agent.destinationPending_ = false;
    agent.velocity_ = {};
}

void CrowdDriver::AddToCrowd(NavAgent& agent) {
    if (agent.crowdIndex_ >= 0) {
        return;
    }
    if (AgentCount() >= crowdCapacity_) {
        CreateCrowd(crowdCapacity_ * 2, crowdMaxRadius_);
    }
    const Vec3 objectPosition = agent.GetTransform().Position();
    const Float3 at(objectPosition);
    dtCrowdAgentParams params{};
    params.radius = agent._radius;
    params.height = agent._height;
    params.collisionQueryRange = agent._radius * 8.0f;
    params.pathOptimizationRange = agent._radius * 30.0f;
    const int index = crowd_->addAgent(at.v, &params);
    if (index < 0) {
        throw std::runtime_error("navigation: the crowd refused an agent");
    }
    agent.crowdIndex_ = index;
    byCrowdIndex_[static_cast<std::size_t>(index)] = &agent;
    ApplyParams(agent, kModeYield);
    const dtCrowdAgent* placed = crowd_->getAgent(index);
    agent.position_ = NavigationMath::ToVec3(placed->npos);
    agent.onMesh_ = placed->state == DT_CROWDAGENT_STATE_WALKING;
    agent.lastWritten_ = objectPosition;
    agent.velocity_ = {};
    agent.codeVelocity_ = {};
    agent.stopApplied_ = false;
    agent.arrived_ = false;
    agent.targetDirty_ = false;
    agent.snapObject_ = false;
    if (agent.destinationPending_) {
        const Vec3 wanted = agent.destination_;
        agent.hasDestination_ = false;
        agent.destinationPending_ = false;
        AgentSetDestination(agent, wanted);
    }
    if (!agent.hasDestination_) {
        agent.destination_ = agent.position_;
    }
}

void CrowdDriver::RemoveFromCrowd(NavAgent& agent) {
    if (agent.crowdIndex_ < 0) {
        return;
    }
    crowd_->removeAgent(agent.crowdIndex_);
    byCrowdIndex_[static_cast<std::size_t>(agent.crowdIndex_)] = nullptr;
    agent.crowdIndex_ = -1;
    agent.onMesh_ = false;
}

bool CrowdDriver::AgentSetDestination(NavAgent& agent, Vec3 target) {
    if (!NonFinite::IsFinite(target)) {
        NonFinite::Report(agent.GetObject(), "navigation destination");
        return false;
    }
    if (!agent.registered_) {
        return false;
    }
    if (crowd_ == nullptr) {
        // The mesh is not there yet: keep the wish and place it on the mesh when it is.
        agent.destination_ = target;
        agent.hasDestination_ = true;
        agent.destinationPending_ = true;
        return true;
    }
    // Figures ask for their destination every frame: the same target on the same mesh
    // lands on the same mesh point.
    if (agent.hasDestination_ && agent.askedValid_ &&
        agent.askedMeshChanges_ == core_.MeshChanges() && target == agent.askedTarget_) {
        return true;
    }
    const std::optional<Vec3> onMesh =
        core_.ClosestPoint(target, NavigationCore::kSearchHalfExtents);
    if (!onMesh) {
        return false;
    }
    agent.askedValid_ = true;
    agent.askedMeshChanges_ = core_.MeshChanges();
    agent.askedTarget_ = target;
    if (agent.hasDestination_ && (*onMesh - agent.destination_).SquaredLength() < 1e-10f) {
        return true;  // the same walk: keep the path already planned
    }
    agent.destination_ = *onMesh;
    agent.hasDestination_ = true;
    agent.arrived_ = false;
    agent.targetDirty_ = true;
    ResetHeadway(agent);
    return true;
}

void CrowdDriver::ResetHeadway(NavAgent& agent) {
    agent.closestApproach_ = std::numeric_limits<float>::max();
    agent.withoutHeadway_ = 0.0f;
    agent.passingThrough_ = false;
}

void CrowdDriver::TrackHeadway(NavAgent& agent, float deltaTime) {
    const bool walking =
        agent.hasDestination_ && !agent.arrived_ && !agent._isStopped && agent.onMesh_;
    const float left = Distance(agent.position_, agent.destination_);
    if (!walking || left < kAtDestination) {
        agent.withoutHeadway_ = 0.0f;
        agent.passingThrough_ = false;
        agent.closestApproach_ = std::min(agent.closestApproach_, left);
        return;
    }
    if (agent.passingThrough_) {
        if (left <= agent.passThroughUntil_) {
            agent.passingThrough_ = false;
            agent.closestApproach_ = left;
            agent.withoutHeadway_ = 0.0f;
        }
        return;
    }
    if (left < agent.closestApproach_ - kHeadway) {
        agent.closestApproach_ = left;
        agent.withoutHeadway_ = 0.0f;
        return;
    }
    agent.withoutHeadway_ += deltaTime;
    if (agent.withoutHeadway_ >= kStuckSeconds) {
        agent.passingThrough_ = true;
        agent.passThroughUntil_ = std::max(0.0f, left - kPassThroughHeadway);
    }
}

void CrowdDriver::AgentSetNextPosition(NavAgent& agent, Vec3 position) {
    if (!NonFinite::IsFinite(position)) {
        NonFinite::Report(agent.GetObject(), "navigation position");
        return;
    }
    if (!agent.registered_) {
        return;
    }
    Place(agent, position, false);
}

void CrowdDriver::AgentWarp(NavAgent& agent, Vec3 position) {
    if (!NonFinite::IsFinite(position)) {
        NonFinite::Report(agent.GetObject(), "navigation warp");
        return;
    }
    if (!agent.registered_) {
        agent.position_ = position;
        if (agent._updatePosition) {
            agent.GetTransform().SetPosition(position);
        }
        return;
    }
    Place(agent, position, true);
}

void CrowdDriver::Place(NavAgent& agent, Vec3 position, bool endWalk) {
    dtPolyRef ref = 0;
    const std::optional<Vec3> onMesh =
        crowd_ != nullptr ? core_.ClosestPoint(position, NavigationCore::kSearchHalfExtents, &ref)
                          : std::nullopt;
    const Vec3 placed = onMesh ? *onMesh : position;
    if (agent.crowdIndex_ >= 0 && onMesh) {
        dtCrowdAgent* crowdAgent = crowd_->getEditableAgent(agent.crowdIndex_);
        const Float3 at(placed);
        crowdAgent->corridor.reset(ref, at.v);
        crowdAgent->boundary.reset();
        std::copy(at.v, at.v + 3, crowdAgent->npos);
        std::fill(crowdAgent->vel, crowdAgent->vel + 3, 0.0f);
        std::fill(crowdAgent->dvel, crowdAgent->dvel + 3, 0.0f);
        std::fill(crowdAgent->nvel, crowdAgent->nvel + 3, 0.0f);
        crowdAgent->state = DT_CROWDAGENT_STATE_WALKING;
        agent.onMesh_ = true;
        if (!endWalk && agent.hasDestination_ && !agent.arrived_ && !agent._isStopped) {
            agent.targetDirty_ = true;
        }
        if (agent._isStopped) {
            pinnedPositions_[static_cast<std::size_t>(agent.crowdIndex_)] = placed;
            pinnedPolys_[static_cast<std::size_t>(agent.crowdIndex_)] = ref;
        }
    }
    agent.position_ = placed;
    agent.velocity_ = {};
    if (endWalk) {
        // As an agent that comes back: it stands on the spot until it is sent somewhere.
        if (agent.crowdIndex_ >= 0) {
            crowd_->resetMoveTarget(agent.crowdIndex_);
        }
        agent.codeVelocity_ = {};
        agent.destination_ = placed;
        agent.hasDestination_ = false;
        agent.destinationPending_ = false;
        agent.targetDirty_ = false;
        agent.arrived_ = false;
        agent.askedValid_ = false;
        ResetHeadway(agent);
    }
    if (agent._updatePosition) {
        WriteObject(agent, placed);
    }
}

void CrowdDriver::RequestTarget(NavAgent& agent) {
    agent.targetDirty_ = false;
    dtPolyRef ref = 0;
    const std::optional<Vec3> onMesh =
        core_.ClosestPoint(agent.destination_, NavigationCore::kSearchHalfExtents, &ref);
    if (!onMesh) {
        crowd_->resetMoveTarget(agent.crowdIndex_);
        return;
    }
    const Float3 at(*onMesh);
    crowd_->requestMoveTarget(agent.crowdIndex_, ref, at.v);
}

bool CrowdDriver::IsStanding(const NavAgent& agent) {
    const bool nowhereToGo = !agent.hasDestination_ || agent.arrived_ || agent._isStopped ||
                             Distance(agent.position_, agent.destination_) < kAtDestination;
    const float limit = kStandingSpeed * kStandingSpeed;
    return nowhereToGo && agent.velocity_.SquaredLength() < limit &&
           agent.codeVelocity_.SquaredLength() < limit;
}

int CrowdDriver::AvoidanceModeFor(const NavAgent& agent, const dtCrowdAgent& crowdAgent) const {
    if (crowdAgent.nneis == 0) {
        return agent.avoidanceMode_ < 0 ? kModeYield : agent.avoidanceMode_;
    }
    // A figure standing among others who stand has nothing to steer around: it would only
    // pay for sampling velocities to keep still. One walking up makes it give way again.
    const bool standing = IsStanding(agent);
    for (int i = 0; i < crowdAgent.nneis; ++i) {
        const NavAgent* other = byCrowdIndex_[static_cast<std::size_t>(crowdAgent.neis[i].idx)];
        if (other == nullptr || (standing && IsStanding(*other))) {
            continue;
        }
        if (other->_avoidancePriority < agent._avoidancePriority) {
            return kModeYield;
        }
        if (other->_avoidancePriority == agent._avoidancePriority) {
            // Of two equally important agents near where they are going (customers paying at
            // one till, the barista at a seat) the older one leads: were both to give way they
            // would circle there for good. Two that meet on their way elsewhere both give way:
            // a leader would walk straight into the other, which meets it head on and cannot
            // step aside, and neither would move again.
            const bool arriving =
                Distance(agent.position_, agent.destination_) < kArrivingDistance ||
                Distance(other->position_, other->destination_) < kArrivingDistance;
            if (!arriving || other->Sequence() < agent.Sequence()) {
                return kModeYield;
            }
        }
    }
    return kModeLead;
}

void CrowdDriver::WriteObject(NavAgent& agent, Vec3 position) {
    Transform& t = agent.GetTransform();
    // A figure standing still would write its object the place it has, every frame, and make
    // its children's poses and the colliders that follow it be worked out again.
    if (position == agent.lastWritten_ && t.Position() == position) {
        return;
    }
    t.SetPosition(position);
    agent.lastWritten_ = t.Position();
}

void CrowdDriver::SyncCodeMove(NavAgent& agent, dtCrowdAgent& crowdAgent, Vec3 objectPosition,
                               float deltaTime) {
    const Vec3 from = NavigationMath::ToVec3(crowdAgent.npos);
    if (crowdAgent.state != DT_CROWDAGENT_STATE_WALKING) {
        agent.lastWritten_ = objectPosition;  // not on the mesh: nothing to slide along
        return;
    }
    if (Distance(objectPosition, from) <= NavAgent::kTeleportDistance) {
        const Float3 wanted(objectPosition);
        crowdAgent.corridor.movePosition(wanted.v, core_.Query(), &core_.Filter());
    } else {
        dtPolyRef ref = 0;
        const std::optional<Vec3> onMesh =
            core_.ClosestPoint(objectPosition, NavigationCore::kSearchHalfExtents, &ref);
        if (!onMesh) {
            return;  // nowhere near the mesh: the agent stays, the object goes back to it
        }
        const Float3 at(*onMesh);
        crowdAgent.corridor.reset(ref, at.v);
        crowdAgent.boundary.reset();
        if (agent.hasDestination_ && !agent.arrived_ && !agent._isStopped) {
            agent.targetDirty_ = true;
        }
    }
    const float* moved = crowdAgent.corridor.getPos();
    std::copy(moved, moved + 3, crowdAgent.npos);
    agent.position_ = NavigationMath::ToVec3(moved);
    if (deltaTime > 0.0f) {
        agent.codeVelocity_ = (agent.position_ - from) / deltaTime;
        agent.codeVelocity_.y = 0.0f;
    }
}

void CrowdDriver::PrepareAgent(NavAgent& agent, dtCrowdAgent& crowdAgent, float deltaTime) {
    const std::size_t slot = static_cast<std::size_t>(agent.crowdIndex_);
    agent.codeVelocity_ = {};
    if (agent._updatePosition) {
        if (agent.snapObject_) {
            agent.snapObject_ = false;  // the object goes onto the agent below
        } else {
            const Vec3 objectPosition = agent.GetTransform().Position();
            if ((objectPosition - agent.lastWritten_).SquaredLength() > 1e-10f) {
                SyncCodeMove(agent, crowdAgent, objectPosition, deltaTime);
            }
        }
    }
    const int mode = agent._isStopped        ? kModeLead
                     : agent.passingThrough_ ? kModePassThrough
                                             : AvoidanceModeFor(agent, crowdAgent);
    if (agent.paramsDirty_ || mode != agent.avoidanceMode_) {
        ApplyParams(agent, mode);
    }
    if ((crowdSteps_ + slot) % kShortcutCheckFrames == 0) {
        crowdAgent.params.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
    } else {
        crowdAgent.params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OPTIMIZE_VIS);
    }
    if (agent._isStopped) {
        if (!agent.stopApplied_) {
            crowd_->resetMoveTarget(agent.crowdIndex_);
            agent.stopApplied_ = true;
        }
        pinnedPositions_[slot] = NavigationMath::ToVec3(crowdAgent.npos);
        pinnedPolys_[slot] = crowdAgent.corridor.getFirstPoly();
        // Neighbours read this to see where the figure is heading.
        crowdAgent.vel[0] = agent.codeVelocity_.x;
        crowdAgent.vel[1] = 0.0f;
        crowdAgent.vel[2] = agent.codeVelocity_.z;
        return;
    }
    if (agent.stopApplied_) {
        agent.stopApplied_ = false;
        agent.targetDirty_ = agent.hasDestination_ && !agent.arrived_;
    }
    if (agent.targetDirty_) {
        RequestTarget(agent);
    } else {
        HoldOrWalk(agent, crowdAgent, mode);
    }
}

void CrowdDriver::HoldOrWalk(NavAgent& agent, const dtCrowdAgent& crowdAgent, int mode) {
    // Only a figure that settles onto its point (no stopping distance) stands on it with its
    // walk still asked for; one that stops short has had its walk ended already.
    const bool hold = mode != kModeYield && agent.hasDestination_ && !agent.arrived_ &&
                      agent._stoppingDistance <= 0.0f && IsStanding(agent);
    // Holding still is the one velocity the crowd is ever asked for.
    const bool held = crowdAgent.targetState == DT_CROWDAGENT_TARGET_VELOCITY;
    if (hold == held) {
        return;
    }
    if (hold) {
        const float still[3] = {0.0f, 0.0f, 0.0f};
        crowd_->requestMoveVelocity(agent.crowdIndex_, still);
    } else {
        RequestTarget(agent);
    }
}

void CrowdDriver::FinishAgent(NavAgent& agent, dtCrowdAgent& crowdAgent, float deltaTime) {
    const std::size_t slot = static_cast<std::size_t>(agent.crowdIndex_);
    if (agent._isStopped) {
        // Nothing but code moves a stopped agent: undo the crowd's nudges.
        const Float3 pinned(pinnedPositions_[slot]);
        // A tile rebuilt under the figure (an obstacle removed, an area opened) retires the
        // polygon it was pinned to; the crowd has already moved it onto a live one, and
        // going back to the old one would leave it unable to move ever again.
        if (pinnedPolys_[slot] != 0 &&
            core_.Query()->isValidPolyRef(pinnedPolys_[slot], &core_.Filter())) {
            crowdAgent.corridor.reset(pinnedPolys_[slot], pinned.v);
        }
        std::copy(pinned.v, pinned.v + 3, crowdAgent.npos);
        crowdAgent.vel[0] = agent.codeVelocity_.x;
        crowdAgent.vel[1] = 0.0f;
        crowdAgent.vel[2] = agent.codeVelocity_.z;
        agent.velocity_ = {};
    } else {
        agent.velocity_ = NavigationMath::ToVec3(crowdAgent.vel);
    }
    agent.position_ = NavigationMath::ToVec3(crowdAgent.npos);
    agent.onMesh_ = crowdAgent.state == DT_CROWDAGENT_STATE_WALKING;
    TrackHeadway(agent, deltaTime);

    if (!agent._isStopped && agent.hasDestination_ && !agent.arrived_ &&
        agent._stoppingDistance > 0.0f &&
        Distance(agent.position_, agent.destination_) <= agent._stoppingDistance) {
        crowd_->resetMoveTarget(agent.crowdIndex_);
        agent.arrived_ = true;
    }
    if (agent._updatePosition) {
        WriteObject(agent, agent.position_);
    }
    if (agent._updatePosition && agent._updateRotation && !agent._isStopped) {
        const Vec3 flat{agent.velocity_.x, 0.0f, agent.velocity_.z};
        if (flat.SquaredLength() > kTurnMinSpeed * kTurnMinSpeed) {
            Transform& t = agent.GetTransform();
            // A turn about the vertical alone: one sine and cosine.
            const float half = Atan2Deg(flat.x, flat.z) * kDegToRad * 0.5f;
            const Quat facing{0.0f, Sin(half), 0.0f, Cos(half)};
            const Quat current = t.Rotation();
            const Quat turned = RotateTowards(current, facing, agent._angularSpeed * deltaTime);
            if (!(turned == current)) {
                t.SetRotation(turned);
            }
        }
    }
}

}  // namespace pinfall
