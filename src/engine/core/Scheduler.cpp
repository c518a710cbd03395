/*
 * Runs two kinds of timed work for components: delayed or repeating calls, and coroutines stepped
 * frame by frame. A call takes a pooled node that is linked both into a binary heap ordered by due
 * time and into its owner's list, so it can be found from either side; RunDueCalls drains the heap
 * up to the given time. A coroutine lives in a slot named by index and generation, gets its first
 * step inside Start and later ones from ResumeRoutines, and is torn down through Finish once it
 * completes or is stopped.
 */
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
    // A negative delay counts as zero: at now 10, a delay of -3 gives due 10, not 7.
    Add(owner, operation, now + std::max(delay, 0.0), interval, false);
}

void Scheduler::Add(Component& owner, const OperationInfo& operation, double due, double interval,
                    bool repetition) {
    std::uint32_t index;
    if (!freeCalls_.empty()) {
        index = freeCalls_.back();
        freeCalls_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(calls_.size());
        calls_.emplace_back();
        // Every node may wait at once, or come free at once: the queue and the pool have
        // the room of the nodes, so that a removal never grows them.
        if (freeCalls_.capacity() < calls_.capacity()) {
            freeCalls_.reserve(calls_.capacity());
            heap_.reserve(calls_.capacity());
        }
    }
    Call& call = calls_[index];
    call.due = due;
    // The sequence settles ties in Before, so of two calls due at 2.0 the one added first runs
    // first.
    call.sequence = nextSequence_++;
    call.owner = &owner;
    call.operation = &operation;
    call.interval = interval;
    call.repetition = repetition;
    // Into the front of the owner's list: order within it does not matter.
    std::uint32_t& first = firstOfOwner_.try_emplace(&owner, kNone).first->second;
    call.previousOfOwner = kNone;
    call.nextOfOwner = first;
    if (first != kNone) {
        calls_[first].previousOfOwner = index;
    }
    first = index;
    heap_.push_back(index);
    call.heapIndex = static_cast<std::uint32_t>(heap_.size() - 1);
    // A new entry starts as a leaf with no children, so it can only need to move up.
    SiftUp(call.heapIndex);
}

// Writes both directions of the link at once. Remove finds a call's heap position through
// heapIndex, so a heap entry moved without this would make it take out the wrong call.
void Scheduler::Place(std::uint32_t position, std::uint32_t call) {
    heap_[position] = call;
    calls_[call].heapIndex = position;
}

// Holds the moving call aside while later parents drop into the gap, then writes it once where the
// gap ends.
void Scheduler::SiftUp(std::uint32_t position) {
    const std::uint32_t moving = heap_[position];
    while (position > 0) {
        const std::uint32_t parent = (position - 1) / 2;
        if (!Before(moving, heap_[parent])) {
            break;
        }
        Place(position, heap_[parent]);
        position = parent;
    }
    Place(position, moving);
}

void Scheduler::SiftDown(std::uint32_t position) {
    const std::uint32_t moving = heap_[position];
    const auto size = static_cast<std::uint32_t>(heap_.size());
    for (;;) {
        std::uint32_t child = 2 * position + 1;
        if (child >= size) {
            break;
        }
        // The earlier of the two children has to rise; lifting the other would leave it above a
        // sibling that is due sooner.
        if (child + 1 < size && Before(heap_[child + 1], heap_[child])) {
            ++child;
        }
        if (!Before(heap_[child], moving)) {
            break;
        }
        Place(position, heap_[child]);
        position = child;
    }
    Place(position, moving);
}

// Unlinks the node from its owner's list, then fills its heap position with the last entry. Needs
// a pending call, since heapIndex and the owner's map entry are used unchecked.
void Scheduler::Remove(std::uint32_t index) {
    Call& call = calls_[index];
    if (call.previousOfOwner != kNone) {
        calls_[call.previousOfOwner].nextOfOwner = call.nextOfOwner;
    } else {
        firstOfOwner_[call.owner] = call.nextOfOwner;
    }
    if (call.nextOfOwner != kNone) {
        calls_[call.nextOfOwner].previousOfOwner = call.previousOfOwner;
    }
    const std::uint32_t position = call.heapIndex;
    const std::uint32_t last = heap_.back();
    heap_.pop_back();
    if (last != index) {
        Place(position, last);
        // The filler may come from another branch and be earlier than its new parent. With dues 1,
        // 10, 2, 11, 12, 3, removing 11 puts 3 beneath 10, so it must go up rather than down.
        if (position > 0 && Before(last, heap_[(position - 1) / 2])) {
            SiftUp(position);
        } else {
            SiftDown(position);
        }
    }
    call = Call{};
    freeCalls_.push_back(index);
}

void Scheduler::Cancel(Component& owner, const OperationInfo& operation) {
    auto it = firstOfOwner_.find(&owner);
    if (it == firstOfOwner_.end()) {
        return;
    }
    for (std::uint32_t index = it->second; index != kNone;) {
        // Read before Remove, which resets the node and its links.
        const std::uint32_t next = calls_[index].nextOfOwner;
        if (calls_[index].operation == &operation) {
            Remove(index);
        }
        index = next;
    }
}

void Scheduler::CancelAll(Component& owner) {
    auto it = firstOfOwner_.find(&owner);
    if (it == firstOfOwner_.end()) {
        return;
    }
    // Remove writes the next call's index into this same map entry, so the loop advances without
    // touching the iterator.
    while (it->second != kNone) {
        Remove(it->second);
    }
}

// The entry goes last because Remove still updates it while cancelling. Only calls are dropped
// here; the owner's routines are left alone.
void Scheduler::Forget(Component& owner) {
    CancelAll(owner);
    firstOfOwner_.erase(&owner);
}

bool Scheduler::IsPending(const Component& owner, const OperationInfo& operation) const {
    auto it = firstOfOwner_.find(&owner);
    if (it == firstOfOwner_.end()) {
        return false;
    }
    for (std::uint32_t index = it->second; index != kNone; index = calls_[index].nextOfOwner) {
        if (calls_[index].operation == &operation) {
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
    while (!heap_.empty()) {
        const Call& top = calls_[heap_.front()];
        if (top.due > now || (top.sequence >= firstNew && !top.repetition)) {
            break;
        }
        // Copied out because Remove resets the node and Add may reuse it or reallocate the pool,
        // leaving `top` useless.
        Component* owner = top.owner;
        const OperationInfo* operation = top.operation;
        const double due = top.due;
        const double interval = top.interval;
        Remove(heap_.front());
        // The next due time builds on the previous one, not on `now`, so late frames cause no
        // drift. With due 1.0, interval 0.25 and now 1.6, it runs for 1.0, 1.25 and 1.5, and then
        // waits for 1.75.
        if (interval >= 0.0) {
            // Rescheduled before the call, so the call may cancel its own repetition.
            Add(*owner, *operation, due + interval, interval, true);
        }
        GuardHook(*owner, "delayed call", operation->name, [&] { operation->call(*owner); });
    }
}

RoutineHandle Scheduler::Start(Component& owner, Routine routine) {
    // The slot takes over the coroutine frame from here; Finish or the destructor destroys it.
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
    // The promise keeps a pointer into the slot, so slots must not move. A deque keeps its
    // elements in place when it grows at the end, which a vector would not.
    root.promise().run = &slot.run;
    order_.push_back({index, slot.generation});
    ++liveRoutines_;
    RoutineHandle handle{index, slot.generation};
    // Registered before the first step, since that step can end the routine and Finish then asks
    // the owner to forget this handle.
    owner.routines_.Add(handle);
    Resume(index);  // the first step runs at once
    return slots_[index].live ? handle : RoutineHandle{};
}

void Scheduler::Resume(std::uint32_t index) {
    // A routine can start another during its step, which nests this method, so the outer index is
    // put back afterwards.
    std::uint32_t previous = current_;
    current_ = index;
    slots_[index].run.leaf.resume();
    current_ = previous;
    Slot& slot = slots_[index];
    if (slot.stopping || slot.root.done()) {
        // Error and owner are saved first: Finish destroys the frame holding the promise and
        // clears the slot's owner.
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
    // A new generation makes old handles to this slot stale: after {3, 1} ends, the slot's next
    // routine is {3, 2}. Zero is skipped on wraparound because IsRunning rejects it.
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
    // A coroutine may only be destroyed while suspended, so here the slot is just marked and
    // Resume finishes it.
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
    // The count is fixed up front, so routines started during this pass are not visited in it.
    const std::size_t count = order_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Taken by value, since a routine started during Resume can make order_ reallocate.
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
            // A wait of 0.05 with deltas of 0.02 leaves 0.03, then 0.01, then -0.01, so it resumes
            // on the third pass. Other kinds of wait skip this and resume at once.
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
