// Costs of sound: the mixer filling the device's buffers with every voice busy, the
// observer's look at the busy alley after each frame, and what a player hears of a session
// the autopilot plays (how often the door and the till sound, how loud, how much is silence).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/autopilot/Autopilot.h"
#include "common/AllocationCounter.h"
#include "common/QuickRun.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/RecordingAudioService.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundObserver.h"
#include "game/lane/Track.h"
#include "scene/EmbeddedAssetStore.h"
#include "support/BusyAlley.h"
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

// The shipped alley with all eight lanes in play: every rack kept topped up, the pins stood
// again by the lanes themselves, a full queue of customers at each, the player collecting at
// the till, the door swinging for them; the chain of zones and each lane's upgrade for
// sale. Only the observer's look after each frame (the pins' clatter) is timed; the sounds of
// announced events play inside the game's frame.
class BusyHall {
  public:
    BusyHall() : world(test::EightLaneAlley(), true) {
        if (!world.loaded) {
            throw std::runtime_error(world.Problems());
        }
        world.Start();
        SoundMap sounds;
        if (std::string error; !SoundMap::Read(EmbeddedAssetStore(), sounds, error)) {
            throw std::runtime_error(error);
        }
        observer = std::make_unique<SoundObserver>(world.scene, audio, sounds);
        Step();
        Observe();
        keeper = std::make_unique<test::AlleyKeeper>(world);
        for (Track* lane : keeper->Lanes()) {
            lane->Upgrade({270.0f, 480.0f, 0.0f});
        }
    }

    // One frame of the game, not timed.
    void Step() {
        if (keeper) {
            keeper->Tend();
        }
        world.Step();
    }
    void Observe() { observer->Observe(); }

    test::GameTestScene world;
    RecordingAudioService audio;
    std::unique_ptr<SoundObserver> observer;
    std::unique_ptr<test::AlleyKeeper> keeper;
};

void BM_ObserverFrame(benchmark::State& state) {
    BusyHall hall;
    // Until every queue is full and the customers are bowling.
    for (int i = 0; i < 60 * 60; ++i) {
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
    state.counters["sounds_per_s"] =
        static_cast<double>(hall.audio.History().size()) / hall.world.scene.GetTime().time;
}
BENCHMARK(BM_ObserverFrame)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

// A session of the shipped alley (seed 1) played by the autopilot and heard as the window
// would hear it at the default volumes: every sound the observer plays is mixed offline over
// the music, frame by frame. Counters: door swings and chings per game minute, the loudest sample
// in dBFS, and the share of 10 ms blocks that are silent (below -60 dBFS). Timed is the mixing, as
// a share of one core.
void BM_HeardAutopilotSession(benchmark::State& state) {
    const double seconds = bench::QuickRun() ? 30.0 : 360.0;
    constexpr int kFramesPerStep = kRate / 60;
    constexpr int kBlock = kRate / 100;
    for (auto _ : state) {
        test::GameTestScene world(test::ReadFixture("../../assets/scenes/alley.json"), true);
        world.Start();
        SoundMap sounds;
        if (std::string error; !SoundMap::Read(EmbeddedAssetStore(), sounds, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        RecordingAudioService audio;
        SoundObserver observer(world.scene, audio, sounds);
        Autopilot pilot(world.scene);
        world.loop.SetPointerSource(&pilot);
        const SoundBank bank = SoundBank::Synthesised(kRate);
        Mixer mixer(bank);
        // The window's defaults: --volume 70, --music 60.
        mixer.SetMasterGain(0.7f);
        mixer.SetMusicGain(0.6f);
        std::vector<float> out(2 * kFramesPerStep);
        std::array<std::size_t, kSoundEffectCount> heard{};
        double mixSeconds = 0.0;
        float peak = 0.0f;
        std::size_t blocks = 0;
        std::size_t silentBlocks = 0;
        double blockEnergy = 0.0;
        int inBlock = 0;
        const auto steps = static_cast<int>(seconds * 60.0);
        for (int step = 0; step < steps; ++step) {
            world.Step();
            observer.Observe();
            for (const auto& played : audio.History()) {
                mixer.Start(played.effect, played.volume, played.pan);
                ++heard[static_cast<int>(played.effect)];
            }
            audio.Clear();
            const auto start = std::chrono::steady_clock::now();
            mixer.Mix(out.data(), kFramesPerStep);
            mixSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            for (int i = 0; i < kFramesPerStep; ++i) {
                const float left = out[2 * i];
                const float right = out[2 * i + 1];
                peak = std::max({peak, std::fabs(left), std::fabs(right)});
                blockEnergy += 0.5 * (left * left + right * right);
                if (++inBlock == kBlock) {
                    ++blocks;
                    silentBlocks += blockEnergy / kBlock < 1e-6 ? 1 : 0;  // RMS under -60 dBFS
                    blockEnergy = 0.0;
                    inBlock = 0;
                }
            }
        }
        state.SetIterationTime(mixSeconds);
        const double minutes = seconds / 60.0;
        state.counters["door_per_min"] =
            static_cast<double>(heard[static_cast<int>(SoundEffect::DoorSwing)]) / minutes;
        state.counters["ching_per_min"] =
            static_cast<double>(heard[static_cast<int>(SoundEffect::CashChing)]) / minutes;
        state.counters["peak_dbfs"] = 20.0 * std::log10(std::max(peak, 1e-9f));
        state.counters["silent_share"] = static_cast<double>(silentBlocks) /
                                         static_cast<double>(std::max<std::size_t>(blocks, 1));
        state.counters["mix_core_percent"] = 100.0 * mixSeconds / seconds;
    }
}
BENCHMARK(BM_HeardAutopilotSession)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pinfall

BENCHMARK_MAIN();
