// Costs of the physics stage on bowling scenes: sleeping racks, racks being struck, a rack
// at rest against the same rack awake, overlap queries (boxes, a rack of pins, a ball-sized
// sphere), and a tunnelling count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

#include "common/AllocationCounter.h"
#include "engine/physics/PhysicsFixture.h"

namespace pinfall::test {
namespace {

constexpr float kLaneSpacing = 3.0f;
constexpr float kRackZ = 18.0f;

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// `lanes` lanes side by side, each with its floor and rack.
struct Alley {
    explicit Alley(int lanes) {
        for (int lane = 0; lane < lanes; ++lane) {
            float x = static_cast<float>(lane) * kLaneSpacing;
            // A lane boxed in by its kickbacks, the pit's back wall and a roof, as the
            // alley's level keeps flying pins in. The floor, the side walls and the roof
            // reach the back of the back wall, so that no seam lets a pin out.
            world.AddBox("floor", {x, -0.1f, 10.15f}, {2.4f, 0.2f, 30.3f});
            world.AddBox("backWall", {x, 1.0f, 25.2f}, {2.4f, 2.0f, 0.2f});
            world.AddBox("leftWall", {x - 1.1f, 1.0f, 10.15f}, {0.2f, 2.0f, 30.3f});
            world.AddBox("rightWall", {x + 1.1f, 1.0f, 10.15f}, {0.2f, 2.0f, 30.3f});
            world.AddBox("roof", {x, 2.1f, 10.15f}, {2.4f, 0.2f, 30.3f});
            std::vector<Rigidbody*> rack = world.AddRack(kRackZ, x);
            pins.insert(pins.end(), rack.begin(), rack.end());
        }
        world.Start();
        world.RunSeconds(4.0);  // settle and fall asleep
    }
    bool AllPinsAsleep() const {
        return std::all_of(pins.begin(), pins.end(), [](Rigidbody* p) { return p->IsSleeping(); });
    }
    float FastestPin() const {
        float fastest = 0.0f;
        for (Rigidbody* p : pins) {
            fastest = std::max(fastest, p->Velocity().Length());
        }
        return fastest;
    }

    PhysicsTestWorld world;
    std::vector<Rigidbody*> pins;
};

// 40 lanes of 10 sleeping pins while 4 balls roll slowly toward their racks: one frame.
void SleepingRacksWithFourRollingBalls(benchmark::State& state) {
    Alley alley(40);
    for (int lane = 0; lane < 4; ++lane) {
        float x = static_cast<float>(lane) * kLaneSpacing;
        SphereCollider& ball = alley.world.AddBallCollider({x, kBallRadius, -4.0f});
        alley.world.Throw(ball, {0.0f, 0.0f, 2.0f});
    }
    alley.world.Step(10);
    for (auto _ : state) {
        alley.world.Step();
    }
    state.counters["awakeBodies"] = static_cast<double>(alley.world.physics.AwakeBodyCount());
    state.counters["pinsAsleep"] = alley.AllPinsAsleep() ? 1 : 0;
}
// 600 frames: the balls are still rolling (2 units/s from 22 units away) at the end.
BENCHMARK(SleepingRacksWithFourRollingBalls)->Iterations(600)->Unit(benchmark::kMicrosecond);

// Eight lanes struck at once at 19 units/s. Reports the mean and worst frame over the 4 s
// after the throws, and how long after the last pin came to rest every rack was asleep.
void EightRacksStruckAtOnce(benchmark::State& state) {
    for (auto _ : state) {
        Alley alley(8);
        std::vector<Object*> balls;
        for (int lane = 0; lane < 8; ++lane) {
            float x = static_cast<float>(lane) * kLaneSpacing + 0.02f * static_cast<float>(lane);
            SphereCollider& ball = alley.world.AddBallCollider({x, kBallRadius, kRackZ - 3.0f});
            alley.world.Throw(ball, {0.0f, 0.0f, 19.0f});
            balls.push_back(&ball.GetObject());
        }
        double worst = 0.0;
        double total = 0.0;
        int frames = 0;
        double lastMoving = 0.0;
        double restToSleep = -1.0;
        for (int frame = 0; frame < 60 * 12; ++frame) {
            // Balls that reached the pit leave, as the game destroys them there.
            for (Object*& ball : balls) {
                if (ball != nullptr && ball->GetTransform().Position().z > kRackZ + 4.0f) {
                    alley.world.scene.Destroy(*ball);
                    ball = nullptr;
                }
            }
            auto start = std::chrono::steady_clock::now();
            alley.world.Step();
            double ms = Milliseconds(std::chrono::steady_clock::now() - start);
            if (frame < 240) {
                worst = std::max(worst, ms);
                total += ms;
                ++frames;
            }
            // At rest: no pin faster than 0.05 units/s; asleep: every pin asleep.
            if (alley.FastestPin() > 0.05f) {
                lastMoving = alley.world.Now();
            } else if (lastMoving > 0.0 && restToSleep < 0.0 && alley.AllPinsAsleep()) {
                restToSleep = alley.world.Now() - lastMoving;
            }
            if (restToSleep >= 0.0 && frame >= 240) {
                break;
            }
        }
        state.SetIterationTime(total / 1000.0);
        state.counters["meanFrameMs"] = total / frames;
        state.counters["worstFrameMs"] = worst;
        state.counters["restToSleepSeconds"] = restToSleep;
    }
}
BENCHMARK(EightRacksStruckAtOnce)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// One rack at rest (asleep) against the same rack kept awake: cost of a frame each.
void RestingRackAgainstAwakeRack(benchmark::State& state) {
    Alley alley(1);
    const int frames = 2000;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            alley.world.Step();
        }
        double resting = Milliseconds(std::chrono::steady_clock::now() - start) / frames;
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            for (Rigidbody* pin : alley.pins) {
                pin->WakeUp();
            }
            alley.world.Step();
        }
        double awake = Milliseconds(std::chrono::steady_clock::now() - start) / frames;
        state.counters["restingFrameUs"] = resting * 1000.0;
        state.counters["awakeFrameUs"] = awake * 1000.0;
        state.counters["restingOverAwake"] = resting / awake;
        alley.world.RunSeconds(3.0);  // asleep again for the next round
    }
}
BENCHMARK(RestingRackAgainstAwakeRack)->Iterations(3)->Unit(benchmark::kMillisecond);

// A lane's rack-box query among 40 lanes of colliders, and the heap allocations it makes.
void OverlapBoxAmongFortyLanes(benchmark::State& state) {
    Alley alley(40);
    Object& carrier = alley.world.scene.CreateObject("carrier");
    carrier.SetLayer(3);
    carrier.AddComponent<CapsuleCollider>().SetRadius(0.3f);
    alley.world.Step();
    const auto before = bench::AllocationCount();
    long queries = 0;
    for (auto _ : state) {
        auto found = alley.world.physics.OverlapBox({0.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 1.0f},
                                                    Quat::FromEuler(0, 30, 0), 8);
        benchmark::DoNotOptimize(found.data());
        ++queries;
    }
    state.counters["allocationsPerQuery"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(queries);
}
BENCHMARK(OverlapBoxAmongFortyLanes)->Unit(benchmark::kMicrosecond);

// A turned box over a whole rack among 40 lanes: ten pin cylinders and the lane's boxes to
// test, the costliest pairs a query meets.
void OverlapBoxOverARack(benchmark::State& state) {
    Alley alley(40);
    alley.world.Step();
    std::vector<Collider*> found;
    const auto before = bench::AllocationCount();
    long queries = 0;
    for (auto _ : state) {
        alley.world.physics.OverlapBox({0.0f, 0.3f, kRackZ + 0.4f}, {0.6f, 0.3f, 0.6f},
                                       Quat::FromEuler(0, 10, 0), kAllLayers, found);
        benchmark::DoNotOptimize(found.data());
        ++queries;
    }
    state.counters["found"] = static_cast<double>(found.size());
    state.counters["allocationsPerQuery"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(queries);
}
BENCHMARK(OverlapBoxOverARack)->Unit(benchmark::kMicrosecond);

// A ball-sized sphere at the head pin among 40 lanes.
void OverlapSphereAtTheHeadPin(benchmark::State& state) {
    Alley alley(40);
    alley.world.Step();
    for (auto _ : state) {
        auto found = alley.world.physics.OverlapSphere({0.0f, kBallRadius, kRackZ - 0.15f},
                                                       kBallRadius, kAllLayers);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(OverlapSphereAtTheHeadPin)->Unit(benchmark::kMicrosecond);

// 100 seeded throws at 18 to 20 units/s at a single pin at 1/60 s frames: the hits.
void TunnellingThrowsAtOnePin(benchmark::State& state) {
    for (auto _ : state) {
        std::mt19937 random(7u);
        std::uniform_real_distribution<float> speed(18.0f, 20.0f);
        std::uniform_real_distribution<float> offset(-0.15f, 0.15f);
        int hits = 0;
        for (int i = 0; i < 100; ++i) {
            PhysicsTestWorld world;
            world.AddFloor();
            Rigidbody& pin = world.AddPin(0.0f, 0.0f);
            SphereCollider& ball = world.AddBallCollider({offset(random), kBallRadius, -3.0f});
            world.Start();
            world.Throw(ball, {0.0f, 0.0f, speed(random)});
            bool hit = false;
            for (int frame = 0; frame < 30 && !hit; ++frame) {
                world.Step();
                hit = pin.Velocity().Length() > 0.5f;
            }
            hits += hit ? 1 : 0;
        }
        state.counters["hits"] = hits;
    }
}
BENCHMARK(TunnellingThrowsAtOnePin)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pinfall::test

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
