#include "engine/navigation/NavigationCore.h"

#include <algorithm>
#include <stdexcept>

#include "engine/navigation/NavigationMath.h"

namespace pinfall {

namespace {

constexpr int kMaxPathPolys = 1024;
constexpr int kMaxPathCorners = 256;

}  // namespace

NavigationCore::NavigationCore(Scene& scene, const NavMeshSettings& settings)
    : scene_(scene),
      settings_(settings),
      builder_(scene, settings_),
      carver_(settings_),
      crowd_(*this) {
    filter_.setIncludeFlags(kWalkablePolyFlag);
    filter_.setExcludeFlags(0);
}

NavigationCore::~NavigationCore() {
    dtFreeNavMeshQuery(query_);
}

void NavigationCore::CheckSurface(const NavSurface& surface, std::vector<std::string>& problems) {
    builder_.CheckSurface(surface, problems);
}

void NavigationCore::CheckObstacle(const NavObstacle& obstacle,
                                   std::vector<std::string>& problems) const {
    carver_.CheckObstacle(obstacle, problems);
}

void NavigationCore::Build() {
    if (built_ || !builder_.Start()) {
        return;
    }
    query_ = dtAllocNavMeshQuery();
    if (dtStatusFailed(query_->init(builder_.NavMesh(), 4096))) {
        throw std::runtime_error("navigation: cannot set up the path queries");
    }
    builder_.BuildGround();
    built_ = true;
    ++meshChanges_;

    carver_.Attach(*builder_.TileCache(), *builder_.NavMesh());
    carver_.CarveSceneObstacles(scene_);
    meshChanges_ += static_cast<std::uint64_t>(carver_.RunWork(-1));

    crowd_.Start(*builder_.NavMesh(), std::max(1.0f, settings_.agentRadius));
}

bool NavigationCore::IsUpToDate() const {
    return !built_ || (carver_.IsIdle() && !carver_.HasQueuedWork() && !builder_.HasDirtyGround());
}

void NavigationCore::SurfaceEnabled(NavSurface& surface) {
    if (built_) {
        builder_.SurfaceEnabled(surface);
    }
}

void NavigationCore::SurfaceDisabled(NavSurface& surface) {
    builder_.SurfaceDisabled(surface);
}

void NavigationCore::ObstacleEnabled(NavObstacle& obstacle) {
    if (built_) {
        carver_.ObstacleEnabled(obstacle);
    }
}

void NavigationCore::ObstacleDisabled(NavObstacle& obstacle) {
    carver_.ObstacleDisabled(obstacle);
}

void NavigationCore::AgentEnabled(NavAgent& agent) {
    crowd_.AgentEnabled(agent);
}

void NavigationCore::AgentDisabled(NavAgent& agent) {
    crowd_.AgentDisabled(agent);
}

bool NavigationCore::AgentSetDestination(NavAgent& agent, Vec3 target) {
    return crowd_.AgentSetDestination(agent, target);
}

void NavigationCore::AgentSetNextPosition(NavAgent& agent, Vec3 position) {
    crowd_.AgentSetNextPosition(agent, position);
}

void NavigationCore::AgentWarp(NavAgent& agent, Vec3 position) {
    crowd_.AgentWarp(agent, position);
}

int NavigationCore::AgentCount() const {
    return crowd_.AgentCount();
}

// ---------------------------------------------------------------------------------------
// Queries

std::optional<Vec3> NavigationCore::ClosestPoint(Vec3 point, Vec3 halfExtents,
                                                 dtPolyRef* refOut) const {
    if (!built_) {
        return std::nullopt;
    }
    const Float3 centre(point);
    const Float3 extents(halfExtents);
    dtPolyRef ref = 0;
    float nearest[3] = {};
    query_->findNearestPoly(centre.v, extents.v, &filter_, &ref, nearest);
    if (refOut != nullptr) {
        *refOut = ref;
    }
    if (ref == 0) {
        return std::nullopt;
    }
    return NavigationMath::ToVec3(nearest);
}

bool NavigationCore::FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
    corners.clear();
    dtPolyRef startRef = 0;
    dtPolyRef endRef = 0;
    const std::optional<Vec3> start = ClosestPoint(from, kSearchHalfExtents, &startRef);
    const std::optional<Vec3> end = ClosestPoint(to, kSearchHalfExtents, &endRef);
    if (!start || !end) {
        return false;
    }
    const Float3 s(*start);
    const Float3 e(*end);
    dtPolyRef polys[kMaxPathPolys];
    int polyCount = 0;
    if (dtStatusFailed(query_->findPath(startRef, endRef, s.v, e.v, &filter_, polys, &polyCount,
                                        kMaxPathPolys)) ||
        polyCount == 0 || polys[polyCount - 1] != endRef) {
        return false;
    }
    float straight[kMaxPathCorners * 3];
    int cornerCount = 0;
    if (dtStatusFailed(query_->findStraightPath(s.v, e.v, polys, polyCount, straight, nullptr,
                                                nullptr, &cornerCount, kMaxPathCorners))) {
        return false;
    }
    for (int i = 0; i < cornerCount; ++i) {
        corners.push_back(NavigationMath::ToVec3(straight + i * 3));
    }
    return true;
}

void NavigationCore::Step(float deltaTime) {
    if (!built_) {
        return;
    }
    carver_.DetectMovedObstacles();
    int groundTiles = 0;
    while (carver_.IsIdle() && builder_.HasDirtyGround() &&
           groundTiles < settings_.groundTilesPerFrame) {
        ++meshChanges_;
        builder_.ReplaceNextDirtyTile(carver_);
        ++groundTiles;
    }
    meshChanges_ += static_cast<std::uint64_t>(carver_.RunWork(settings_.tileBuildsPerFrame));
    crowd_.Step(deltaTime);
}

}  // namespace pinfall
