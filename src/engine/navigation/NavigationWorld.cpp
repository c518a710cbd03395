/*
 * Forwards the scene's navigation calls to one NavigationCore, which holds the mesh, the path
 * queries and the crowd, and registers the navigation component types with the catalog.
 */
#include "platform/navigation/NavigationWorld.h"

#include "engine/navigation/NavigationCore.h"
#include "platform/core/Catalog.h"
#include "platform/core/Time.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavObstacle.h"
#include "platform/navigation/NavSurface.h"

namespace pinfall {

// Only creates the core; the mesh is not built until OnSceneStarted.
NavigationWorld::NavigationWorld(Scene& scene, NavMeshSettings settings)
    : core_(std::make_unique<NavigationCore>(scene, settings)) {}

// Defaulted here, where NavigationCore is a complete type, because unique_ptr needs that to delete
// it.
NavigationWorld::~NavigationWorld() = default;

void NavigationWorld::OnSceneStarted() {
    // Build throws std::runtime_error when the ground cannot be laid out; nothing here catches it,
    // so it reaches the caller.
    core_->Build();
}

void NavigationWorld::StepNavigation(const Time& time) {
    core_->Step(time.deltaTime);
}

bool NavigationWorld::IsBuilt() const {
    return core_->IsBuilt();
}

bool NavigationWorld::IsUpToDate() const {
    return core_->IsUpToDate();
}

std::optional<Vec3> NavigationWorld::ClosestPoint(Vec3 point, Vec3 searchHalfExtents) const {
    // Leaves out the core's optional polygon reference, so callers get only the position.
    return core_->ClosestPoint(point, searchHalfExtents);
}

bool NavigationWorld::FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
    return core_->FindPath(from, to, corners);
}

int NavigationWorld::AgentCount() const {
    return core_->AgentCount();
}

const NavMeshSettings& NavigationWorld::Settings() const {
    return core_->Settings();
}

void RegisterNavigationComponents(Catalog& registry) {
    registry.Register(NavSurface::StaticType());
    registry.Register(NavObstacle::StaticType());
    registry.Register(NavAgent::StaticType());
}

}  // namespace pinfall
