#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/core/Routine.h"

namespace pinfall {

class Component;
struct OperationInfo;
struct Time;

// Delayed and repeating calls keyed by (component, operation), and the frame routines
// components started. Scheduling and cancelling are O(log n); each frame resumes what is
// due in time order, then steps every waiting routine once.
class Scheduler {
  public:
    explicit Scheduler(const Time& time) : time_(time) {}
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // `interval` < 0: a one-off delayed call.
    void Schedule(Component& owner, const OperationInfo& operation, double now, double delay,
                  double interval);
    void Cancel(Component& owner, const OperationInfo& operation);
    void CancelAll(Component& owner);
    bool IsPending(const Component& owner, const OperationInfo& operation) const;
    std::size_t PendingCount() const { return queue_.size(); }

    // Runs the calls due at `now` that were scheduled before this call began, and the
    // repetitions of repeating calls that fall due by `now`, each at its turn.
    void RunDueCalls(double now);

    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(RoutineHandle handle);
    bool IsRunning(RoutineHandle handle) const;
    // Steps every started routine whose wait is over, in the order they were started.
    void ResumeRoutines(const Time& time);
    std::size_t RoutineCount() const { return liveRoutines_; }

  private:
    struct Key {
        double due;
        std::uint64_t sequence;
        bool operator<(const Key& o) const {
            return due < o.due || (due == o.due && sequence < o.sequence);
        }
    };
    struct Call {
        Component* owner;
        const OperationInfo* operation;
        double interval;
        // The next run of a repeating call that has run before (not one newly scheduled).
        bool repetition;
    };
    struct Slot {
        RoutineRun run;
        Routine::Handle root;
        Component* owner = nullptr;
        std::uint32_t generation = 1;
        bool live = false;
        bool stopping = false;
        std::uint64_t startFrame = 0;  // its first step ran in this frame: no second one
    };

    void RemoveFromIndex(Component* owner, const Key& key);
    void Resume(std::uint32_t slotIndex);
    void Finish(std::uint32_t slotIndex);

    std::map<Key, Call> queue_;
    std::unordered_map<const Component*, std::vector<Key>> byOwner_;
    std::uint64_t nextSequence_ = 1;

    std::deque<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<RoutineHandle> order_;  // started routines in start order
    std::size_t liveRoutines_ = 0;
    const Time& time_;
    std::uint32_t current_ = UINT32_MAX;  // the slot being resumed, if any
};

}  // namespace pinfall
