#include "platform/core/FrameLoop.h"

#include "engine/core/Scheduler.h"
#include "platform/core/Scene.h"

namespace pinfall {

void FrameLoop::Step(float realSeconds) {
    Scene& scene = scene_;
    Time& time = scene.time_;
    time.unscaledDeltaTime = realSeconds;
    time.deltaTime = realSeconds * time.timeScale;
    time.time += time.deltaTime;
    time.realTime += realSeconds;
    ++time.frameCount;

    // 1. input
    scene.pointer_.BeginFrame();
    if (source_ != nullptr) {
        source_->Poll(time.time, scene.pointer_);
    }
    // 2. physics
    for (const auto& service : scene.services_) {
        service->StepPhysics(time);
    }
    // 3. first-frame hooks, 4. frame hooks
    scene.RunFirstFrameHooks();
    scene.RunFrameHooks();
    // 5. due delayed and repeating calls, then frame routines
    scene.scheduler_->RunDueCalls(time.time);
    scene.scheduler_->ResumeRoutines(time);
    // 6. navigation, 7. animation
    for (const auto& service : scene.services_) {
        service->StepNavigation(time);
    }
    for (const auto& service : scene.services_) {
        service->StepAnimation(time);
    }
    // 8. late-frame hooks
    scene.RunLateFrameHooks();
    // 9. end-of-frame destruction
    scene.FlushDestruction();
}

}  // namespace pinfall
