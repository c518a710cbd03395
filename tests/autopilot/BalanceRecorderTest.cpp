#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/autopilot/Autopilot.h"
#include "app/autopilot/BalanceRecorder.h"
#include "app/autopilot/BalanceReport.h"
#include "autopilot/AlleyWorld.h"
#include "game/economy/CashierPeople.h"
#include "game/economy/Ledger.h"
#include "game/economy/UnlockZone.h"
#include "game/items/BallContainer.h"
#include "game/lane/Track.h"

namespace pinfall::test {
namespace {

// A run played by hand (the test moves the player and pays at the till itself), with the
// books kept beside it, so every sum can be worked out from what the test did.
class HandMadeRun : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded) << world.Problems();
        world.SetCash(40.0f);
        world.Start();
        books = std::make_unique<BalanceRecorder>(world.scene);
        StandAside();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            world.Step();
            books->Observe(false);
        }
    }
    template <class Condition>
    bool StepUntil(Condition&& done, int maxFrames) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            Step();
        }
        return done();
    }
    // Off the walkways, clear of the bin, the pads and the shelf.
    void StandAside() { world.Teleport({-2.2f, 0.0f, 5.0f}); }

    // Buys lane 2 (30), racks two balls in lane 1 (5 each) and has one customer's 30 paid at
    // the staffed till and collected (three piles of 10).
    void Play() {
        Ref<UnlockZone> zone(&world.Get<UnlockZone>("Zone lane 2"));
        world.Teleport(zone->PayingArea()->GetTransform().Position());
        ASSERT_TRUE(StepUntil([&] { return !zone; }, 60 * 5));
        boughtAt = world.Now();
        StandAside();
        Track& lane = *world.scene.FindFirst<Track>();
        for (int i = 0; i < 2; ++i) {
            world.ThePlayer().TakeItem(PickableType::Ball,
                                       world.MakeItem("Ball", {-2.2f, 1.0f, 5.0f}));
        }
        Step(30);
        world.Teleport(lane.GoTopUpBall());
        ASSERT_TRUE(StepUntil([&] { return lane.BallCount() == 2; }, 60 * 3));
        StandAside();
        Step(120);  // the balls come to rest and pay
        CashierPeople& till = *world.scene.FindFirst<CashierPeople>();
        till.AddCash(world.Named("Spawn point").GetTransform(), 30.0f);
        Step();
        world.Teleport(till.CashPlace()->Position() + Vec3{0.0f, 0.0f, 1.2f});
        ASSERT_TRUE(StepUntil([&] { return till.WaitingPiles().empty(); }, 60 * 3));
        Step(60);  // the last pile's money arrives half a second after it is taken
        StandAside();
        Step();
    }

    AlleyWorld world;
    std::unique_ptr<BalanceRecorder> books;
    double boughtAt = 0.0;
};

// The books that follow an autopilot count a payment into any zone but the one it is
// headed for, and every item the bin takes. Here the autopilot only decides (the test
// walks the player): once it has chosen the zone, paying there is no accident.
TEST_F(HandMadeRun, PaymentsAwayFromTheAutopilotsDestinationAndBinnedItemsAreCounted) {
    Autopilot pilot(world.scene);
    books->FollowPilot(pilot);
    Ref<UnlockZone> zone(&world.Get<UnlockZone>("Zone lane 2"));
    // Not yet decided: headed nowhere, so a few ticks in the zone are paid by accident.
    world.Teleport(zone->PayingArea()->GetTransform().Position());
    Step(10);
    const double stray = books->PaidByAccident();
    EXPECT_GT(stray, 0.0);
    // With 40 in the wallet it heads for lane 2's zone: the rest is paid on purpose.
    Pointer pointer;
    pilot.Poll(world.Now(), pointer);
    ASSERT_EQ(pilot.DestinationZone(), zone.Get());
    ASSERT_TRUE(StepUntil([&] { return !zone; }, 60 * 5));
    EXPECT_EQ(books->PaidByAccident(), stray);

    const Vec3 bin = world.Named("Trash bin").GetTransform().Position();
    world.Teleport({bin.x + 0.8f, 0.0f, bin.z + 0.8f});
    world.ThePlayer().TakeItem(PickableType::Ball, world.MakeItem("Ball", bin));
    ASSERT_TRUE(StepUntil([&] { return world.ThePlayer().CarriedCount() == 0; }, 60 * 2));
    EXPECT_EQ(books->ItemsBinned(), 1u);
}

TEST_F(HandMadeRun, TheReportSumsWhatThePlayerDid) {
    Play();
    ASSERT_EQ(books->Purchases().size(), 1u);
    EXPECT_EQ(books->Purchases()[0].name, "Zone lane 2");
    EXPECT_EQ(books->Purchases()[0].kind, "zone");
    EXPECT_NEAR(books->Purchases()[0].time, boughtAt, 1.0 / 60.0 + 1e-6);
    EXPECT_DOUBLE_EQ(books->SpentTotal(), 30.0);
    EXPECT_DOUBLE_EQ(books->RackRewards(), 10.0);
    EXPECT_DOUBLE_EQ(books->PinResets(), 0.0);
    EXPECT_DOUBLE_EQ(books->BowlingPiles(), 30.0);
    EXPECT_DOUBLE_EQ(books->CafePiles(), 0.0);
    EXPECT_DOUBLE_EQ(books->Opening(), 40.0);
    EXPECT_DOUBLE_EQ(books->Wallet(), 40.0 - 30.0 + 10.0 + 30.0);
    EXPECT_EQ(books->Payments(), 1u);
    EXPECT_EQ(books->CheckMoney(), "");

    const std::string json = BalanceReport::Json(*books, {});
    EXPECT_NE(json.find("\"name\": \"Zone lane 2\", \"kind\": \"zone\""), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"rack_rewards\": 10.00, \"pin_resets\": 0.00, \"bowling_piles\": 30.00"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"Zone lane 2\": 30.00"), std::string::npos) << json;
    EXPECT_NE(json.find("\"money_check\": \"ok\""), std::string::npos) << json;
}

// Faults planted in the run: money that leaves or enters the wallet past the ledger, and a
// pile the ledger credits that no till made (a pile credited twice), must break the books.
TEST_F(HandMadeRun, TheConservationCheckCatchesPlantedFaults) {
    Play();
    ASSERT_EQ(books->CheckMoney(), "");

    ASSERT_TRUE(world.ThePlayer().UseCash(10.0f));
    Step();
    EXPECT_NE(books->CheckMoney().find("money: the wallet holds"), std::string::npos)
        << books->CheckMoney();
    books->CheckMinute(0);
    ASSERT_FALSE(books->Failures().empty());
    EXPECT_NE(books->Failures().front().find("game time"), std::string::npos);

    world.ThePlayer().AddCash(10.0f);
    Step();
    EXPECT_EQ(books->CheckMoney(), "") << "the two faults cancel out";
    world.ThePlayer().AddCash(10.0f);
    Step();
    EXPECT_NE(books->CheckMoney(), "");
    world.ThePlayer().UseCash(10.0f);
    Step();
    ASSERT_EQ(books->CheckMoney(), "");

    const CashierPeople& till = *world.scene.FindFirst<CashierPeople>();
    Ledger::Of(world.scene)->Credit(Ledger::Flow::TillPile, 10.0f, till);
    Step();
    EXPECT_NE(books->CheckMoney().find("but the ledger credited 40.00 for piles"),
              std::string::npos)
        << books->CheckMoney();
}

// The books also hear the game announce each pile a player takes: a pile said taken that
// neither flies nor was credited breaks them, though the tills' own tallies still agree.
TEST_F(HandMadeRun, APileAnnouncedTakenButNeverCreditedBreaksTheBooks) {
    Play();
    ASSERT_EQ(books->CheckMoney(), "");
    world.scene.Events().Announce(GameEventKind::PileCollected, {}, 10.0f);
    EXPECT_NE(books->CheckMoney().find("players took piles worth 40.00"), std::string::npos)
        << books->CheckMoney();
}

// A player standing at the till takes each pile in the frame it is made, so the books never
// see it on the floor: the till's own tally still counts it, and its money must arrive.
TEST_F(HandMadeRun, PilesTakenAsTheyAreMadeAreCountedToo) {
    CashierPeople& till = *world.scene.FindFirst<CashierPeople>();
    world.Teleport(till.CashPlace()->Position() + Vec3{0.0f, 0.0f, 1.2f});
    Step(2);
    till.AddCash(world.Named("Spawn point").GetTransform(), 10.0f);  // one pile
    Step();
    EXPECT_EQ(books->UnseenPiles(), 1u);
    EXPECT_DOUBLE_EQ(books->PilesMade(), 10.0);
    EXPECT_DOUBLE_EQ(books->InFlight(), 10.0);
    EXPECT_EQ(books->CheckMoney(), "");
    Step(60);
    EXPECT_DOUBLE_EQ(books->InFlight(), 0.0);
    EXPECT_DOUBLE_EQ(books->BowlingPiles(), 10.0);
    EXPECT_DOUBLE_EQ(books->PilesLanded(), 10.0);
    EXPECT_EQ(books->CheckMoney(), "");
}

// A run far longer than the curves' room, scaled down: ten minutes of the autopilot's play
// kept by books with room for 16 points beside books with the usual room. The small ones
// stay within their room, their points are the usual ones' at an even, doubled spacing, and
// every figure of the report is the same.
TEST(BalanceRecorderMemory, ALongRunKeepsItsCurvesWithinTheirRoomAndItsFiguresExact) {
    AlleyWorld world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    Autopilot pilot(world.scene);
    world.loop.SetPointerSource(&pilot);
    BalanceRecorder full(world.scene);
    BalanceRecorder small(world.scene, 16);
    std::size_t mostKept = 0;
    for (int frame = 0; frame < 60 * 600; ++frame) {
        world.Step();
        const bool idle = pilot.CurrentTask() == Autopilot::Task::Idle;
        full.Observe(idle);
        small.Observe(idle);
        mostKept = std::max(mostKept, small.Samples().size());
    }

    EXPECT_LE(mostKept, 16u);
    ASSERT_EQ(full.Samples().size(), 601u);  // at 0 s, 1 s, ... 600 s
    EXPECT_EQ(full.SampleSpacing(), 1.0);
    EXPECT_EQ(small.SampleSpacing(), 64.0);  // 601 points thinned six times
    ASSERT_GE(small.Samples().size(), 8u);
    for (std::size_t i = 0; i < small.Samples().size(); ++i) {
        const BalanceRecorder::Sample& kept = small.Samples()[i];
        const BalanceRecorder::Sample& same = full.Samples()[i * 64];
        EXPECT_EQ(kept.time, same.time) << "point " << i;
        EXPECT_EQ(kept.wallet, same.wallet) << "point " << i;
        EXPECT_EQ(kept.earned, same.earned) << "point " << i;
    }
    double peak = 0.0;
    for (const BalanceRecorder::Sample& s : full.Samples()) {
        peak = std::max({peak, s.wallet, s.earned});
    }
    EXPECT_EQ(small.SampledPeak(), peak);
    EXPECT_EQ(full.SampledPeak(), peak);

    ASSERT_FALSE(full.Purchases().empty());
    ASSERT_EQ(small.Purchases().size(), full.Purchases().size());
    for (std::size_t i = 0; i < full.Purchases().size(); ++i) {
        EXPECT_EQ(small.Purchases()[i].time, full.Purchases()[i].time);
        EXPECT_EQ(small.Purchases()[i].name, full.Purchases()[i].name);
    }
    EXPECT_EQ(small.Earned(), full.Earned());
    EXPECT_EQ(small.SpentTotal(), full.SpentTotal());
    EXPECT_EQ(small.LongestInOneMode(), full.LongestInOneMode());
    EXPECT_EQ(BalanceReport::Json(small, {}), BalanceReport::Json(full, {}));
}

}  // namespace
}  // namespace pinfall::test
