/*
 * Times four kinds of navigation work on one fixed hall: building its mesh, toggling an obstacle,
 * opening an annex, and moving a crowd. Each benchmark builds an Alley, which fills a test scene
 * with a floor and obstacles, then calls world.Start() before stepping it. Setup, teardown and
 * catch-up frames sit between PauseTiming and ResumeTiming so that they stay out of the reported
 * time. Two benchmarks also clock single frames themselves, because the library's average would
 * hide one slow frame.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavObstacle.h"
#include "platform/navigation/NavSurface.h"
#include "platform/navigation/NavigationWorld.h"
#include "support/TestWorld.h"

namespace pinfall {
namespace {

// A 40 x 40 alley floor with 30 obstacles: a row of long lane dividers, shelves, tables.
class Alley {
  public:
    Alley() : nav(world.AddService<NavigationWorld>(world.scene)) {
        Object& floor = world.scene.CreateObject("floor");
        // With the box centred on its object, a height of 0.2 at y = -0.1 puts the top at y = 0,
        // the height RandomFreePoint searches around.
        floor.GetTransform().SetPosition({0, -0.1f, 0});
        floor.AddComponent<NavSurface>().SetSize({40, 0.2f, 40});
        for (int i = 0; i < 6; ++i) {  // lane dividers
            AddObstacle({-15.0f + i * 4.0f, 1, 8}, {0.6f, 2, 16}, 0);
        }
        for (int i = 0; i < 8; ++i) {  // shelves along the back wall, some turned
            AddObstacle({-16.0f + i * 4.5f, 1, -16}, {2.5f, 2, 1}, i % 2 == 0 ? 0.0f : 30.0f);
        }
        // Four columns by four rows: i = 6 is column 2, row 1, so x = 4 + 7 = 11, z = -8 + 3.5 =
        // -4.5, turned 66 degrees.
        for (int i = 0; i < 16; ++i) {  // cafe tables
            AddObstacle({4.0f + (i % 4) * 3.5f, 1, -8.0f + (i / 4) * 3.5f}, {1.2f, 1.5f, 1.2f},
                        i * 11.0f);
        }
    }
    void AddObstacle(Vec3 position, Vec3 size, float yaw) {
        Object& object = world.scene.CreateObject("obstacle");
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetEulerAngles({0, yaw, 0});
        object.AddComponent<NavObstacle>().SetSize(size);
        obstacles.push_back(&object);
    }
    // Draws points until one lies within a small box of the mesh, and returns the mesh point, not
    // the draw. Call it only after world.Start(): with no mesh to hit, the loop never ends. The
    // range of 19 keeps draws a unit inside the floor's edge at 20.
    Vec3 RandomFreePoint() {
        for (;;) {
            const Vec3 p{world.scene.GetRandom().Range(-19.0f, 19.0f), 0,
                         world.scene.GetRandom().Range(-19.0f, 19.0f)};
            if (auto onMesh = nav.ClosestPoint(p, {0.1f, 1, 0.1f})) {
                return *onMesh;
            }
        }
    }

    // Must stay declared before nav, which the constructor binds to a service added to this world.
    test::TestWorld world;
    NavigationWorld& nav;
    std::vector<Object*> obstacles;
};

// Building the whole mesh of the alley when the scene starts.
void BM_BuildAlleyMesh(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto alley = std::make_unique<Alley>();
        state.ResumeTiming();
        alley->world.Start();
        benchmark::DoNotOptimize(alley->nav.IsBuilt());
        state.PauseTiming();
        alley.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildAlleyMesh)->Unit(benchmark::kMillisecond);

// The frame in which one obstacle opens or closes (the mesh work of that frame).
void BM_ToggleObstacleFrame(benchmark::State& state) {
    Alley alley;
    alley.world.Start();
    std::size_t next = 0;
    double worst = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        Object& obstacle = *alley.obstacles[next % alley.obstacles.size()];
        // 7 shares no factor with the 30 obstacles, so the order 0, 7, 14, 21, 28, 5... reaches
        // each one before repeating. The first 30 iterations switch obstacles off, the next 30
        // switch them on again.
        next += 7;
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        obstacle.SetActive(!obstacle.ActiveSelf());
        alley.world.Step();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(
                                    std::chrono::steady_clock::now() - begin)
                                    .count());
        state.PauseTiming();
        // Finishes leftover mesh work untimed, so the next toggle doesn't pay for this one; the
        // cap of 60 frames keeps it from hanging.
        for (int i = 0; i < 60 && !alley.nav.IsUpToDate(); ++i) {
            alley.world.Step();
        }
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_ToggleObstacleFrame)->Unit(benchmark::kMillisecond);

// The frames after an unlocked area (a 16 x 40 floor with 4 tables) opens beside the
// alley: its ground tiles are cut a few a frame. Reports the slowest of those frames.
void BM_OpenAreaWorstFrame(benchmark::State& state) {
    double worst = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto alley = std::make_unique<Alley>();
        Object& annex = alley->world.scene.CreateObject("annex");
        // 16 wide around x = 28 spans 20 to 36, so it meets the alley's edge at x = 20.
        annex.GetTransform().SetPosition({28, -0.1f, 0});
        annex.AddComponent<NavSurface>().SetSize({16, 0.2f, 40});
        for (int i = 0; i < 4; ++i) {
            alley->AddObstacle({26.0f + (i % 2) * 4.0f, 1, -6.0f + (i / 2) * 8.0f},
                               {1.2f, 1.5f, 1.2f}, 0);
            alley->obstacles.back()->GetTransform().SetParent(&annex.GetTransform(), true);
        }
        // Switched off before Start(), so that the first build leaves the annex for the timed
        // part.
        annex.SetActive(false);
        alley->world.Start();
        state.ResumeTiming();
        annex.SetActive(true);
        double slowest = 0.0;
        // The first step runs unconditionally, since the mesh may still report itself up to date
        // before a frame has noticed the annex.
        for (int i = 0; i < 120 && (i == 0 || !alley->nav.IsUpToDate()); ++i) {
            const auto begin = std::chrono::steady_clock::now();
            alley->world.Step();
            slowest = std::max(slowest, std::chrono::duration<double, std::milli>(
                                            std::chrono::steady_clock::now() - begin)
                                            .count());
        }
        worst = std::max(worst, slowest);
        state.PauseTiming();
        alley.reset();
        state.ResumeTiming();
    }
    state.counters["worst_frame_ms"] = worst;
}
BENCHMARK(BM_OpenAreaWorstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// One navigation frame of a crowd walking to random destinations, a new one on arrival.
void BM_CrowdFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Alley alley;
    std::vector<NavAgent*> agents;
    alley.world.Start();
    for (int i = 0; i < count; ++i) {
        Object& figure = alley.world.scene.CreateObject("figure");
        figure.GetTransform().SetPosition(alley.RandomFreePoint());
        NavAgent& agent = figure.AddComponent<NavAgent>();
        // Priorities run from 5 to 44 and then repeat, agent 40 getting 5 again.
        agent.SetAvoidancePriority(5 + i % 40);
        agent.SetDestination(alley.RandomFreePoint());
        agents.push_back(&agent);
    }
    alley.world.Step(30);  // paths planned, everybody under way
    for (auto _ : state) {
        alley.world.Step();
        state.PauseTiming();
        // Picking new destinations is untimed, as its random search takes a varying number of
        // tries.
        for (NavAgent* agent : agents) {
            if (Distance(agent->GetTransform().Position(), agent->Destination()) < 0.5f) {
                agent->SetDestination(alley.RandomFreePoint());
            }
        }
        state.ResumeTiming();
    }
    // Seconds per agent and frame.
    state.counters["per_agent"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The argument is the crowd size. With 200 agents, 1000 iterations taking 2 seconds give per_agent
// = 2 / 200000 = 0.00001 seconds.
BENCHMARK(BM_CrowdFrame)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pinfall

BENCHMARK_MAIN();
