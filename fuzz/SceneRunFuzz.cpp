// libFuzzer entry for playing a scene: bytes that load as a level (with the game's
// components and scene rules, as `pinfall --check-scene` loads it) must also play. The
// level starts and runs a few hundred frames headless under a scripted walk, then dumps
// into a file that loads again. A crash, a sanitizer report, a NaN in a transform (checked
// builds stop there), an exception out of a frame or a dump that fails is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "engine/input/PointerTimeline.h"
#include "game/GameSetup.h"
#include "platform/EngineSetup.h"
#include "platform/core/Catalog.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Scene.h"
#include "scene/SceneDump.h"
#include "scene/SceneLoader.h"

namespace {

// Five seconds of play: long enough for the first pick-ups, hand-overs and throws.
constexpr int kFrames = 300;

// A walk around the room with the pointer held, so the player and what it touches move.
pinfall::PointerTimeline Walk() {
    using Action = pinfall::PointerTimeline::Action;
    pinfall::PointerTimeline walk;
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

[[noreturn]] void Finding(const char* what, const std::string& detail) {
    std::fprintf(stderr, "scene run fuzz: %s: %s\n", what, detail.c_str());
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const pinfall::Catalog catalog = [] {
        pinfall::Catalog c;
        pinfall::RegisterEngineComponents(c);
        pinfall::RegisterGameComponents(c);
        return c;
    }();
    static const pinfall::SceneLoadOptions options = pinfall::EngineLoadOptions(catalog, 1);

    std::string_view text(reinterpret_cast<const char*>(data), size);
    pinfall::SceneLoadResult result = pinfall::SceneLoader::Load(text, "fuzz.json", options);
    if (result.scene == nullptr) {
        return 0;  // refused with its problems: the loader's own target covers that side
    }
    pinfall::Scene& scene = *result.scene;
    pinfall::PointerTimeline walk = Walk();
    try {
        scene.Start();
        pinfall::FrameLoop loop(scene);
        loop.SetPointerSource(&walk);
        for (int i = 0; i < kFrames; ++i) {
            loop.Step(pinfall::kHeadlessFrameSeconds);
        }
    } catch (const std::exception& e) {
        Finding("a level that loads stopped while it played", e.what());
    }
    std::string dumped;
    std::string error;
    if (!pinfall::SceneDump::TryWrite(scene, dumped, error)) {
        Finding("the played level does not dump", error);
    }
    pinfall::SceneLoadResult again = pinfall::SceneLoader::Load(dumped, "dump.json", options);
    if (again.scene == nullptr) {
        Finding("the dump of a played level does not load", again.problems.front());
    }
    return 0;
}
