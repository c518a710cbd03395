#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "platform/core/Routine.h"

namespace pinfall {

class Component;
struct OperationInfo;
struct Time;

// Delayed and repeating calls keyed by (component, operation), and the frame routines
// components started. Scheduling and cancelling are O(log n); each frame resumes what is
// due in time order, then steps every waiting routine once. Calls live in a pool of
// nodes reused once run or cancelled, so steady play schedules without touching the heap.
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
    // Cancels everything `owner` scheduled and drops its entry: it is being destroyed.
    void Forget(Component& owner);
    bool IsPending(const Component& owner, const OperationInfo& operation) const;
    std::size_t PendingCount() const { return heap_.size(); }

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
    static constexpr std::uint32_t kNone = UINT32_MAX;
    // One pending call: its turn (due time, then scheduling order), what to run, and its
    // links in the owner's list and the queue.
    struct Call {
        double due = 0.0;
        std::uint64_t sequence = 0;
        Component* owner = nullptr;
        const OperationInfo* operation = nullptr;
        double interval = -1.0;
        // The next run of a repeating call that has run before (not one newly scheduled).
        bool repetition = false;
        std::uint32_t heapIndex = kNone;  // kNone: the node is free
        std::uint32_t previousOfOwner = kNone;
        std::uint32_t nextOfOwner = kNone;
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

    bool Before(std::uint32_t a, std::uint32_t b) const {
        const Call& x = calls_[a];
        const Call& y = calls_[b];
        return x.due < y.due || (x.due == y.due && x.sequence < y.sequence);
    }
    void Add(Component& owner, const OperationInfo& operation, double due, double interval,
             bool repetition);
    // Takes the call out of the queue and its owner's list and returns its node to the pool.
    void Remove(std::uint32_t call);
    void SiftUp(std::uint32_t position);
    void SiftDown(std::uint32_t position);
    void Place(std::uint32_t position, std::uint32_t call);
    void Resume(std::uint32_t slotIndex);
    void Finish(std::uint32_t slotIndex);

    std::vector<Call> calls_;
    std::vector<std::uint32_t> freeCalls_;
    std::vector<std::uint32_t> heap_;  // pending calls, a binary heap by their turn
    // Each owner's first pending call; an owner's entry stays until it is forgotten, so
    // scheduling again for it makes no new entry.
    std::unordered_map<const Component*, std::uint32_t> firstOfOwner_;
    std::uint64_t nextSequence_ = 1;

    std::deque<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<RoutineHandle> order_;  // started routines in start order
    std::size_t liveRoutines_ = 0;
    const Time& time_;
    std::uint32_t current_ = UINT32_MAX;  // the slot being resumed, if any
};

}  // namespace pinfall
