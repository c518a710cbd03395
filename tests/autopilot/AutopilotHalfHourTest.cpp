#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/autopilot/Autopilot.h"
#include "app/autopilot/BalanceRecorder.h"
#include "engine/audio/RecordingAudioService.h"
#include "engine/audio/SoundObserver.h"
#include "game/economy/UnlockZone.h"
#include "game/player/Player.h"
#include "support/BusyAlley.h"
#include "support/CaseName.h"
#include "support/GameTestScene.h"
#include "support/Seeds.h"
#include "support/ShippedSounds.h"

namespace pinfall::test {
namespace {

constexpr double kPlaySeconds = 30.0 * 60.0;
// The cash sound is the most frequent event of the game; more than this in a minute drowns
// the rest of the alley.
constexpr int kMostChingsAMinute = 8;

// Half an hour of the autopilot's play on the shipped alley, as a player who knows where
// they are going: no money paid into a zone it was not buying, no item lost to the bin on
// the way past, and the cash sound heard at most a few times a minute however fast the
// money comes.
using AutopilotHalfHour = ::testing::TestWithParam<Seed>;

TEST_P(AutopilotHalfHour, PaysOnlyWhereItBuysLosesNothingAndChingsSparingly) {
    GameTestScene world(ShippedAlley(), true, GetParam().value);
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    Autopilot pilot(world.scene);
    world.loop.SetPointerSource(&pilot);
    BalanceRecorder books(world.scene);
    books.FollowPilot(pilot);
    RecordingAudioService audio;
    SoundObserver observer(world.scene, audio, ShippedSounds());

    std::vector<int> chingsByMinute(static_cast<std::size_t>(kPlaySeconds / 60.0) + 1, 0);
    std::size_t chings = 0;
    double strayBefore = 0.0;
    const int frames = static_cast<int>(kPlaySeconds * 60.0);
    for (int frame = 0; frame < frames; ++frame) {
        world.Step();
        observer.Observe();
        books.Observe(pilot.CurrentTask() == Autopilot::Task::Idle);
        const double now = world.Now();
        const std::size_t minute =
            std::min(chingsByMinute.size() - 1, static_cast<std::size_t>(now / 60.0));
        chingsByMinute[minute] += static_cast<int>(audio.Count(SoundEffect::CashChing) - chings);
        chings = audio.Count(SoundEffect::CashChing);
        if (books.PaidByAccident() > strayBefore) {
            const Vec3 at = world.PlayerTransform().Position();
            ADD_FAILURE() << "at " << now << " s, $" << books.PaidByAccident() - strayBefore
                          << " paid by accident while " << Autopilot::TaskName(pilot.CurrentTask())
                          << " at " << at.x << ", " << at.z << " toward " << pilot.Target().x
                          << ", " << pilot.Target().z;
            strayBefore = books.PaidByAccident();
        }
    }
    // Keeping off the pads still buys them all.
    EXPECT_TRUE(world.scene.FindAll<UnlockZone>().empty());
    EXPECT_EQ(books.PaidByAccident(), 0.0);
    EXPECT_EQ(books.ItemsBinned(), 0u);
    const int most = *std::max_element(chingsByMinute.begin(), chingsByMinute.end());
    int all = 0;
    for (int n : chingsByMinute) {
        all += n;
    }
    std::printf("[ chings   ] %d in %.0f minutes, at most %d in one minute\n", all,
                kPlaySeconds / 60.0, most);
    EXPECT_LE(most, kMostChingsAMinute);
}

#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizers, which run ten times slower and look for memory faults rather than
// routes, three seeds spread over the table.
constexpr Seed kSanitizedSeeds[] = {{1}, {8}, {15}};
INSTANTIATE_TEST_SUITE_P(SpreadSeeds, AutopilotHalfHour, ::testing::ValuesIn(kSanitizedSeeds),
                         CaseName());
#else
INSTANTIATE_TEST_SUITE_P(EverySeed, AutopilotHalfHour, ::testing::ValuesIn(kWholeGameSeeds),
                         CaseName());
#endif

}  // namespace
}  // namespace pinfall::test
