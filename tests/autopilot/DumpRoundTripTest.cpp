#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "app/autopilot/Autopilot.h"
#include "app/autopilot/BalanceRecorder.h"
#include "game/customers/CustomerController.h"
#include "game/player/Player.h"
#include "platform/core/ComponentType.h"
#include "platform/core/FrameLoop.h"
#include "scene/SceneDump.h"
#include "support/BusyAlley.h"
#include "support/CaseName.h"
#include "support/Seeds.h"

namespace pinfall::test {
namespace {

// The alley played by the autopilot, with the balance books and the soak's checks kept as a
// headless soak keeps them: the shipped level, or a dump of a run of it.
struct PilotedAlley {
    explicit PilotedAlley(const std::string& text, std::uint64_t seed) : world(text, true, seed) {
        if (world.loaded) {
            world.Start();
            pilot = std::make_unique<Autopilot>(world.scene);
            world.loop.SetPointerSource(pilot.get());
            books = std::make_unique<BalanceRecorder>(world.scene);
            books->FollowPilot(*pilot);
        }
    }
    // Plays whole frames; every game minute of this run the soak's checks.
    void Play(double seconds) {
        const auto frames = static_cast<int>(std::lround(seconds / kHeadlessFrameSeconds));
        for (int i = 0; i < frames; ++i) {
            world.Step();
            books->Observe(pilot->CurrentTask() == Autopilot::Task::Idle);
            if (++frames_ % kFramesPerMinute == 0) {
                books->CheckMinute(0);
            }
        }
    }
    const std::vector<std::string>& Failures() const { return books->Failures(); }
    double Wallet() const { return world.ThePlayer().Cash(); }

    static constexpr int kFramesPerMinute = 3600;
    GameTestScene world;
    std::unique_ptr<Autopilot> pilot;
    std::unique_ptr<BalanceRecorder> books;
    int frames_ = 0;
};

// A number field of `component` (an integer or a float one).
double NumberField(const Component& component, const char* name) {
    const FieldScalar value = component.Type().FindField(name)->get(component).at(0);
    if (const int* whole = std::get_if<int>(&value)) {
        return *whole;
    }
    return std::get<float>(value);
}

// The limits the first frame raises once per lane and cafe in play.
struct Limits {
    double maxCustomers = 0;
    double itemLimit = 0;
    Limits(double customers, double items) : maxCustomers(customers), itemLimit(items) {}
    explicit Limits(const Scene& scene)
        : maxCustomers(NumberField(*scene.FindFirst<CustomerController>(), "_maxCustomers")),
          itemLimit(NumberField(*scene.FindFirst<Player>(), "_itemLimit")) {}
    bool operator==(const Limits&) const = default;
    friend void PrintTo(const Limits& limits, std::ostream* out) {
        *out << "at most " << limits.maxCustomers << " customers, " << limits.itemLimit
             << " items in hand";
    }
};

// Where two dumps first part, as the line of each; empty when they read the same.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::size_t line = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) {
            const std::size_t endA = a.find('\n', i);
            const std::size_t endB = b.find('\n', i);
            return "line " + std::to_string(line) + ":\n" + a.substr(start, endA - start) + "\n" +
                   b.substr(start, endB - start);
        }
        if (a[i] == '\n') {
            ++line;
            start = i + 1;
        }
    }
    return a.size() == b.size() ? std::string() : "one dump is longer";
}

class DumpRoundTrip : public ::testing::TestWithParam<Seed> {};

// How many moments apart the play-ons are: PINFALL_DUMPS_PLAY_ON_EVERY when it holds a
// whole number from 1 up, else `fallback`.
int PlayOnEvery(int fallback) {
    const char* text = std::getenv("PINFALL_DUMPS_PLAY_ON_EVERY");
    if (text == nullptr) {
        return fallback;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= 1 && value <= 1000 ? static_cast<int>(value)
                                                                      : fallback;
}

// Every dump the game writes loads, dumps again unchanged before it plays a frame, and plays
// on as the same game: with the limits the first frames raised raised once, not twice, and,
// over ten more game minutes from some of the moments, with the soak's checks holding (money
// adds up, nobody stuck) and the limits those minutes reach matching the run that went on.
TEST_P(DumpRoundTrip, DumpsAlongAGameReloadAndPlayOnAsTheSameGame) {
    const std::uint64_t seed = GetParam().value;
    PilotedAlley run(ShippedAlley(), seed);
    ASSERT_TRUE(run.world.loaded) << run.world.Problems();
    // Fifty moments over the first 25 minutes of a game, from before the first zone is bought
    // to a busy alley with helpers; every tenth plays on for ten minutes.
#if defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers, which run ten times slower, ten moments and one play-on a seed.
    constexpr int kMoments = 10;
    constexpr double kSpacing = 150.0;
    constexpr int kPlayOnEvery = 10;
#else
    constexpr int kMoments = 50;
    constexpr double kSpacing = 30.0;
    constexpr int kPlayOnEvery = 10;
#endif
    // CI's own step plays on from every moment (PINFALL_DUMPS_PLAY_ON_EVERY=1); the suite's
    // runs, four of them in CI, from every tenth.
    const int playOnEvery = PlayOnEvery(kPlayOnEvery);
    constexpr double kPlayOn = 600.0;
    constexpr int kMomentsPerPlayOn = static_cast<int>(kPlayOn / kSpacing);
    struct Later {
        int moment = 0;  // when the run that went on reaches the same time
        double startWallet = 0.0;
        double wallet = 0.0;
        Limits limits{0.0, 0.0};
    };
    std::vector<Later> later;
    for (int moment = 1; moment <= kMoments + kMomentsPerPlayOn; ++moment) {
        run.Play(kSpacing);
        ASSERT_TRUE(run.Failures().empty()) << run.Failures().front();
        for (const Later& reloaded : later) {
            if (reloaded.moment == moment) {
                EXPECT_EQ(reloaded.limits, Limits(run.world.scene))
                    << "the limits departed after a reload at "
                    << (moment - kMomentsPerPlayOn) * kSpacing << " s";
                // How far the money departs: printed, as the two games draw differently.
                std::printf(
                    "seed %llu, reloaded at %4.0f s: wallet %+8.2f against %+8.2f\n",
                    static_cast<unsigned long long>(seed), (moment - kMomentsPerPlayOn) * kSpacing,
                    reloaded.wallet - reloaded.startWallet, run.Wallet() - reloaded.startWallet);
            }
        }
        if (moment > kMoments) {
            continue;
        }
        const std::string dump = DumpScene(run.world.scene);
        PilotedAlley reloaded(dump, seed);
        ASSERT_TRUE(reloaded.world.loaded) << "at " << run.world.Now() << " s:\n"
                                           << reloaded.world.Problems();
        EXPECT_EQ(FirstDifference(dump, DumpScene(reloaded.world.scene)), "")
            << "a dump reloaded and dumped before a frame reads differently, at " << run.world.Now()
            << " s";
        // One frame of each: the resume hooks run in the reloaded game, the first-frame hooks
        // still pending in the other (a lane bought this frame) run there. A payment tick,
        // which starts again from its beginning after a reload, buys nothing in the reloaded
        // game's first frame; where the other bought something in it, the limits may differ.
        const std::size_t purchases = run.books->Purchases().size();
        reloaded.Play(kHeadlessFrameSeconds);
        run.Play(kHeadlessFrameSeconds);
        if (run.books->Purchases().size() == purchases) {
            EXPECT_EQ(Limits(reloaded.world.scene), Limits(run.world.scene))
                << "limits raised again after a reload at " << run.world.Now() << " s";
        }
        if (moment % playOnEvery == 0) {
            const double startWallet = run.Wallet();
            reloaded.Play(kPlayOn - kHeadlessFrameSeconds);
            EXPECT_TRUE(reloaded.Failures().empty())
                << "reloaded at " << run.world.Now() << " s: " << reloaded.Failures().front();
            later.push_back({moment + kMomentsPerPlayOn, startWallet, reloaded.Wallet(),
                             Limits(reloaded.world.scene)});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EverySeed, DumpRoundTrip,
                         ::testing::Values(Seed{1}, Seed{2}, Seed{3}, Seed{4}, Seed{5}, Seed{6},
                                           Seed{7}, Seed{8}, Seed{9}, Seed{10}),
                         CaseName());

}  // namespace
}  // namespace pinfall::test
