#pragma once

// The one place the coroutine header is included: frame routines and yielding delays.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace pinfall {

struct RoutineRun;

// A frame routine: a C++20 coroutine that a component starts and the scheduler resumes
// between hooks, one step per wait. Write it as a member returning Routine and use
// `co_await NextFrame{}`, `co_await Seconds{t}`, `co_await RealSeconds{t}`, or
// `co_await` another Routine to run it to its end first.
class Routine {
  public:
    struct promise_type {
        RoutineRun* run = nullptr;  // the started routine this step belongs to
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        // Frames come from the small blocks (SmallBlocks.h) that ended routines gave back,
        // so starting a routine in play does not touch the heap.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                if (auto next = h.promise().continuation) {
                    return next;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    // Takes the coroutine out of this object (the scheduler owns it once started).
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it inside the awaiting one until it ends.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        handle_.promise().run = parent.promise().run;
        handle_.promise().continuation = parent;
        return handle_;
    }
    void await_resume() {
        if (handle_ && handle_.promise().error) {
            std::rethrow_exception(handle_.promise().error);
        }
    }

  private:
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

// Which wait a suspended routine is in.
enum class WaitKind : std::uint8_t { NextFrame, GameSeconds, RealSeconds };

// The scheduler's record of one started routine (engine-owned; game code never touches it).
struct RoutineRun {
    std::coroutine_handle<> leaf;  // the innermost suspended coroutine, resumed next
    WaitKind wait = WaitKind::NextFrame;
    double remaining = 0.0;  // seconds still to wait, summed from frame deltas
};

// Wait for the next frame's routine step.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        RoutineRun* run = h.promise().run;
        run->leaf = h;
        run->wait = WaitKind::NextFrame;
    }
    void await_resume() const noexcept {}
};

// Wait until the frames' scaled delta times, summed from the next frame on, reach `seconds`.
struct Seconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        RoutineRun* run = h.promise().run;
        run->leaf = h;
        run->wait = WaitKind::GameSeconds;
        run->remaining = seconds;
    }
    void await_resume() const noexcept {}
};

// The same with unscaled real time, so it runs on while the game's time scale is 0.
struct RealSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        RoutineRun* run = h.promise().run;
        run->leaf = h;
        run->wait = WaitKind::RealSeconds;
        run->remaining = seconds;
    }
    void await_resume() const noexcept {}
};

// Names one started routine so that its owner can stop it. Stale handles are harmless.
struct RoutineHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0: no routine
    explicit operator bool() const { return generation != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace pinfall
