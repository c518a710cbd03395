// Costs of the engine core: hooks, delayed calls and frame routines.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/AllocationCounter.h"
#include "platform/core/ComponentType.h"
#include "support/TestWorld.h"

namespace pinfall {
namespace {

// A component with empty hooks and one operation, the cheapest thing the frame can run.
class Idle : public Component {
    PINFALL_COMPONENT(Idle)
  public:
    void Tick() {}
    Routine Wait() {
        for (;;) {
            co_await NextFrame{};
        }
    }

  protected:
    void OnFrame() override {}
    void OnLateFrame() override {}
};
const ComponentType& Idle::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<Idle>("Idle").Operation("Tick", &Idle::Tick).Build();
    return type;
}

// One frame of 10,000 components with empty frame and late-frame hooks.
void FrameOfTenThousandComponents(benchmark::State& state) {
    test::TestWorld world;
    for (int i = 0; i < 10000; ++i) {
        world.scene.CreateObject("idle").AddComponent<Idle>();
    }
    world.Start();
    world.Step();
    for (auto _ : state) {
        world.Step();
    }
}
BENCHMARK(FrameOfTenThousandComponents)->Unit(benchmark::kMicrosecond);

// Scheduling and cancelling one delayed call among n pending ones.
void ScheduleAndCancelAmongPending(benchmark::State& state) {
    test::TestWorld world;
    const auto n = static_cast<int>(state.range(0));
    std::vector<Idle*> idle;
    for (int i = 0; i < 1000; ++i) {
        idle.push_back(&world.scene.CreateObject("idle").AddComponent<Idle>());
    }
    world.Start();
    for (int i = 0; i < n; ++i) {
        idle[static_cast<std::size_t>(i) % idle.size()]->Invoke("Tick", 100.0f + i * 0.001f);
    }
    Idle& probe = world.scene.CreateObject("probe").AddComponent<Idle>();
    probe.Invoke("Tick", 50.0f);  // the probe's first call makes its entry
    probe.CancelInvoke("Tick");
    const std::size_t before = bench::AllocationCount();
    for (auto _ : state) {
        probe.Invoke("Tick", 50.0f);
        probe.CancelInvoke("Tick");
    }
    state.counters["allocs_per_call"] = benchmark::Counter(
        static_cast<double>(bench::AllocationCount() - before), benchmark::Counter::kAvgIterations);
    state.SetComplexityN(n);
}
BENCHMARK(ScheduleAndCancelAmongPending)->RangeMultiplier(4)->Range(1 << 10, 1 << 17)->Complexity();

// One frame that resumes 10,000 routines waiting for the next frame.
void ResumeTenThousandRoutines(benchmark::State& state) {
    test::TestWorld world;
    Idle& owner = world.scene.CreateObject("owner").AddComponent<Idle>();
    world.Start();
    for (int i = 0; i < 10000; ++i) {
        owner.StartRoutine(owner.Wait());
    }
    world.Step();
    for (auto _ : state) {
        world.Step();
    }
}
BENCHMARK(ResumeTenThousandRoutines)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pinfall

BENCHMARK_MAIN();
