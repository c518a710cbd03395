#pragma once

// One iteration of the run-time fuzz target, shared with bench/SceneBench.cpp (which times
// it): load a level as `pinfall --check-scene` does, and if it loads, start it, play a few
// hundred frames headless under a scripted walk, dump it and load the dump again.

#include <exception>
#include <string>
#include <string_view>

#include "engine/input/PointerTimeline.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Scene.h"
#include "scene/SceneDump.h"
#include "scene/SceneLoader.h"

namespace pinfall::fuzz {

// Five seconds of play: long enough for the first pick-ups, hand-overs and throws.
inline constexpr int kFrames = 300;

// A walk around the room with the pointer held, so the player and what it touches move.
inline PointerTimeline Walk() {
    using Action = PointerTimeline::Action;
    PointerTimeline walk;
    walk.Add(0.2, Action::Down, {270, 300});
    walk.Add(0.3, Action::Move, {370, 300});
    walk.Add(1.5, Action::Move, {270, 420});
    walk.Add(2.8, Action::Move, {170, 300});
    walk.Add(3.6, Action::Up, {170, 300});
    walk.Add(4.0, Action::Down, {270, 200});
    walk.Add(4.1, Action::Move, {270, 100});
    walk.Add(4.9, Action::Up, {270, 100});
    return walk;
}

// What one iteration came to.
struct RunOutcome {
    bool loaded = false;  // the level loaded and so was played
    std::string finding;  // empty unless a level that loaded went wrong afterwards
};

// Plays `text` once with `options` (the game's catalog, scene rules on).
inline RunOutcome PlayOnce(std::string_view text, const SceneLoadOptions& options) {
    RunOutcome outcome;
    SceneLoadResult result = SceneLoader::Load(text, "fuzz.json", options);
    if (result.scene == nullptr) {
        return outcome;  // refused with its problems: the loader's own target covers that
    }
    outcome.loaded = true;
    Scene& scene = *result.scene;
    PointerTimeline walk = Walk();
    try {
        scene.Start();
        FrameLoop loop(scene);
        loop.SetPointerSource(&walk);
        for (int i = 0; i < kFrames; ++i) {
            loop.Step(kHeadlessFrameSeconds);
        }
    } catch (const std::exception& e) {
        outcome.finding = std::string("a level that loads stopped while it played: ") + e.what();
        return outcome;
    }
    std::string dumped;
    std::string error;
    if (!SceneDump::TryWrite(scene, dumped, error)) {
        // A dump refused for its size is the documented answer, not a fault.
        if (error.find(SceneDump::kTooLargeWords) == std::string::npos) {
            outcome.finding = "the played level does not dump: " + error;
        }
        return outcome;
    }
    SceneLoadResult again = SceneLoader::Load(dumped, "dump.json", options);
    if (again.scene == nullptr) {
        outcome.finding = "the dump of a played level does not load: " + again.problems.front();
    }
    return outcome;
}

}  // namespace pinfall::fuzz
