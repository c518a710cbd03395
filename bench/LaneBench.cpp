// Costs of the lanes: one frame of the shipped alley while lane 1 scores a throw (the ball
// rolling, ten pins awake, three customers), beside the bare physics step of the same
// frames and the lane's own hooks alone; one frame of eight lanes in play with their
// customers, made in code from the shipped alley and kept busy by the benchmark; and one
// frame of the eight-lane hall of bench/scenes, which keeps itself busy. The whole frames
// count the heap allocations their frames make.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "common/AllocationCounter.h"
#include "common/EightLaneHall.h"
#include "common/FrameRecorder.h"
#include "common/QuickRun.h"
#include "engine/audio/RecordingAudioService.h"
#include "engine/audio/SoundObserver.h"
#include "engine/input/PointerTimeline.h"
#include "game/customers/Customer.h"
#include "game/customers/CustomerController.h"
#include "game/economy/CashierPeople.h"
#include "game/lane/Track.h"
#include "platform/core/FrameLoop.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/PhysicsWorld.h"
#include "scene/EmbeddedAssetStore.h"
#include "support/BusyAlley.h"
#include "support/GameTestScene.h"

namespace pinfall {
namespace {

// Reaches the lane's hooks, which only the engine calls, through member pointers.
struct TrackHooks : Track {
    static constexpr auto kFrame = &TrackHooks::OnFrame;
    static constexpr auto kLateFrame = &TrackHooks::OnLateFrame;
};

// A level with its lanes kept busy: every rack is topped up with a fresh ball whenever it
// runs low (as a carrier would), the player stands at the till collecting the cash, and a
// lane whose pins are down is reset by the player stepping into its reset box.
struct BusyAlley {
    explicit BusyAlley(const std::string& text) : world(text, true) {
        if (!world.loaded) {
            throw std::runtime_error(world.Problems());
        }
    }
    void Start() {
        world.Start();
        world.Step();
        lanes = world.scene.FindAll<Track>();
        for (const auto& object : world.scene.Objects()) {
            if (object != nullptr && object->IsTemplate() && object->Name() == "Ball") {
                ball = object.get();
            }
        }
        till = world.scene.FindFirst<CashierPeople>();
    }
    // What a player and the ball helpers would do this frame.
    void Tend(bool resetByHand) {
        Transform& player = world.PlayerTransform();
        Vec3 stand = till->CashPlace()->Position() + Vec3{0.0f, -0.84f, 1.2f};
        for (Track* lane : lanes) {
            if (lane->BallCount() < 2) {
                Transform& fresh = world.scene.Copy(*ball).GetTransform();
                fresh.SetPosition(lane->GoTopUpBall() + Vec3{0.0f, 1.0f, 0.0f});
                lane->AddBall(fresh);
            }
            if (resetByHand && !lane->IsPlay() &&
                lane->ReadyPinsCount() < static_cast<int>(lane->Pins().size())) {
                stand = lane->GoResetPins(player);
            }
        }
        if (Distance(player.Position(), stand) > 0.01f) {
            player.SetPosition(stand);
        }
    }
    bool AnyScoring() const {
        return std::any_of(lanes.begin(), lanes.end(),
                           [](const Track* lane) { return lane->CustomerPlayer() != nullptr; });
    }

    test::GameTestScene world;
    std::vector<Track*> lanes;
    const Object* ball = nullptr;
    CashierPeople* till = nullptr;
};

// The shipped alley, running until lane 1 scores a throw; then `body` runs once per frame of
// scoring, timed, and the frames in between run untimed.
template <class Body>
void DuringThrows(benchmark::State& state, BusyAlley& alley, Body body) {
    Track& lane = *alley.lanes.front();
    for (auto _ : state) {
        if (lane.CustomerPlayer() == nullptr) {
            state.PauseTiming();
            for (int frame = 0; frame < 60 * 60 && lane.CustomerPlayer() == nullptr; ++frame) {
                alley.Tend(true);
                alley.world.Step();
            }
            state.ResumeTiming();
        }
        body();
    }
}

void Lane1WholeFrameDuringAThrow(benchmark::State& state) {
    BusyAlley alley(test::ReadFixture("../../assets/scenes/alley.json"));
    alley.Start();
    double physics = 0.0;
    DuringThrows(state, alley, [&] {
        alley.Tend(true);
        alley.world.Step();
        physics += alley.world.loop.LastStageTimes().physics;
    });
    state.counters["physics_ms"] = physics / static_cast<double>(state.iterations()) * 1e3;
    state.counters["awake_bodies"] =
        static_cast<double>(alley.world.scene.Service<PhysicsWorld>().AwakeBodyCount());
}
BENCHMARK(Lane1WholeFrameDuringAThrow)->Unit(benchmark::kMicrosecond);

// The same frames' physics stage alone: Bullet's fixed steps for the ball and the pins.
void Lane1BarePhysicsDuringAThrow(benchmark::State& state) {
    BusyAlley alley(test::ReadFixture("../../assets/scenes/alley.json"));
    alley.Start();
    PhysicsWorld& physics = alley.world.scene.Service<PhysicsWorld>();
    Time time = alley.world.scene.GetTime();
    time.deltaTime = static_cast<float>(kHeadlessFrameSeconds);
    int frames = 0;
    DuringThrows(state, alley, [&] {
        physics.StepPhysics(time);
        // Every few steps the rest of the frame runs untimed, so the play goes on.
        if (++frames % 4 == 0) {
            state.PauseTiming();
            alley.Tend(true);
            alley.world.Step();
            state.ResumeTiming();
        }
    });
}
BENCHMARK(Lane1BarePhysicsDuringAThrow)->Unit(benchmark::kMicrosecond);

// Lane 1's own hooks in one frame while it scores: the rack and reset-box queries, the
// indicator, the pin counting over ten awake pins and the counter.
void Lane1OwnHooksDuringAThrow(benchmark::State& state) {
    BusyAlley alley(test::ReadFixture("../../assets/scenes/alley.json"));
    alley.Start();
    Track& lane = *alley.lanes.front();
    std::size_t allocations = 0;
    DuringThrows(state, alley, [&] {
        const std::size_t before = bench::AllocationCount();
        (lane.*TrackHooks::kFrame)();
        (lane.*TrackHooks::kLateFrame)();
        allocations += bench::AllocationCount() - before;
        benchmark::ClobberMemory();
        state.PauseTiming();
        alley.world.Step();  // the play goes on
        state.ResumeTiming();
    });
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(Lane1OwnHooksDuringAThrow)->Unit(benchmark::kMicrosecond);

// The alley with all four of its lanes open and four more copies beside them
// (test::EightLaneAlley), upgraded so that they stand their own pins, with a full queue each.
void EightLanesWholeFrame(benchmark::State& state) {
    BusyAlley alley(test::EightLaneAlley());
    alley.Start();
    for (Track* lane : alley.lanes) {
        lane->Upgrade({270.0f, 480.0f, 0.0f});
    }
    // Until every queue is full and the customers are bowling.
    for (int frame = 0; frame < 60 * 120; ++frame) {
        alley.Tend(false);
        alley.world.Step();
    }
    // Frames in which the game's rules copied objects (balls, texts, piles, icons, customers)
    // are counted apart: every other frame should allocate nothing.
    bench::FrameRecorder recorder(1 << 16);
    int scoring = 0;
    for (auto _ : state) {
        recorder.Begin(alley.world.scene);
        alley.Tend(false);
        alley.world.Step();
        recorder.End(alley.world.scene, alley.world.loop.LastStageTimes());
        scoring += alley.AnyScoring() ? 1 : 0;
    }
    recorder.Report(state);
    state.counters["scoring_pct"] = 100.0 * scoring / static_cast<double>(state.iterations());
    state.counters["customers"] =
        static_cast<double>(alley.world.scene.FindFirst<CustomerController>()->Bots().size());
}
BENCHMARK(EightLanesWholeFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The hall of bench/scenes/eight-lanes.json playing by itself, loaded and run as
// `pinfall --headless --scene` runs it (the program's catalog, the sound observer after each
// frame): eight upgraded lanes with queues of eight, ball and box helpers keeping the racks
// and the cafe supplied, and the player standing between the two tills collecting. After a
// warm-up that fills the hall with customers, a fixed number of frames is measured.
void EightLaneSceneWholeFrame(benchmark::State& state) {
    bench::EightLaneHall hall(state);
    if (hall.scene == nullptr) {
        return;
    }
    Scene& scene = *hall.scene;
    RecordingAudioService audio;
    scene.Start();
    SoundMap sounds;
    if (std::string error; !SoundMap::Read(EmbeddedAssetStore(), sounds, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    SoundObserver observer(scene, audio, sounds);
    PointerTimeline noInput;
    FrameLoop loop(scene);
    loop.SetPointerSource(&noInput);
    const CustomerController& spawner = *scene.FindFirst<CustomerController>();

    // Walking: on the mesh and moving faster than a shuffle.
    const auto countCustomers = [&](int& walking) {
        walking = 0;
        for (const Ref<Customer>& customer : spawner.Bots()) {
            const NavAgent* agent = customer ? customer->Agent() : nullptr;
            if (agent != nullptr && agent->Enabled() && agent->Velocity().Length() > 0.5f) {
                ++walking;
            }
        }
        return static_cast<int>(spawner.Bots().size());
    };
    // Until the spawner has filled the hall (at most two and a half minutes).
    const int warmUpFrames = bench::QuickRun() ? 60 * 20 : 60 * 150;
    for (int frame = 0; frame < warmUpFrames; ++frame) {
        loop.Step(kHeadlessFrameSeconds);
        observer.Observe();
    }

    bench::FrameRecorder recorder(static_cast<std::size_t>(state.max_iterations));
    int fewest = std::numeric_limits<int>::max();
    double present = 0.0;
    double walkingSum = 0.0;
    int mostWalking = 0;
    for (auto _ : state) {
        recorder.Begin(scene);
        loop.Step(kHeadlessFrameSeconds);
        observer.Observe();
        recorder.End(scene, loop.LastStageTimes());
        int walking = 0;
        const int customers = countCustomers(walking);
        fewest = std::min(fewest, customers);
        present += customers;
        walkingSum += walking;
        mostWalking = std::max(mostWalking, walking);
    }
    recorder.Report(state);
    const double frames = static_cast<double>(state.iterations());
    state.counters["customers_fewest"] = fewest;
    state.counters["customers_mean"] = present / frames;
    state.counters["customers_walking_mean"] = walkingSum / frames;
    state.counters["customers_walking_most"] = mostWalking;
}
BENCHMARK(EightLaneSceneWholeFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::QuickRun() ? 600 : 60 * 120);

// Ten thousand seeded throws down lane 1 with real physics, each from the bowling spot with
// the bowler's push (18 to 20 forward, 1 down, up to 2 sideways), the pins stood again
// between throws: counts the bodies that ended below the pit floor or at the kill height.
// The floors are thick enough when both stay 0.
void TenThousandThrowsNothingFallsThrough(benchmark::State& state) {
    const int throws = bench::QuickRun() ? 50 : 10000;
    constexpr int kFramesPerThrow = 150;
    std::string text = test::ReadFixture("../../assets/scenes/alley.json");
    BusyAlley alley(text);
    // No customers: the throws are the bench's own.
    alley.world.Named("Spawn point").SetActive(false);
    alley.Start();
    Track& lane = *alley.lanes.front();
    PhysicsWorld& physics = alley.world.scene.Service<PhysicsWorld>();
    Random& random = alley.world.scene.GetRandom();
    const Vec3 release{0.0f, 1.0f, 5.35f};  // the hand of a bowler on the spot
    int belowPit = 0;
    int reachedPit = 0;
    for (auto _ : state) {
        for (int i = 0; i < throws; ++i) {
            Object& ball = alley.world.scene.Copy(*alley.ball);
            ball.GetTransform().SetPosition(release);
            Rigidbody& body = ball.AddComponent<Rigidbody>();
            body.SetMass(100.0f);
            const float speed = random.Range(18.0f, 20.0f);
            const float offset = random.Range(-2.0f, 2.0f);
            body.AddVelocityChange({offset, -1.0f, speed});
            for (int frame = 0; frame < kFramesPerThrow; ++frame) {
                alley.world.Step();
            }
            reachedPit += ball.GetTransform().Position().y < -0.2f ? 1 : 0;
            for (const Track::Pin& pin : lane.Pins()) {
                Transform& t = pin.Rigidbody->GetTransform();
                belowPit += t.Position().y < -1.0f ? 1 : 0;
                pin.Rigidbody->SetKinematic(true);
                t.SetPosition(pin.Position);
                t.SetRotation(pin.Rotation);
                pin.Rigidbody->SetKinematic(false);
            }
            belowPit += ball.GetTransform().Position().y < -1.0f ? 1 : 0;
            alley.world.scene.Destroy(ball);
            alley.world.Step();
        }
    }
    state.counters["throws"] = throws;
    state.counters["balls_in_pit"] = reachedPit;
    state.counters["below_pit_floor"] = belowPit;
    state.counters["stopped_at_kill_height"] = static_cast<double>(physics.KilledBodyCount());
}
BENCHMARK(TenThousandThrowsNothingFallsThrough)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace pinfall

BENCHMARK_MAIN();
