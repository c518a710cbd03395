#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/Catalog.h"
#include "platform/core/Scene.h"
#include "scene/SceneLoader.h"
#include "support/Catalogs.h"

namespace pinfall::bench {

// The eight-lane hall of bench/scenes/eight-lanes.json, loaded with the game's catalog as
// `pinfall --headless --scene` loads it, not yet started. The catalog lives as long as the
// scene, which makes its copies from it.
struct EightLaneHall {
    // Loads the hall; when it cannot, says why on `state` and leaves `scene` empty.
    explicit EightLaneHall(benchmark::State& state) {
        SceneLoadResult loaded = SceneLoader::LoadFile(
            std::string(PINFALL_SOURCE_DIR) + "/bench/scenes/eight-lanes.json",
            EngineLoadOptions(catalog, 1));
        if (loaded.scene == nullptr) {
            std::string problems;
            for (const std::string& line : loaded.problems) {
                problems += line + "\n";
            }
            state.SkipWithError(problems.c_str());
            return;
        }
        scene = std::move(loaded.scene);
    }

    Catalog catalog = test::GameCatalog();
    std::unique_ptr<Scene> scene;
};

}  // namespace pinfall::bench
