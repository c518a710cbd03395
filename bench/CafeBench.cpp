// Costs of the cafe: one frame of a full cafe (three seated customers, the barista walking
// with an order, six boxes on the counter and the player standing in the delivery volume),
// the cafe's, the barista's and the cafe customers' own code measured alone, and the
// allocations a frame makes beside the copies the game makes on purpose (food, cash piles).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "common/AllocationCounter.h"
#include "game/cafe/CafeScene.h"

namespace pinfall {
namespace {

// Reaches the hooks, which only the engine calls, through member pointers.
struct CafeHooks : Cafe {
    static constexpr auto kLateFrame = &CafeHooks::OnLateFrame;
};
struct BaristaHooks : Barista {
    static constexpr auto kLateFrame = &BaristaHooks::OnLateFrame;
};
struct CustomerHooks : Customer {
    static constexpr auto kFrame = &CustomerHooks::OnFrame;
};

// The small cafe level, full: six boxes landed, three customers seated (the first one's
// order taken), the player in the delivery volume with empty hands.
struct FullCafe {
    test::CafeScene world;
    std::vector<Customer*> customers;

    FullCafe() {
        if (!world.loaded) {
            throw std::runtime_error(world.Problems());
        }
        customers.push_back(&world.SeatedCustomer({-2, 0, 4}));
        customers.push_back(&world.SeatedCustomer({0, 0, 4}));
        customers.push_back(&world.SeatedCustomer({2, 0, 4}));
        world.LandBoxes(6);
        world.PlayerToCounter();
        world.Step(2);
    }

    // The barista on its way with an order just taken, put far from the boxes.
    void SendBaristaAway() {
        Barista& barista = world.TheBarista();
        world.StepUntil([&] { return barista.IsFree(); }, 60 * 20);
        world.StepUntil([&] { return barista.GetState() == Barista::State::Food; }, 60 * 20);
        barista.GetTransform().SetPosition({-4, 0, 13});
    }

    bool IsFull() const {
        const Cafe& cafe = world.TheCafe();
        int waiting = 0;
        for (const Customer* customer : customers) {
            waiting += test::CafeScene::IsSeated(*customer) ? 1 : 0;
        }
        return waiting == 3 && cafe.BoxesCount() == 6 && !world.TheBarista().IsFree() &&
               world.TheBarista().GetState() == Barista::State::Food;
    }
};

// The cafe's, the barista's and the cafe customers' own code in one frame, alone: the
// counter's intake query and icon, the barista's arrival tests while it walks, and each
// seated customer's frame (facing the barista and asking to order while it is busy).
void CafeOwnCode(benchmark::State& state) {
    FullCafe bench;
    bench.SendBaristaAway();
    Cafe& cafe = bench.world.TheCafe();
    Barista& barista = bench.world.TheBarista();
    if (!bench.IsFull()) {
        state.SkipWithError("the cafe is not full");
        return;
    }
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = bench::AllocationCount();
        (cafe.*CafeHooks::kLateFrame)();
        (barista.*BaristaHooks::kLateFrame)();
        for (Customer* customer : bench.customers) {
            (customer->*CustomerHooks::kFrame)();
        }
        allocations += bench::AllocationCount() - before;
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    if (!bench.IsFull()) {
        state.SkipWithError("the cafe changed during the run");
    }
}
BENCHMARK(CafeOwnCode)->Unit(benchmark::kMicrosecond);

// The counter alone: its late frame with the player in the delivery volume.
void CafeCounterAlone(benchmark::State& state) {
    FullCafe bench;
    Cafe& cafe = bench.world.TheCafe();
    for (auto _ : state) {
        (cafe.*CafeHooks::kLateFrame)();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CafeCounterAlone)->Unit(benchmark::kMicrosecond);

// What changes at the moments of an order: an accepted box, the barista's step, each
// customer's step of its visit. A frame in which none of it changes is a steady frame.
struct Moments {
    std::size_t objects = 0;
    int boxes = 0;
    int barista = 0;
    std::vector<int> customers;

    static Moments Of(const FullCafe& bench) {
        Moments m;
        m.objects = bench.world.scene.ObjectCount();
        m.boxes = bench.world.TheCafe().CurrentBoxes();
        const Barista& barista = bench.world.TheBarista();
        const Transform* food = barista.Food();
        m.barista = static_cast<int>(barista.GetState()) * 8 + (barista.IsFree() ? 1 : 0) +
                    (food != nullptr ? 2 : 0) +
                    (food != nullptr && food->GetObject().ActiveSelf() ? 4 : 0) +
                    (barista.GetObject().GetComponent<NavAgent>()->Enabled() ? 64 : 0);
        m.customers.reserve(4);
        for (const Customer* customer : bench.customers) {
            const CustomerCafe& visit = *customer->FindMode<CustomerCafe>();
            m.customers.push_back((customer->IsInMode<CustomerCafe>() ? 1 : 0) |
                                  (customer->Agent()->Enabled() ? 2 : 0) |
                                  (visit.IsEating() ? 4 : 0) | (visit.Food() != nullptr ? 8 : 0));
        }
        return m;
    }
    bool operator==(const Moments&) const = default;
};

// Whole engine frames of the running cafe, the world stepping on: the barista serves, the
// customers eat and pay, and new customers take the freed seats (made outside the timing;
// those who have paid are taken away at once instead of walking out).
// Allocations are counted apart for steady frames, which should make none, and for the
// frames of an order's moments (the game's own copies and routines: the box, its flight,
// the food copy, the meal's delay, the cash piles and icons; and the engine's work when an
// agent comes back or an object is re-parented), given per served visit.
void CafeWholeFrame(benchmark::State& state) {
    FullCafe bench;
    test::CafeScene& world = bench.world;
    Cafe& cafe = world.TheCafe();
    std::size_t steadyAllocations = 0;
    std::size_t momentAllocations = 0;
    double steadyFrames = 0;
    double visits = 0;
    // Frames right after new customers came in: their own first frame makes their modes.
    int settling = 0;
    Moments before = Moments::Of(bench);
    for (auto _ : state) {
        const std::size_t allocationsBefore = bench::AllocationCount();
        world.Step();
        const std::size_t made = bench::AllocationCount() - allocationsBefore;
        state.PauseTiming();
        const Moments after = Moments::Of(bench);
        if (settling > 0) {
            --settling;
        } else if (after == before) {
            steadyAllocations += made;
            ++steadyFrames;
        } else {
            momentAllocations += made;
        }
        before = after;
        int inCafe = 0;
        for (Customer* customer : bench.customers) {
            inCafe += customer->IsInMode<CustomerCafe>() ? 1 : 0;
        }
        if (inCafe < 3 || cafe.BoxesCount() < 2) {
            std::erase_if(bench.customers, [&visits](Customer* c) {
                if (c->IsInMode<CustomerCafe>()) {
                    return false;
                }
                visits += static_cast<double>(c->EventsDone().size());
                // Leaving is the customers' own business: out of the picture at once.
                c->GetObject().SetActive(false);
                return true;
            });
            if (cafe.BoxesCount() < 2) {
                world.LandBoxes(4);
            }
            while (bench.customers.size() < 3 && cafe.IsHaveFreePlace()) {
                bench.customers.push_back(&world.CafeCustomer({0, 0, 4}));
            }
            world.PlayerToCounter();
            settling = 3;
            before = Moments::Of(bench);
        }
        state.ResumeTiming();
    }
    state.counters["allocs_per_steady_frame"] =
        steadyFrames > 0 ? static_cast<double>(steadyAllocations) / steadyFrames : 0.0;
    state.counters["allocs_per_visit"] =
        visits > 0 ? static_cast<double>(momentAllocations) / visits : 0.0;
    state.counters["visits"] = visits;
}
BENCHMARK(CafeWholeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pinfall

BENCHMARK_MAIN();
