// Costs of sound: the mixer filling the device's buffers with every voice busy, and the
// observer's look at a busy hall after each frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// The source tree, for the shipped level and its animation controllers.
std::string SourceRoot() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().string();
}

}  // namespace

#include "common/AllocationCounter.h"
#define PINFALL_SOURCE_DIR SourceRoot()
#define PINFALL_FIXTURES_DIR (SourceRoot() + "/tests/fixtures")
#include "engine/audio/Mixer.h"
#include "engine/audio/RecordingAudioService.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundObserver.h"
#include "engine/audio/StandIns.h"
#include "platform/physics/CylinderCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/MeshRenderer.h"
#include "platform/ui/WorldText.h"
#include "support/GameTestScene.h"

namespace pinfall {
namespace {

constexpr int kRate = 48000;
// One device buffer: 10 ms of sound.
constexpr int kFrames = 480;

// Every voice busy with the longest effects, mixed a buffer at a time. core_percent is the
// share of one core that mixing takes at 48 kHz.
void BM_Mix16Voices(benchmark::State& state) {
    const SoundBank bank = SoundBank::Synthesised(kRate);
    Mixer mixer(bank);
    std::vector<float> out(2 * kFrames);
    const SoundEffect longest[] = {SoundEffect::StrikeCheer, SoundEffect::ZoneFanfare};
    int next = 0;
    for (auto _ : state) {
        while (mixer.ActiveVoices() + next < Mixer::kVoices) {
            mixer.Start(longest[next % 2], 1.0f, 0.1f * static_cast<float>(next % 7) - 0.3f);
            ++next;
        }
        mixer.Mix(out.data(), kFrames);
        next = 0;
        benchmark::DoNotOptimize(out.data());
    }
    // Per buffer 10 ms of sound; inverted rate = seconds of processor per second of sound.
    state.counters["core_percent"] = benchmark::Counter(
        static_cast<double>(kFrames) / kRate / 100.0,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mix16Voices);

// Making every effect at start-up.
void BM_Synthesise(benchmark::State& state) {
    for (auto _ : state) {
        SoundBank bank = SoundBank::Synthesised(kRate);
        benchmark::DoNotOptimize(bank);
    }
}
BENCHMARK(BM_Synthesise)->Unit(benchmark::kMillisecond);

// The shipped alley with a busy hall of eight stand-in lanes beside it: each with its
// counter text, a rack of three balls, ten pins struck again every two seconds; four doors
// swinging and six zones for sale. Only the observer's look after each frame is timed.
class BusyHall {
  public:
    BusyHall() : world(test::ReadFixture("../../assets/scenes/alley.json")) {
        if (!world.loaded) {
            throw std::runtime_error(world.Problems());
        }
        for (int lane = 0; lane < 8; ++lane) {
            AddLane(40.0f + 3.0f * static_cast<float>(lane));
        }
        for (int d = 0; d < 4; ++d) {
            Object& door = world.scene.CreateObject("Door");
            door.GetTransform().SetPosition({-30.0f, 0.0f, 5.0f * static_cast<float>(d)});
            auto& standIn = door.AddComponent<test::StandInDoor>();
            standIn._enter =
                &world.scene.CreateObject("Enter", &door.GetTransform()).GetTransform();
            standIn._exit = &world.scene.CreateObject("Exit", &door.GetTransform()).GetTransform();
            leaves.push_back(standIn._enter.Get());
            leaves.push_back(standIn._exit.Get());
        }
        for (int z = 0; z < 6; ++z) {
            world.scene.CreateObject("Zone").AddComponent<test::StandInZone>();
        }
        world.Start();
        observer = std::make_unique<SoundObserver>(world.scene, audio);
    }

    // One frame of the game, not timed: counters count, leaves turn, balls are thrown.
    void Step() {
        const int frame = frame_++;
        for (std::size_t i = 0; i < counters.size(); ++i) {
            const int score = (frame / 6 + static_cast<int>(i)) % 12;
            counters[i]->SetText(score == 11 ? "STRIKE!" : std::to_string(score) + "/10");
        }
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            const float angle = 100.0f * std::sin(0.05f * static_cast<float>(frame + 7 * i));
            leaves[i]->SetLocalRotation(Quat::FromEuler({0.0f, angle, 0.0f}));
        }
        if (frame % 120 == 0) {
            Rearm();
        }
        if (frame % 30 == 0) {
            world.ThePlayer().AddCash(10.0f);
        }
        world.Step();
    }
    void Observe() { observer->Observe(); }

    test::GameTestScene world;
    RecordingAudioService audio;
    std::unique_ptr<SoundObserver> observer;

  private:
    struct Pin {
        Rigidbody* body;
        Vec3 position;
    };

    void AddLane(float x) {
        Scene& scene = world.scene;
        Object& lane = scene.CreateObject("Lane");
        lane.GetTransform().SetPosition({x, 0.0f, 0.0f});
        Object& floor = scene.CreateObject("Lane Floor", &lane.GetTransform());
        floor.GetTransform().SetLocalPosition({0.0f, -0.1f, 10.0f});
        floor.AddComponent<BoxCollider>().SetSize({2.0f, 0.2f, 30.0f});
        Object& rackBox = scene.CreateObject("Rack", &lane.GetTransform());
        auto& box = rackBox.AddComponent<BoxCollider>();
        box.SetIsTrigger(true);
        lane.AddComponent<test::StandInTrack>()._pointBall = &box;
        for (int b = 0; b < 3; ++b) {
            scene.CreateObject("Racked Ball", &rackBox.GetTransform())
                .GetTransform()
                .SetLocalPosition({0.0f, 0.0f, static_cast<float>(b)});
        }
        Object& counter = scene.CreateObject("Counter", &lane.GetTransform());
        counters.push_back(&counter.AddComponent<WorldText>());
        const float rowDepth = 0.3f * std::sqrt(3.0f) * 0.5f;
        for (int row = 0; row < 4; ++row) {
            for (int i = 0; i <= row; ++i) {
                Object& pin = scene.CreateObject("Pin");
                const Vec3 at{x + (static_cast<float>(i) - 0.5f * static_cast<float>(row)) * 0.3f,
                              0.19f, 20.0f + static_cast<float>(row) * rowDepth};
                pin.GetTransform().SetPosition(at);
                pin.AddComponent<MeshRenderer>().SetShape(MeshRenderer::Shape::Pin);
                auto& cylinder = pin.AddComponent<CylinderCollider>();
                cylinder.SetRadius(0.06f);
                cylinder.SetHeight(0.38f);
                auto& body = pin.AddComponent<Rigidbody>();
                body.SetMass(1.5f);
                pins.push_back({&body, at});
            }
        }
        Object& ball = scene.CreateObject("Ball");
        ball.AddComponent<SphereCollider>().SetRadius(0.11f);
        auto& body = ball.AddComponent<Rigidbody>();
        body.SetMass(100.0f);
        balls.push_back({&body, {x, 0.11f, 14.0f}});
    }

    // Stands the pins up again and rolls every ball at them.
    void Rearm() {
        for (const Pin& pin : pins) {
            pin.body->GetTransform().SetPosition(pin.position);
            pin.body->GetTransform().SetRotation(Quat{});
            pin.body->SetVelocity({});
            pin.body->SetAngularVelocity({});
        }
        for (const Pin& ball : balls) {
            ball.body->GetTransform().SetPosition(ball.position);
            ball.body->SetVelocity({0.0f, 0.0f, 19.0f});
            ball.body->WakeUp();
        }
    }

    std::vector<WorldText*> counters;
    std::vector<Transform*> leaves;
    std::vector<Pin> pins;
    std::vector<Pin> balls;
    int frame_ = 0;
};

void BM_ObserverFrame(benchmark::State& state) {
    BusyHall hall;
    for (int i = 0; i < 60; ++i) {
        hall.Step();
        hall.Observe();
    }
    std::size_t allocations = 0;
    for (auto _ : state) {
        hall.Step();
        const std::size_t before = bench::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        hall.Observe();
        const auto end = std::chrono::steady_clock::now();
        allocations += bench::AllocationCount() - before;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    const auto watching = hall.observer->Watching();
    state.counters["texts"] = static_cast<double>(watching.texts);
    state.counters["racks"] = static_cast<double>(watching.racks);
    state.counters["leaves"] = static_cast<double>(watching.leaves);
    state.counters["sounds"] = static_cast<double>(hall.audio.History().size());
}
BENCHMARK(BM_ObserverFrame)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pinfall

BENCHMARK_MAIN();
