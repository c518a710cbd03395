#pragma once

#include <cmath>

#include "engine/input/PointerTimeline.h"
#include "platform/EngineSetup.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Scene.h"

namespace pinfall::test {

// A small world for tests: a scene with every engine service, a frame loop at the fixed
// headless frame time and a scripted pointer. Build objects, call Start(), then step.
class TestWorld {
public:
    explicit TestWorld(std::uint64_t seed = 1) : scene(seed), loop(scene) {
        RegisterEngineComponents();
        InstallEngineServices(scene);
        loop.SetPointerSource(&pointer);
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
