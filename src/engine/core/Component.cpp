#include "platform/core/Component.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/Scheduler.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace pinfall {

namespace {
const OperationInfo& RequireOperation(const Component& c, std::string_view name) {
    const OperationInfo* op = c.Type().FindOperation(name);
    if (op == nullptr) {
        throw std::invalid_argument(c.Type().name + " has no operation named '" +
                                    std::string(name) + "'");
    }
    return *op;
}
}  // namespace

Component::~Component() {
    if (life_ != nullptr) {
        life_->alive = false;
        life_->Release();
    }
}

Transform& Component::GetTransform() const {
    return object_->GetTransform();
}
Scene& Component::GetScene() const {
    return object_->GetScene();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && object_ != nullptr && object_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    Scene& scene = GetScene();
    scene.UpdateTypeIndex(*this);  // before the hooks, which may search
    if (!scene.building_ && object_->ActiveInHierarchy()) {
        if (enabled) {
            scene.ActivateComponent(*this);
        } else {
            scene.DeactivateComponent(*this);
        }
    }
}

void Component::CallOperation(std::string_view name) {
    RequireOperation(*this, name).call(*this);
}

void Component::Invoke(std::string_view operation, float delay) {
    Scene& scene = GetScene();
    scene.GetScheduler().Schedule(*this, RequireOperation(*this, operation), scene.GetTime().time,
                                  delay, -1.0);
}

void Component::InvokeRepeating(std::string_view operation, float delay, float interval) {
    if (!(interval > 0.0f)) {
        throw std::invalid_argument("InvokeRepeating of '" + std::string(operation) +
                                    "' needs an interval above 0");
    }
    Scene& scene = GetScene();
    scene.GetScheduler().Schedule(*this, RequireOperation(*this, operation), scene.GetTime().time,
                                  delay, interval);
}

void Component::CancelInvoke(std::string_view operation) {
    GetScene().GetScheduler().Cancel(*this, RequireOperation(*this, operation));
}

void Component::CancelAllInvokes() {
    GetScene().GetScheduler().CancelAll(*this);
}

bool Component::IsInvoking(std::string_view operation) const {
    return GetScene().GetScheduler().IsPending(*this, RequireOperation(*this, operation));
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return GetScene().GetScheduler().Start(*this, std::move(routine));
}

void Component::ForgetRoutine(RoutineHandle handle) {
    auto it = std::find(routines_.begin(), routines_.end(), handle);
    if (it != routines_.end()) {
        *it = routines_.back();
        routines_.pop_back();
    }
}

void Component::StopRoutine(RoutineHandle handle) {
    if (std::find(routines_.begin(), routines_.end(), handle) != routines_.end()) {
        GetScene().GetScheduler().Stop(handle);
    }
}

void Component::StopAllRoutines() {
    Scheduler& scheduler = GetScene().GetScheduler();
    // Stopping removes the handle from routines_, so work on a copy.
    std::vector<RoutineHandle> running = routines_;
    for (RoutineHandle h : running) {
        scheduler.Stop(h);
    }
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
    return std::find(routines_.begin(), routines_.end(), handle) != routines_.end() &&
           GetScene().GetScheduler().IsRunning(handle);
}

}  // namespace pinfall
