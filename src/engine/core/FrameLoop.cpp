/*
 * Advances a scene by one frame, running input, physics, hooks, scheduled work, navigation,
 * animation, late hooks and destruction in a fixed order. The clock is moved first, so every stage
 * sees the same time and frame count. Clock readings between the stages become the timings in
 * `times_`.
 */
#include "platform/core/FrameLoop.h"

#include <chrono>

#include "engine/core/Scheduler.h"
#include "platform/core/Scene.h"

namespace pinfall {

namespace {
using Clock = std::chrono::steady_clock;
double SecondsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}
}  // namespace

void FrameLoop::Step(float realSeconds) {
    Scene& scene = scene_;
    Time& time = scene.time_;
    time.unscaledDeltaTime = realSeconds;
    // With 0.02 real seconds and a time scale of 0.5, game time moves by 0.01 and real time by
    // 0.02. At scale 0 game time stands still, yet the frame still runs.
    time.deltaTime = realSeconds * time.timeScale;
    time.time += time.deltaTime;
    time.realTime += realSeconds;
    ++time.frameCount;

    const Clock::time_point start = Clock::now();
    // 1. input
    scene.pointer_.BeginFrame(time.time);
    // Without an input source the pointer still begins its frame, but nothing new is fed to it.
    if (source_ != nullptr) {
        source_->Poll(time.time, scene.pointer_);
    }
    // 2. physics
    for (const auto& service : scene.services_) {
        service->StepPhysics(time);
    }
    const Clock::time_point physicsEnd = Clock::now();
    // 3. first-frame hooks, 4. frame hooks
    scene.RunFirstFrameHooks();
    scene.RunFrameHooks();
    const Clock::time_point hooksEnd = Clock::now();
    // 5. due delayed and repeating calls, then frame routines
    scene.scheduler_->RunDueCalls(time.time);
    scene.scheduler_->ResumeRoutines(time);
    const Clock::time_point scheduledEnd = Clock::now();
    // 6. navigation, 7. animation
    for (const auto& service : scene.services_) {
        service->StepNavigation(time);
    }
    const Clock::time_point navigationEnd = Clock::now();
    // A separate loop, so that all services finish navigation before any of them animates.
    for (const auto& service : scene.services_) {
        service->StepAnimation(time);
    }
    const Clock::time_point animationEnd = Clock::now();
    // 8. late-frame hooks
    scene.RunLateFrameHooks();
    // 9. end-of-frame destruction
    scene.FlushDestruction();
    const Clock::time_point end = Clock::now();

    times_.physics = SecondsBetween(start, physicsEnd);
    // Hook time is in two pieces: the first-frame and frame hooks, and the late hooks together
    // with destruction. The five figures thus cover the whole step, with input counted under
    // physics.
    times_.hooks = SecondsBetween(physicsEnd, hooksEnd) + SecondsBetween(animationEnd, end);
    times_.scheduled = SecondsBetween(hooksEnd, scheduledEnd);
    times_.navigation = SecondsBetween(scheduledEnd, navigationEnd);
    times_.animation = SecondsBetween(navigationEnd, animationEnd);
}

}  // namespace pinfall
