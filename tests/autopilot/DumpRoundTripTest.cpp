#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/autopilot/Autopilot.h"
#include "app/autopilot/BalanceRecorder.h"
#include "game/customers/CustomerController.h"
#include "game/player/Player.h"
#include "platform/core/ComponentType.h"
#include "scene/SceneDump.h"
#include "support/BusyAlley.h"
#include "support/CaseName.h"
#include "support/Seeds.h"

namespace pinfall::test {
namespace {

// The alley played by the autopilot: the shipped level, or a dump of a run of it.
struct PilotedAlley {
    explicit PilotedAlley(const std::string& text, std::uint64_t seed) : world(text, true, seed) {
        if (world.loaded) {
            world.Start();
            pilot = std::make_unique<Autopilot>(world.scene);
            world.loop.SetPointerSource(pilot.get());
        }
    }
    void Play(double seconds) { world.RunSeconds(seconds); }

    GameTestScene world;
    std::unique_ptr<Autopilot> pilot;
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
    explicit Limits(const Scene& scene)
        : maxCustomers(NumberField(*scene.FindFirst<CustomerController>(), "_maxCustomers")),
          itemLimit(NumberField(*scene.FindFirst<Player>(), "_itemLimit")) {}
    bool operator==(const Limits&) const = default;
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

// Every dump the game writes loads, dumps again unchanged before it plays a frame, and plays
// on with the limits the first frames raised raised once, not twice.
TEST_P(DumpRoundTrip, DumpsAlongAGameReloadAndPlayOnAsTheSameGame) {
    const std::uint64_t seed = GetParam().value;
    PilotedAlley run(ShippedAlley(), seed);
    ASSERT_TRUE(run.world.loaded) << run.world.Problems();
    // Moments spread over the first half hour of a game, from before the first zone is bought
    // to a busy alley with helpers.
    constexpr int kMoments = 10;
    constexpr double kSpacing = 180.0;
    for (int moment = 0; moment < kMoments; ++moment) {
        run.Play(moment == 0 ? 50.0 : kSpacing);
        const std::string dump = DumpScene(run.world.scene);
        PilotedAlley reloaded(dump, seed);
        ASSERT_TRUE(reloaded.world.loaded) << "at " << run.world.Now() << " s:\n"
                                           << reloaded.world.Problems();
        EXPECT_EQ(FirstDifference(dump, DumpScene(reloaded.world.scene)), "")
            << "a dump reloaded and dumped before a frame reads differently, at " << run.world.Now()
            << " s";
        reloaded.Play(1.0);
        EXPECT_TRUE(Limits(reloaded.world.scene) == Limits(run.world.scene))
            << "limits raised again after a reload at " << run.world.Now() << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(EverySeed, DumpRoundTrip,
                         ::testing::Values(Seed{1}, Seed{2}, Seed{3}, Seed{4}, Seed{5}, Seed{6},
                                           Seed{7}, Seed{8}, Seed{9}, Seed{10}),
                         CaseName());

}  // namespace
}  // namespace pinfall::test
