// Costs of the player's figure: one frame of its pick-up query, pointer control and camera
// follow, standing between two shelves with full hands, and the allocations it makes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>

#include "common/AllocationCounter.h"
#include "game/items/BallContainer.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/GameTestScene.h"

namespace pinfall {
namespace {

// Reaches the figure's frame hooks, which only the engine calls, through member pointers.
struct PlayerHooks : Player {
    static constexpr auto kFrame = &PlayerHooks::OnFrame;
    static constexpr auto kLateFrame = &PlayerHooks::OnLateFrame;
};

// The carrying scene with the box shelf moved beside the ball shelf, the figure between
// them with both balls of its limit in hand, and the pointer held in a drag.
struct BenchScene {
    test::GameTestScene world;
    Vec3 stand{10, 0, 0.4f};

    BenchScene() {
        if (!world.loaded) {
            throw std::runtime_error(world.Problems());
        }
        world.Named("Box Shelf").GetTransform().SetPosition({10, 0, 0.8f});
        world.Start();
        world.Step();
        world.PlayerTransform().SetPosition(stand);
        world.RunSeconds(1.5);
        if (world.ThePlayer().CarriedCount() < 2) {
            throw std::runtime_error("the figure did not fill its hands");
        }
        world.Press({270, 300});
        world.Step();
        world.MoveTo({330, 340});
        world.Step(5);
    }
};

void PlayerFrame(benchmark::State& state) {
    BenchScene bench;
    Player& player = bench.world.ThePlayer();
    Transform& figure = bench.world.PlayerTransform();
    const std::size_t before = bench::AllocationCount();
    for (auto _ : state) {
        figure.SetPosition(bench.stand);  // stay between the shelves
        (player.*PlayerHooks::kFrame)();
        (player.*PlayerHooks::kLateFrame)();
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(bench::AllocationCount() - before), benchmark::Counter::kAvgIterations);
    if (player.CarriedCount() != 2) {
        state.SkipWithError("the figure's hands changed during the run");
    }
}
BENCHMARK(PlayerFrame);

// The pick-up query the frame above makes, alone: the figure's volume, twice its size, on
// layer 6, finding both shelves and their sources.
void PickUpQueryAlone(benchmark::State& state) {
    BenchScene bench;
    const auto& volume = bench.world.Get<BoxCollider>("Pick-up Volume");
    auto& physics = bench.world.scene.Service<PhysicsWorld>();
    SourcePickup pickup;
    std::size_t found = 0;
    const std::size_t before = bench::AllocationCount();
    for (auto _ : state) {
        found = pickup
                    .Query(physics, volume.WorldBounds().center, volume.Size(),
                           volume.GetTransform().Rotation())
                    .size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(bench::AllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(PickUpQueryAlone);

// For scale: the whole engine frame of that scene (physics, navigation, animation and the
// other components around the figure).
void WholeFrameAroundThePlayer(benchmark::State& state) {
    BenchScene bench;
    const std::size_t before = bench::AllocationCount();
    for (auto _ : state) {
        bench.world.PlayerTransform().SetPosition(bench.stand);
        bench.world.Step();
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(bench::AllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(WholeFrameAroundThePlayer);

// The same frame with the figure walking to and fro along the shelves: its colliders that
// follow it move every frame, which must not make the broadphase allocate.
void WholeFrameWalking(benchmark::State& state) {
    BenchScene bench;
    Transform& figure = bench.world.PlayerTransform();
    int frame = 0;
    auto walk = [&] {
        const float along = static_cast<float>(frame % 120 < 60 ? frame % 60 : 60 - frame % 60);
        figure.SetPosition(bench.stand + Vec3{0.0f, 0.0f, 0.02f * along});
        bench.world.Step();
        ++frame;
    };
    for (int i = 0; i < 240; ++i) {
        walk();  // every pose of the walk seen once
    }
    const std::size_t before = bench::AllocationCount();
    for (auto _ : state) {
        walk();
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(bench::AllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(WholeFrameWalking);

}  // namespace
}  // namespace pinfall

BENCHMARK_MAIN();
