// Costs of the game's announcements: one that nobody hears, and one that the sound observer
// hears and plays through the shipped map.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <stdexcept>
#include <string>

#include "common/AllocationCounter.h"
#include "engine/audio/SoundObserver.h"
#include "platform/core/GameEvents.h"
#include "scene/EmbeddedAssetStore.h"
#include "support/EngineTestWorld.h"

namespace pinfall {
namespace {

// Counts what it is told to play and keeps nothing, so only the announcement is measured.
class CountingAudio : public AudioService {
  public:
    void Play(SoundEffect, float, float) override { ++played; }
    void SetMasterVolume(float) override {}
    float MasterVolume() const override { return 1.0f; }
    void SetMuted(bool) override {}
    bool IsMuted() const override { return false; }
    void SetPaused(bool) override {}
    bool IsPaused() const override { return false; }
    std::size_t played = 0;
};

// Reports the allocations the timed loop made, per announcement.
void ReportAllocations(benchmark::State& state, std::size_t before) {
    state.counters["allocs_per_event"] = static_cast<double>(bench::AllocationCount() - before) /
                                         static_cast<double>(state.iterations());
}

void BM_AnnounceUnheard(benchmark::State& state) {
    test::EngineTestWorld world;
    world.Start();
    GameEvents& events = world.scene.Events();
    const std::size_t before = bench::AllocationCount();
    for (auto _ : state) {
        events.Announce(GameEventKind::PinFell, {1.0f, 0.0f, 2.0f}, 3.0f);
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_AnnounceUnheard);

// A mapped kind (a rack clunk, panned) and an unmapped one (a pin down) in turn, heard by
// the observer with the shipped map in a scene without a camera (so the pan is the middle).
void BM_AnnounceHeardBySound(benchmark::State& state) {
    test::EngineTestWorld world;
    world.Start();
    SoundMap sounds;
    if (std::string error; !SoundMap::Read(EmbeddedAssetStore(), sounds, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    CountingAudio audio;
    SoundObserver observer(world.scene, audio, sounds);
    GameEvents& events = world.scene.Events();
    const std::size_t before = bench::AllocationCount();
    for (auto _ : state) {
        events.Announce(GameEventKind::BallRacked, {1.0f, 0.0f, 2.0f});
        events.Announce(GameEventKind::PinFell, {1.0f, 0.0f, 2.0f}, 3.0f);
    }
    ReportAllocations(state, before);
    state.counters["played"] = static_cast<double>(audio.played);
}
BENCHMARK(BM_AnnounceHeardBySound);

}  // namespace
}  // namespace pinfall

BENCHMARK_MAIN();
