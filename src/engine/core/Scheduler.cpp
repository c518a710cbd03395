#include "engine/core/Scheduler.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/HookPlace.h"

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Time.h"

namespace pinfall {

Scheduler::~Scheduler() {
    for (Slot& slot : slots_) {
        if (slot.live && slot.root) {
            slot.root.destroy();
        }
    }
}

void Scheduler::Schedule(Component& owner, const OperationInfo& operation, double now, double delay,
                         double interval) {
    Key key{now + std::max(delay, 0.0), nextSequence_++};
    queue_.emplace(key, Call{&owner, &operation, interval, false});
    byOwner_[&owner].push_back(key);
}

void Scheduler::RemoveFromIndex(Component* owner, const Key& key) {
    auto it = byOwner_.find(owner);
    if (it == byOwner_.end()) {
        return;
    }
    auto& keys = it->second;
    auto k = std::find_if(keys.begin(), keys.end(),
                          [&](const Key& x) { return x.sequence == key.sequence; });
    if (k != keys.end()) {
        *k = keys.back();
        keys.pop_back();
    }
    if (keys.empty()) {
        byOwner_.erase(it);
    }
}

void Scheduler::Cancel(Component& owner, const OperationInfo& operation) {
    auto it = byOwner_.find(&owner);
    if (it == byOwner_.end()) {
        return;
    }
    auto& keys = it->second;
    for (std::size_t i = 0; i < keys.size();) {
        auto q = queue_.find(keys[i]);
        if (q != queue_.end() && q->second.operation == &operation) {
            queue_.erase(q);
            keys[i] = keys.back();
            keys.pop_back();
        } else {
            ++i;
        }
    }
    if (keys.empty()) {
        byOwner_.erase(it);
    }
}

void Scheduler::CancelAll(Component& owner) {
    auto it = byOwner_.find(&owner);
    if (it == byOwner_.end()) {
        return;
    }
    for (const Key& key : it->second) {
        queue_.erase(key);
    }
    byOwner_.erase(it);
}

bool Scheduler::IsPending(const Component& owner, const OperationInfo& operation) const {
    auto it = byOwner_.find(&owner);
    if (it == byOwner_.end()) {
        return false;
    }
    for (const Key& key : it->second) {
        auto q = queue_.find(key);
        if (q != queue_.end() && q->second.operation == &operation) {
            return true;
        }
    }
    return false;
}

void Scheduler::RunDueCalls(double now) {
    // Calls scheduled while these run wait for the next frame, so a zero delay never loops.
    // The next run of a repeating call is no new call: when its interval is shorter than the
    // frame it runs again in this frame, as many times as its interval has passed (its
    // interval is above 0, so this ends).
    const std::uint64_t firstNew = nextSequence_;
    while (!queue_.empty()) {
        auto it = queue_.begin();
        if (it->first.due > now || (it->first.sequence >= firstNew && !it->second.repetition)) {
            break;
        }
        Key key = it->first;
        Call call = it->second;
        queue_.erase(it);
        RemoveFromIndex(call.owner, key);
        if (call.interval >= 0.0) {
            // Rescheduled before the call, so the call may cancel its own repetition.
            Key next{key.due + call.interval, nextSequence_++};
            queue_.emplace(next, Call{call.owner, call.operation, call.interval, true});
            byOwner_[call.owner].push_back(next);
        }
        GuardHook(*call.owner, "delayed call", call.operation->name,
                  [&] { call.operation->call(*call.owner); });
    }
}

RoutineHandle Scheduler::Start(Component& owner, Routine routine) {
    Routine::Handle root = routine.Release();
    if (!root) {
        return {};
    }
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.run = RoutineRun{root, WaitKind::NextFrame, 0.0};
    slot.root = root;
    slot.owner = &owner;
    slot.live = true;
    slot.stopping = false;
    slot.startFrame = time_.frameCount;
    root.promise().run = &slot.run;
    order_.push_back({index, slot.generation});
    ++liveRoutines_;
    RoutineHandle handle{index, slot.generation};
    owner.routines_.push_back(handle);
    Resume(index);  // the first step runs at once
    return slots_[index].live ? handle : RoutineHandle{};
}

void Scheduler::Resume(std::uint32_t index) {
    std::uint32_t previous = current_;
    current_ = index;
    slots_[index].run.leaf.resume();
    current_ = previous;
    Slot& slot = slots_[index];
    if (slot.stopping || slot.root.done()) {
        std::exception_ptr error = slot.root.promise().error;
        Component* owner = slot.owner;
        Finish(index);
        if (error) {
            GuardHook(*owner, "frame routine", [&] { std::rethrow_exception(error); });
        }
    }
}

void Scheduler::Finish(std::uint32_t index) {
    Slot& slot = slots_[index];
    if (!slot.live) {
        return;
    }
    slot.root.destroy();
    slot.root = {};
    slot.live = false;
    slot.stopping = false;
    Component* owner = slot.owner;
    slot.owner = nullptr;
    RoutineHandle handle{index, slot.generation};
    if (++slot.generation == 0) {
        slot.generation = 1;
    }
    freeSlots_.push_back(index);
    --liveRoutines_;
    owner->ForgetRoutine(handle);
}

void Scheduler::Stop(RoutineHandle handle) {
    if (!IsRunning(handle)) {
        return;
    }
    if (handle.slot == current_ || slots_[handle.slot].stopping) {
        // It is running right now (it stopped itself): end it once its step returns.
        slots_[handle.slot].stopping = true;
        return;
    }
    Finish(handle.slot);
}

bool Scheduler::IsRunning(RoutineHandle handle) const {
    return handle.generation != 0 && handle.slot < slots_.size() && slots_[handle.slot].live &&
           slots_[handle.slot].generation == handle.generation;
}

void Scheduler::ResumeRoutines(const Time& time) {
    const std::size_t count = order_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const RoutineHandle entry = order_[i];
        if (!IsRunning(entry)) {
            continue;
        }
        const std::uint32_t index = entry.slot;
        Slot& slot = slots_[index];
        if (slot.startFrame == time.frameCount) {
            continue;
        }
        RoutineRun& run = slot.run;
        if (run.wait == WaitKind::GameSeconds || run.wait == WaitKind::RealSeconds) {
            run.remaining -=
                run.wait == WaitKind::GameSeconds ? time.deltaTime : time.unscaledDeltaTime;
            // Summed float deltas land a hair short of round numbers; allow for that.
            if (run.remaining > 1e-6) {
                continue;
            }
        }
        Resume(index);
    }
    // Drop the entries of routines that ended; keep start order.
    if (order_.size() != liveRoutines_) {
        std::erase_if(order_, [this](RoutineHandle entry) { return !IsRunning(entry); });
    }
}

}  // namespace pinfall
