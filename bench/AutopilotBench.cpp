// Costs of the game playing itself: one whole frame of the shipped alley with everything
// open, driven by the autopilot (its speed multiple over real time as a counter), and the
// autopilot's own decision alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/autopilot/Autopilot.h"
#include "app/autopilot/BalanceRecorder.h"
#include "support/GameTestScene.h"

namespace pinfall {
namespace {

// The alley after six game minutes of the autopilot: every zone bought, every helper hired.
struct OpenAlley {
    OpenAlley() : world(test::ReadFixture("../../assets/scenes/alley.json"), true) {
        world.Start();
        pilot = std::make_unique<Autopilot>(world.scene);
        world.loop.SetPointerSource(pilot.get());
        world.RunSeconds(360.0);
    }
    test::GameTestScene world;
    std::unique_ptr<Autopilot> pilot;
};

void BM_FrameWithAutopilot(benchmark::State& state) {
    OpenAlley alley;
    BalanceRecorder books(alley.world.scene);
    for (auto _ : state) {
        alley.world.Step();
        books.Observe(alley.pilot->CurrentTask() == Autopilot::Task::Idle);
    }
    // Game seconds per real second, at the fixed frame of 1/60 s.
    state.counters["x_real_time"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameWithAutopilot)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

void BM_AutopilotDecision(benchmark::State& state) {
    OpenAlley alley;
    Pointer pointer;
    double now = alley.world.Now();
    for (auto _ : state) {
        alley.pilot->Poll(now, pointer);
        now += 1.0 / 60.0;
    }
}
BENCHMARK(BM_AutopilotDecision)->Unit(benchmark::kMicrosecond);

void BM_BooksObserve(benchmark::State& state) {
    OpenAlley alley;
    BalanceRecorder books(alley.world.scene);
    for (auto _ : state) {
        books.Observe(false);
    }
}
BENCHMARK(BM_BooksObserve)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pinfall

BENCHMARK_MAIN();
