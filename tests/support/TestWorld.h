#pragma once

#include <cmath>
#include <memory>
#include <ostream>

#include "engine/input/PointerTimeline.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Scene.h"

namespace pinfall::test {

// What TestWorld::StepUntil saw: whether the condition came true, and after how many frames.
// Streams as a sentence, for a failed check to say how long it waited:
//   EXPECT_TRUE(done) << done;
struct StepOutcome {
    bool reached = false;
    int frames = 0;

    explicit operator bool() const { return reached; }
    friend std::ostream& operator<<(std::ostream& out, const StepOutcome& outcome) {
        return out << (outcome.reached ? "came true after " : "still false after ")
                   << outcome.frames << " frames";
    }
};

// A small world for tests: a scene, a frame loop at the fixed headless frame time and a
// scripted pointer. Add the services a test needs, build objects, Start(), then step.
class TestWorld {
  public:
    explicit TestWorld(std::uint64_t seed = 1) : scene(seed), loop(scene) {
        loop.SetPointerSource(&pointer);
    }

    template <class S, class... Args>
    S& AddService(Args&&... args) {
        auto service = std::make_unique<S>(std::forward<Args>(args)...);
        S& added = *service;
        scene.AddService(std::move(service));
        return added;
    }
    void Start() { scene.Start(); }
    // Runs `frames` frames of 1/60 s.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            loop.Step(kHeadlessFrameSeconds);
        }
    }
    // Runs frames until `done()` is true, at most `maxFrames` of them. `done` is asked
    // before each frame and once after the last, so `frames` counts the frames it took (0 if
    // it held already).
    template <class Condition>
    StepOutcome StepUntil(Condition&& done, int maxFrames) {
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (done()) {
                return {true, frame};
            }
            Step();
        }
        return {static_cast<bool>(done()), maxFrames};
    }
    // Runs whole frames until `seconds` of game time have passed.
    void RunSeconds(double seconds) {
        Step(static_cast<int>(std::lround(seconds / kHeadlessFrameSeconds)));
    }
    double Now() const { return scene.GetTime().time; }

    Scene scene;
    FrameLoop loop;
    PointerTimeline pointer;
};

}  // namespace pinfall::test
