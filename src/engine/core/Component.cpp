/*
 * Switches a component on and off within its scene and passes its delayed calls and routines to
 * the scene's scheduler. Calls that name an operation look it up in the type's table first, then
 * take the same path as those given an OperationInfo. Routine handles are also kept in the
 * component's own list, which decides whether a handle is its own. The scene is reached through
 * the object, so the component must belong to one before any of this is used.
 */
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
// Throws for an unknown name, so a misspelt operation fails at the call instead of being silently
// ignored.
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
        // The flag is cleared before the release, because the record may be gone once this
        // component gives up its hold. Whoever still holds it can then read that the component has
        // died.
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
    // The null test lets this be asked of a component without an object, where GetTransform and
    // GetScene may not be called.
    return enabled_ && object_ != nullptr && object_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    // Setting the same value again stops here, so the activation hooks run only on a real change.
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    Scene& scene = GetScene();
    scene.UpdateTypeIndex(*this);  // before the hooks, which may search
    // While the scene is being built, or when the object is inactive, only the flag and the type
    // index change and no hook runs.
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

const OperationInfo& Component::OperationOf(const std::type_info& memberType,
                                            const void* member) const {
    for (const OperationInfo& op : Type().operations) {
        // The type is compared first, because isMember gets a bare pointer that carries no type of
        // its own.
        if (op.memberType != nullptr && *op.memberType == memberType && op.isMember(member)) {
            return op;
        }
    }
    throw std::invalid_argument(Type().name +
                                ": the member asked for is not in its operation table");
}

void Component::ScheduleOperation(const OperationInfo& operation, float delay, bool repeating,
                                  float interval) {
    // Written as a negated comparison so that NaN is refused too, as well as zero and negative
    // intervals.
    if (repeating && !(interval > 0.0f)) {
        throw std::invalid_argument("InvokeRepeating of '" + operation.name +
                                    "' needs an interval above 0");
    }
    Scene& scene = GetScene();
    // The delay counts from scaled game time, so a time scale of 0 holds the call back. An
    // interval of -1 marks a single call and cannot be mistaken for a repeating one, whose
    // interval is above 0.
    scene.GetScheduler().Schedule(*this, operation, scene.GetTime().time, delay,
                                  repeating ? interval : -1.0);
}

void Component::CancelOperation(const OperationInfo& operation) {
    GetScene().GetScheduler().Cancel(*this, operation);
}

bool Component::IsOperationPending(const OperationInfo& operation) const {
    return GetScene().GetScheduler().IsPending(*this, operation);
}

void Component::Invoke(std::string_view operation, float delay) {
    ScheduleOperation(RequireOperation(*this, operation), delay, false, 0.0f);
}

void Component::InvokeRepeating(std::string_view operation, float delay, float interval) {
    ScheduleOperation(RequireOperation(*this, operation), delay, true, interval);
}

void Component::CancelInvoke(std::string_view operation) {
    CancelOperation(RequireOperation(*this, operation));
}

void Component::CancelAllInvokes() {
    GetScene().GetScheduler().CancelAll(*this);
}

bool Component::IsInvoking(std::string_view operation) const {
    return IsOperationPending(RequireOperation(*this, operation));
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return GetScene().GetScheduler().Start(*this, std::move(routine));
}

void Component::ForgetRoutine(RoutineHandle handle) {
    // Only takes the handle off the list; the routine itself is not stopped here.
    routines_.Remove(handle);
}

void Component::StopRoutine(RoutineHandle handle) {
    // A handle that is not in this component's list is ignored, so one component cannot stop
    // another's routine.
    if (routines_.Contains(handle)) {
        GetScene().GetScheduler().Stop(handle);
    }
}

void Component::StopAllRoutines() {
    Scheduler& scheduler = GetScene().GetScheduler();
    // Stopping removes the handle from routines_, so work on a copy.
    const RoutineHandleList running = routines_;
    for (RoutineHandle h : running.Handles()) {
        scheduler.Stop(h);
    }
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
    return routines_.Contains(handle) && GetScene().GetScheduler().IsRunning(handle);
}

}  // namespace pinfall
