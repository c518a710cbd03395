// Costs of a till: one whole frame of the staffed till collecting a pile a frame, with the
// icons of the last half second in flight, beside the same frame with nothing to collect;
// and the heap allocations of each, the piles' and icons' own copies counted apart.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>

#include "common/AllocationCounter.h"
#include "game/economy/CashierPeople.h"
#include "support/GameTestScene.h"

namespace pinfall {
namespace {

// The till scene with the player standing at the staffed till (a pile a frame at its
// default pace) and a customer who pays there.
struct TillScene {
    test::GameTestScene world{test::ReadFixture("game/till_scene.json")};
    CashierPeople* till = nullptr;
    Transform* customer = nullptr;
    Vec3 stand;

    TillScene() {
        if (!world.loaded) {
            throw std::runtime_error(world.Problems());
        }
        world.Start();
        world.Step();
        till = &world.Get<CashierPeople>("Till Figure");
        customer = &world.scene.CreateObject("Customer").GetTransform();
        customer->SetPosition(till->Point()->Position());
        stand = till->CashPlace()->Position() + Vec3{1.0f, 0.0f, 0.0f};
        world.PlayerTransform().SetPosition(stand);
    }
};

// A payment of this much makes this many piles at the default worth of 10.
constexpr float kRefill = 5000.0f;
constexpr int kRefillPiles = 500;

// Every allocation of a collecting frame belongs to the pile taken and the pile credited
// in it: the pile's collection routine, its "CanAddCash" delayed call in the scheduler, and
// the end-of-frame removal of the pile and of the icon whose money arrived. The idle frame
// below shows that nothing else allocates.
void TillCollectingFrame(benchmark::State& state) {
    TillScene bench;
    std::size_t copies = 0;  // allocations of the payments that make the piles and icons
    std::size_t piles = 0;
    const auto refill = [&] {
        const std::size_t before = bench::AllocationCount();
        bench.till->AddCash(*bench.customer, kRefill);
        copies += bench::AllocationCount() - before;
        piles += kRefillPiles;
    };
    refill();
    bench.world.Step(60);  // icons of the first half second in flight: the steady state
    std::size_t taken = 0;
    copies = 0;
    piles = 0;
    const std::size_t before = bench::AllocationCount();
    for (auto _ : state) {
        if (bench.till->WaitingPiles().size() < 2) {
            state.PauseTiming();
            refill();
            state.ResumeTiming();
        }
        const std::size_t waiting = bench.till->WaitingPiles().size();
        bench.world.PlayerTransform().SetPosition(bench.stand);
        bench.world.Step();
        taken += waiting - bench.till->WaitingPiles().size();
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(bench::AllocationCount() - before - copies),
                           benchmark::Counter::kAvgIterations);
    state.counters["piles_per_frame"] =
        benchmark::Counter(static_cast<double>(taken), benchmark::Counter::kAvgIterations);
    state.counters["copy_allocs_per_pile"] =
        piles == 0 ? 0.0 : static_cast<double>(copies) / static_cast<double>(piles);
}
BENCHMARK(TillCollectingFrame);

// For scale: the same frame with the player at the till and nothing to collect.
void TillIdleFrame(benchmark::State& state) {
    TillScene bench;
    bench.world.Step(60);
    const std::size_t before = bench::AllocationCount();
    for (auto _ : state) {
        bench.world.PlayerTransform().SetPosition(bench.stand);
        bench.world.Step();
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(bench::AllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(TillIdleFrame);

}  // namespace
}  // namespace pinfall

BENCHMARK_MAIN();
