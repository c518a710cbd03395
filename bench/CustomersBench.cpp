// Costs of the customers: one frame of 64 visitors in the shipped alley, half of them walking
// out to the exit marker and half waiting in free choice and drawing again every frame (lane
// 1 is closed for this, so no lane or cafe is open to them), and the allocations that frame
// makes. The customers' own code is measured alone beside the whole frame and the crowd's
// navigation.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "common/AllocationCounter.h"
#include "game/customers/Customer.h"
#include "game/customers/CustomerBowling.h"
#include "game/customers/CustomerController.h"
#include "game/customers/CustomerExit.h"
#include "game/customers/CustomerFree.h"
#include "support/GameTestScene.h"

namespace pinfall {
namespace {

// Reaches the frame hooks, which only the engine calls, through member pointers.
struct CustomerHooks : Customer {
    static constexpr auto kFrame = &CustomerHooks::OnFrame;
};
struct SpawnerHooks : CustomerController {
    static constexpr auto kFrame = &SpawnerHooks::OnFrame;
};

constexpr int kCustomers = 64;
// Walkers go back to the far end of the alley every this many frames, outside the timing,
// so that the crowd keeps walking and none reaches the door.
constexpr int kFramesPerLap = 60;

// The alley with 64 visitors: the even ones walk from the back of the alley to the exit
// marker, the odd ones wait in free choice.
struct BenchScene {
    test::GameTestScene world{test::ReadFixture("../../assets/scenes/alley.json"), true};
    std::vector<Customer*> customers;
    std::vector<Vec3> starts;

    BenchScene() {
        if (!world.loaded) {
            throw std::runtime_error(world.Problems());
        }
        // Lane 1 closed: the waiters find nothing to visit and keep drawing.
        world.Named("Lane 1").SetActive(false);
        world.Start();
        const char* templates[] = {"Customer", "Customer coral", "Customer teal"};
        for (int i = 0; i < kCustomers; ++i) {
            // Eight rows across the floor between the lanes' bowling spots and the back wall.
            const Vec3 at{-2.0f + 3.2f * static_cast<float>(i % 8), 0.0f,
                          8.0f + 2.2f * static_cast<float>(i / 8)};
            Transform& figure = world.MakeItem(templates[i % 3], at);
            customers.push_back(figure.GetObject().GetComponent<Customer>());
            starts.push_back(at);
        }
        world.RunSeconds(0.5);  // dressed, entered, choosing
        for (int i = 0; i < kCustomers; i += 2) {
            customers[i]->EventDone(*customers[i]->FindMode<CustomerBowling>());
        }
        world.RunSeconds(0.5);  // the walkers drew leaving within a few frames
        for (int i = 0; i < kCustomers; i += 2) {
            while (!customers[i]->IsInMode<CustomerExit>()) {
                customers[i]->SwitchMode<CustomerExit>();
            }
        }
        Lap();
        world.RunSeconds(1.0);  // up to speed
    }

    // Puts every walker back at its start, walking to the marker again.
    void Lap() {
        for (int i = 0; i < kCustomers; i += 2) {
            customers[i]->GetTransform().SetPosition(starts[i]);
            customers[i]->ModeAction();  // leaving: back on the way to the marker
        }
    }

    // Every walker still on its way and walking, every waiter still choosing.
    bool AllInPlay() const {
        for (int i = 0; i < kCustomers; ++i) {
            const Customer& c = *customers[i];
            if (!c.GetObject().ActiveSelf()) {
                return false;
            }
            if (i % 2 == 0
                    ? !c.IsInMode<CustomerExit>() || c.Agent()->Velocity().Length() < 1.0f
                    : !c.IsInMode<CustomerFree>() || !c.FindMode<CustomerFree>()->IsWaiting()) {
                return false;
            }
        }
        return true;
    }
};

// The whole engine frame: the customers' modes, the crowd, animation and the rest of the
// alley's components. Counters: the frame's navigation (the crowd) and game-logic stages.
void CustomersWholeFrame(benchmark::State& state) {
    BenchScene bench;
    double navigation = 0.0;
    double logic = 0.0;
    int frame = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        if (++frame % kFramesPerLap == 0) {
            state.PauseTiming();
            bench.Lap();
            state.ResumeTiming();
        }
        const std::size_t before = bench::AllocationCount();
        bench.world.Step();
        allocations += bench::AllocationCount() - before;
        navigation += bench.world.loop.LastStageTimes().navigation;
        logic += bench.world.loop.LastStageTimes().Logic();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["crowd_ms"] = navigation / frames * 1e3;
    state.counters["logic_ms"] = logic / frames * 1e3;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    if (!bench.AllInPlay()) {
        state.SkipWithError("a customer left its mode during the run");
    }
}
BENCHMARK(CustomersWholeFrame)->Unit(benchmark::kMillisecond);

// The customers' own code in one frame, alone: each customer's frame hook (its current
// mode: the walkers' arrival tests, the waiters' draw and hand-back) and the spawner's
// removal pass.
void CustomersOwnCode(benchmark::State& state) {
    BenchScene bench;
    CustomerController& spawner = *bench.world.scene.FindFirst<CustomerController>();
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = bench::AllocationCount();
        for (Customer* customer : bench.customers) {
            (customer->*CustomerHooks::kFrame)();
        }
        (spawner.*SpawnerHooks::kFrame)();
        allocations += bench::AllocationCount() - before;
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    if (!bench.AllInPlay()) {
        state.SkipWithError("a customer left its mode during the run");
    }
}
BENCHMARK(CustomersOwnCode)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pinfall

BENCHMARK_MAIN();
