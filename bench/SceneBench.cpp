#include <benchmark/benchmark.h>

#include <string>

#include "../fuzz/SceneRunIteration.h"
#include "scene/EmbeddedAssetStore.h"
#include "scene/SceneLoader.h"
#include "support/Catalogs.h"

namespace {

using namespace pinfall;

// Loading and checking the shipped alley, as `pinfall` does at start (target: 20 ms).
void BM_LoadAlley(benchmark::State& state) {
    const std::string text = EmbeddedAssetStore().Read("scenes/alley.json").value();
    const Catalog catalog = test::GameCatalog();
    const SceneLoadOptions options = EngineLoadOptions(catalog, 1);
    for (auto _ : state) {
        SceneLoadResult result = SceneLoader::Load(text, "scenes/alley.json", options);
        if (result.scene == nullptr) {
            state.SkipWithError("the alley did not load");
            return;
        }
        benchmark::DoNotOptimize(result.scene.get());
    }
}
BENCHMARK(BM_LoadAlley)->Unit(benchmark::kMillisecond);

// One iteration of the run-time fuzz target on the shipped alley: load with the scene
// rules, 300 frames of play, dump, reload (target: 50 ms, so that an hour of fuzzing tries
// tens of thousands of levels).
void BM_PlayAlleyAsTheRunFuzzerDoes(benchmark::State& state) {
    const std::string text = EmbeddedAssetStore().Read("scenes/alley.json").value();
    const Catalog catalog = test::GameCatalog();
    const SceneLoadOptions options = EngineLoadOptions(catalog, 1);
    for (auto _ : state) {
        const fuzz::RunOutcome outcome = fuzz::PlayOnce(text, options);
        if (!outcome.loaded || !outcome.finding.empty()) {
            state.SkipWithError(outcome.loaded ? outcome.finding.c_str()
                                               : "the alley did not load");
            return;
        }
    }
}
BENCHMARK(BM_PlayAlleyAsTheRunFuzzerDoes)->Unit(benchmark::kMillisecond);

// A generated scene of N objects with visuals and colliders, loaded and freed again
// (target: 20,000 in 1 s, linear in N: an object's share at 20,000 within 10 % of its
// share at 2,500).
void BM_LoadGenerated(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::string text = R"({"materials": [{"name": "m", "color": [1, 0, 0, 1]}], "objects": [)";
    for (int i = 0; i < count; ++i) {
        text += (i ? "," : "");
        text += R"({"name": "box )" + std::to_string(i) + R"(", "id": "b)" + std::to_string(i) +
                R"(", "position": [)" + std::to_string(i % 100) + ", 0, " +
                std::to_string(i / 100) +
                R"(], "visual": {"shape": "box", "size": [1, 1, 1], "material": "m"},
                "components": {"BoxCollider": {"size": [1, 1, 1]}}})";
    }
    text += "]}";
    const Catalog catalog = test::EngineCatalog();
    SceneLoadOptions options = EngineLoadOptions(catalog, 1);
    options.checkSceneRules = false;
    for (auto _ : state) {
        SceneLoadResult result = SceneLoader::Load(text, "generated.json", options);
        if (result.scene == nullptr) {
            state.SkipWithError(result.problems.front().c_str());
            return;
        }
        benchmark::DoNotOptimize(result.scene.get());
    }
    state.SetComplexityN(count);
    // The CPU time of one object's share, so that the sizes side by side show the curve.
    state.counters["per_object"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadGenerated)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
