// Costs of the progression and the helpers: one frame of the fully opened alley (four lanes,
// the cafe, six helpers, every zone bought, the customers the spawner lets in), the
// allocations that frame makes, and the helpers' and paid zones' own code alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/AllocationCounter.h"
#include "game/customers/CustomerController.h"
#include "game/economy/PaidZone.h"
#include "game/economy/SpawnHelper.h"
#include "game/economy/UnlockZone.h"
#include "game/economy/Upgrade.h"
#include "game/helpers/Helper.h"
#include "game/player/Player.h"
#include "platform/core/FrameLoop.h"
#include "support/GameTestScene.h"

namespace pinfall {
namespace {

// Reaches the hooks, which only the engine calls, through member pointers.
struct HelperHooks : Helper {
    static constexpr auto kFrame = &HelperHooks::OnFrame;
};
struct HiringHooks : SpawnHelper {
    static constexpr auto kLateFrame = &HiringHooks::OnLateFrame;
};

// The shipped alley bought out from a full wallet: every unlock zone in chain order, every
// lane's upgrade, every helper the hiring points offer; then a minute of play, so that the
// customers have come in and the helpers are at work.
struct OpenedAlley {
    test::GameTestScene world{test::ReadFixture("../../assets/scenes/alley.json"), true};

    OpenedAlley() {
        if (!world.loaded) {
            throw std::runtime_error(world.Problems());
        }
        Player& player = world.ThePlayer();
        player.Type().FindField("_cash")->set(player, FieldValue{100000.0f});
        world.Start();
        world.RunSeconds(1.0);
        for (const char* zone : {"Zone lane 2", "Zone cafe", "Zone lane 3", "Zone ball helpers",
                                 "Zone lane 4", "Zone box helpers"}) {
            Ref<UnlockZone> z(world.Named(zone).GetComponent<UnlockZone>());
            StandUntil(z->PayingArea()->GetTransform().Position(), [&] { return !z; });
        }
        for (Upgrade* upgrade : world.scene.FindAll<Upgrade>()) {
            Ref<Upgrade> u(upgrade);
            StandUntil(upgrade->Point()->Position(), [&] { return !u; });
        }
        for (const char* name : {"Ball helper hire point", "Box helper hire point"}) {
            SpawnHelper& point = world.Get<SpawnHelper>(name);
            StandUntil(point.SpawnPoint()->Position(), [&] { return point.Limit() == 0; });
        }
        world.PlayerTransform().SetPosition({-2.0f, 0.0f, -4.0f});
        world.RunSeconds(60.0);
        if (world.scene.FindAll<Helper>().size() != 6) {
            throw std::runtime_error("the opened alley should have six helpers");
        }
    }

    void StandUntil(Vec3 where, const std::function<bool()>& done) {
        world.PlayerTransform().SetPosition(where);
        for (int frame = 0; frame < 60 * 60 && !done(); ++frame) {
            world.Step();
        }
        if (!done()) {
            throw std::runtime_error("a purchase did not complete");
        }
    }
};

// The whole headless frame of the opened alley. Counters: the stages (the game's logic being
// the hooks and scheduled calls), the customers present and the heap allocations per frame (copies
// the game makes included: customers, balls, cash piles, floating texts).
void OpenedAlleyWholeFrame(benchmark::State& state) {
    OpenedAlley bench;
    FrameStageTimes sum;
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = bench::AllocationCount();
        bench.world.Step();
        allocations += bench::AllocationCount() - before;
        const FrameStageTimes& stages = bench.world.loop.LastStageTimes();
        sum.physics += stages.physics;
        sum.hooks += stages.hooks;
        sum.scheduled += stages.scheduled;
        sum.navigation += stages.navigation;
        sum.animation += stages.animation;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["logic_ms"] = sum.Logic() / frames * 1e3;
    state.counters["physics_ms"] = sum.physics / frames * 1e3;
    state.counters["navigation_ms"] = sum.navigation / frames * 1e3;
    state.counters["animation_ms"] = sum.animation / frames * 1e3;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["max_customers"] =
        bench.world.scene.FindFirst<CustomerController>()->MaxCustomers();
}
BENCHMARK(OpenedAlleyWholeFrame)->Unit(benchmark::kMillisecond);

// The helpers' and paid zones' own code of one frame, alone: the six helpers' frame hooks
// (their work state, pick-up query, searches for a receiver) and the finished hiring points.
void HelpersAndZonesOwnCode(benchmark::State& state) {
    OpenedAlley bench;
    const std::vector<Helper*> helpers = bench.world.scene.FindAll<Helper>();
    std::vector<SpawnHelper*> hiring;
    for (const auto& object : bench.world.scene.Objects()) {
        if (object != nullptr && !object->IsTemplate()) {
            if (auto* point = object->GetComponent<SpawnHelper>()) {
                hiring.push_back(point);
            }
        }
    }
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = bench::AllocationCount();
        for (Helper* helper : helpers) {
            (helper->*HelperHooks::kFrame)();
        }
        for (SpawnHelper* point : hiring) {
            if (point->IsActiveAndEnabled()) {
                (point->*HiringHooks::kLateFrame)();
            }
        }
        allocations += bench::AllocationCount() - before;
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(HelpersAndZonesOwnCode)->Unit(benchmark::kMicrosecond);

// One tick of an unlock zone for sale with the player standing in it: its query on the
// carriers' layer and a payment (the wallet is refilled outside the timing).
void UnlockZoneTick(benchmark::State& state) {
    test::GameTestScene world{test::ReadFixture("../../assets/scenes/alley.json"), true};
    if (!world.loaded) {
        state.SkipWithError("the alley did not load");
        return;
    }
    UnlockZone& zone = world.Get<UnlockZone>("Zone lane 2");
    zone.Type().FindField("_cost")->set(zone, FieldValue{1.0e9f});
    world.Start();
    world.Step();
    world.PlayerTransform().SetPosition(zone.PayingArea()->GetTransform().Position());
    world.Step();
    Player& player = world.ThePlayer();
    std::size_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        player.Type().FindField("_cash")->set(player, FieldValue{1000.0f});
        state.ResumeTiming();
        const std::size_t before = bench::AllocationCount();
        zone.Unlock();
        allocations += bench::AllocationCount() - before;
    }
    state.counters["allocs_per_tick"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(UnlockZoneTick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pinfall

BENCHMARK_MAIN();
