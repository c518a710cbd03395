// Costs of the game playing itself: whole frames of the shipped alley with everything bought,
// driven by the autopilot (its speed multiple over real time as a counter), and the
// autopilot's own decision and the balance books alone. The alley is played untimed to the
// same moment on every machine: past the autopilot's last purchase.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/autopilot/Autopilot.h"
#include "app/autopilot/BalanceRecorder.h"
#include "common/FrameRecorder.h"
#include "common/QuickRun.h"
#include "game/economy/SpawnHelper.h"
#include "game/economy/UnlockZone.h"
#include "game/economy/Upgrade.h"
#include "support/GameTestScene.h"

namespace pinfall {
namespace {

// The latest the autopilot may take to buy everything (with seed 1 its last purchase comes
// at about 19 game minutes), and how long the alley plays on after it before anything is
// measured: the last helper walks to work and the new area fills with customers.
constexpr double kLatestBuyOutSeconds = 40.0 * 60.0;
constexpr double kAfterBuyOutSeconds = 60.0;
// The frames the whole-frame benchmark times: ten game minutes, a few seconds in the quick
// run.
constexpr int kTimedFrames = 60 * 600;
constexpr int kQuickTimedFrames = 60 * 5;

// What the alley still has for sale: unlock zones not yet bought (on show or still hidden),
// lane upgrades not yet paid and helpers not yet hired. Bought zones and upgrades are gone.
int StillForSale(const Scene& scene) {
    int left = 0;
    for (const auto& object : scene.Objects()) {
        if (object == nullptr || object->IsTemplate() || object->IsDestroyPending()) {
            continue;
        }
        for (const auto& component : object->Components()) {
            const Component* c = component.get();
            if (const auto* zone = dynamic_cast<const UnlockZone*>(c)) {
                left += zone->IsNeedUnlock() ? 1 : 0;
            } else if (dynamic_cast<const Upgrade*>(c) != nullptr) {
                ++left;
            } else if (const auto* hire = dynamic_cast<const SpawnHelper*>(c)) {
                left += hire->Limit();
            }
        }
    }
    return left;
}

// The shipped alley, seed 1, after the autopilot bought everything and a minute more. A
// game second at a time, so the moment is the first whole second with nothing for sale.
struct OpenedAlley {
    explicit OpenedAlley(benchmark::State& state)
        : world(test::ReadFixture("../../assets/scenes/alley.json"), true) {
        world.Start();
        pilot = std::make_unique<Autopilot>(world.scene);
        world.loop.SetPointerSource(pilot.get());
        while (StillForSale(world.scene) > 0 && world.Now() < kLatestBuyOutSeconds) {
            world.RunSeconds(1.0);
        }
        const int left = StillForSale(world.scene);
        if (left > 0) {
            state.SkipWithError(("the autopilot left " + std::to_string(left) +
                                 " things for sale after " + std::to_string(world.Now()) +
                                 " game seconds")
                                    .c_str());
            return;
        }
        boughtOutAt = world.Now();
        world.RunSeconds(kAfterBuyOutSeconds);
        ready = true;
    }
    test::GameTestScene world;
    std::unique_ptr<Autopilot> pilot;
    double boughtOutAt = 0.0;
    bool ready = false;
};

// The decision and books benchmarks only read the alley, so they share one, made once.
OpenedAlley& SharedAlley(benchmark::State& state) {
    static OpenedAlley alley(state);
    if (!alley.ready) {
        state.SkipWithError("the opened alley could not be reached");
    }
    return alley;
}

// A fixed count of frames from the moment past the last purchase, the books observing each
// as the autopilot's run does.
void BM_FrameWithAutopilot(benchmark::State& state) {
    OpenedAlley alley(state);
    if (!alley.ready) {
        return;
    }
    BalanceRecorder books(alley.world.scene);
    bench::FrameRecorder recorder(static_cast<std::size_t>(state.max_iterations));
    const double from = alley.world.Now();
    for (auto _ : state) {
        recorder.Begin(alley.world.scene);
        alley.world.Step();
        books.Observe(alley.pilot->CurrentTask() == Autopilot::Task::Idle);
        recorder.End(alley.world.scene, alley.world.loop.LastStageTimes());
    }
    recorder.Report(state);
    // Game seconds per real second, at the fixed frame of 1/60 s.
    state.counters["x_real_time"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
    state.counters["bought_out_at_s"] = alley.boughtOutAt;
    state.counters["timed_from_s"] = from;
    if (StillForSale(alley.world.scene) != 0) {
        state.SkipWithError("something went on sale again while the frames were timed");
    }
}
BENCHMARK(BM_FrameWithAutopilot)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(bench::QuickRun() ? kQuickTimedFrames : kTimedFrames);

void BM_AutopilotDecision(benchmark::State& state) {
    OpenedAlley& alley = SharedAlley(state);
    Pointer pointer;
    double now = alley.world.Now();
    for (auto _ : state) {
        alley.pilot->Poll(now, pointer);
        now += 1.0 / 60.0;
    }
}
BENCHMARK(BM_AutopilotDecision)->Unit(benchmark::kMicrosecond);

void BM_BooksObserve(benchmark::State& state) {
    OpenedAlley& alley = SharedAlley(state);
    BalanceRecorder books(alley.world.scene);
    for (auto _ : state) {
        books.Observe(false);
    }
}
BENCHMARK(BM_BooksObserve)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pinfall

BENCHMARK_MAIN();
