#pragma once

#include <cmath>
#include <memory>

#include "engine/input/PointerTimeline.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Scene.h"

namespace pinfall::test {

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
