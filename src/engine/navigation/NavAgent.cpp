/*
 * Passes the moves asked of an agent to the scene's navigation core, which is looked up once and
 * cached. Enabling and disabling report the agent to that core, while the simple setters change
 * fields and raise flags for the navigation code to pick up later. The field table gives each
 * number the range it may take.
 */
#include "platform/navigation/NavAgent.h"

#include "engine/navigation/NavigationCore.h"
#include "platform/core/Scene.h"

namespace pinfall {

const ComponentType& NavAgent::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<NavAgent>("NavAgent")
            .Field("speed", &NavAgent::_speed, SpeedRange())
            .Field("acceleration", &NavAgent::_acceleration, InRange(0.0, 100.0 * bounds::kSpeed))
            .Field("angularSpeed", &NavAgent::_angularSpeed, InRange(0.0, 100.0 * bounds::kSpeed))
            .Field("stoppingDistance", &NavAgent::_stoppingDistance, SizeRange())
            .Field("radius", &NavAgent::_radius, InRange(0.01, 100.0))
            .Field("height", &NavAgent::_height, InRange(0.01, bounds::kSize))
            .Field("avoidancePriority", &NavAgent::_avoidancePriority, InRange(0, 99))
            .Field("updatePosition", &NavAgent::_updatePosition)
            .Field("updateRotation", &NavAgent::_updateRotation)
            .Build();
    return type;
}

NavigationCore* NavAgent::Core() const {
    // Services stay for the scene's life; finding one walks the scene's list of them.
    if (core_ == nullptr) {
        core_ = &GetScene().Service<NavigationWorld>().Core();
    }
    return core_;
}

// A destination is reported while the agent is registered and active; otherwise callers get
// kNowhere, so a value left in destination_ is not taken for a current goal.
Vec3 NavAgent::Destination() const {
    if (!registered_ || !IsActiveAndEnabled()) {
        return kNowhere;
    }
    return destination_;
}

bool NavAgent::SetDestination(Vec3 target) {
    return Core()->AgentSetDestination(*this, target);
}

void NavAgent::SetStopped(bool stopped) {
    _isStopped = stopped;
}

void NavAgent::SetSpeed(float speed) {
    _speed = speed;
    // Just marks the change: nothing is sent to the core from this setter.
    paramsDirty_ = true;
}

void NavAgent::SetRadius(float radius) {
    _radius = radius;
    paramsDirty_ = true;
}

void NavAgent::SetHeight(float height) {
    _height = height;
    paramsDirty_ = true;
}

void NavAgent::SetNextPosition(Vec3 position) {
    // An unregistered agent simply keeps the position, without asking the core.
    if (!registered_) {
        position_ = position;
        return;
    }
    Core()->AgentSetNextPosition(*this, position);
}

void NavAgent::Warp(Vec3 position) {
    Core()->AgentWarp(*this, position);
}

void NavAgent::SetUpdatePosition(bool update) {
    // The snap is asked for on the change from off to on; setting true again leaves snapObject_ as
    // it is.
    if (update && !_updatePosition) {
        snapObject_ = true;
    }
    _updatePosition = update;
}

void NavAgent::OnEnable() {
    Core()->AgentEnabled(*this);
}

void NavAgent::OnDisable() {
    Core()->AgentDisabled(*this);
}

}  // namespace pinfall
