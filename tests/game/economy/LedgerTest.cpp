#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/economy/CashierPeople.h"
#include "game/economy/Ledger.h"
#include "game/economy/SpawnHelper.h"
#include "game/economy/UnlockZone.h"
#include "game/economy/Upgrade.h"
#include "game/lane/Track.h"
#include "game/player/Player.h"
#include "game/player/UI.h"
#include "support/BusyAlley.h"

namespace pinfall::test {
namespace {

using Flow = Ledger::Flow;

// What an observer was told, with the party's name read while the entry was live.
struct Seen {
    Flow flow;
    float amount;
    std::string party;
    float wallet;
};

class Recorder : public Ledger::Observer {
  public:
    void OnEntry(const Ledger::Entry& entry) override {
        seen.push_back({entry.flow, entry.amount, entry.party->GetObject().Name(), entry.wallet});
    }
    std::vector<Seen> seen;
};

// The shipped alley with 100 in the wallet and a recorder on its ledger.
class LedgerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded) << world.Problems();
        Player::StaticType().FindField("_cash")->set(world.ThePlayer(), FieldValue{100.0f});
        world.Start();
        world.Step();
        ledger = Ledger::Of(world.scene);
        ASSERT_NE(ledger, nullptr) << "every scene of the game's catalog keeps a ledger";
        ledger->Subscribe(recorder);
    }
    void TearDown() override {
        if (ledger != nullptr) {
            ledger->Unsubscribe(recorder);
        }
    }
    float Wallet() const { return world.ThePlayer().Cash(); }
    void ExpectDisplayFollows() const { EXPECT_EQ(world.Get<UI>("UI").TotalCash(), Wallet()); }
    GameTestScene world{ShippedAlley(), true};
    Ledger* ledger = nullptr;
    Recorder recorder;
};

TEST_F(LedgerTest, EveryFlowIsBookedWithItsPartyAndTheWalletAndDisplayFollow) {
    struct Case {
        Flow flow;
        const Component* party;
        float amount;
        float walletAfter;
    };
    const Component& lane = *world.scene.FindFirst<Track>();
    const Component& till = *world.scene.FindFirst<CashierPeople>();
    const Component& zone = world.Get<UnlockZone>("Zone lane 2");
    const Upgrade* upgrade = world.scene.FindFirst<Upgrade>();  // lane 1's
    ASSERT_NE(upgrade, nullptr);
    const Component& hire = world.Get<SpawnHelper>("Ball helper hire point");  // not open yet
    const Case cases[] = {
        {Flow::RackReward, &lane, 5, 105},       {Flow::ResetReward, &lane, 5, 110},
        {Flow::TillPile, &till, 10, 120},        {Flow::ZonePayment, &zone, 1, 119},
        {Flow::UpgradePayment, upgrade, 2, 117}, {Flow::HirePayment, &hire, 7, 110},
    };
    for (const Case& c : cases) {
        if (Ledger::IsCredit(c.flow)) {
            ledger->Credit(c.flow, c.amount, *c.party);
        } else {
            ASSERT_TRUE(ledger->Debit(c.flow, c.amount, *c.party));
        }
        ASSERT_FALSE(recorder.seen.empty());
        const Seen& last = recorder.seen.back();
        EXPECT_EQ(last.flow, c.flow);
        EXPECT_EQ(last.amount, c.amount);
        EXPECT_EQ(last.party, c.party->GetObject().Name());
        EXPECT_EQ(last.wallet, c.walletAfter);
        EXPECT_EQ(Wallet(), c.walletAfter);
        ExpectDisplayFollows();
    }
    EXPECT_EQ(recorder.seen.size(), std::size(cases));
    EXPECT_DOUBLE_EQ(ledger->Credited(), 20.0);
    EXPECT_DOUBLE_EQ(ledger->Debited(), 10.0);
    EXPECT_DOUBLE_EQ(ledger->Total(Flow::TillPile), 10.0);
}

TEST_F(LedgerTest, ARefusedDebitBooksNothingAndAnObserverGoneHearsNothing) {
    const Component& zone = world.Get<UnlockZone>("Zone lane 2");
    EXPECT_FALSE(ledger->Debit(Flow::ZonePayment, 100.5f, zone));
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_EQ(Wallet(), 100.0f);
    EXPECT_TRUE(ledger->Debit(Flow::ZonePayment, 100.0f, zone));  // the whole wallet
    EXPECT_EQ(Wallet(), 0.0f);
    ledger->Unsubscribe(recorder);
    ledger->Credit(Flow::RackReward, 5, zone);
    EXPECT_EQ(recorder.seen.size(), 1u);
    EXPECT_DOUBLE_EQ(ledger->Total(Flow::RackReward), 5.0);
}

// Near the most a level may give, the wallet never rounds: it stops at that most, takes
// only what it holds to the bit, and the books carry the rest as held back, so that the
// opening, the entries and the held-back part always add up to the wallet exactly.
TEST_F(LedgerTest, PastTheMostAWalletHoldsTheBooksStayExact) {
    const Component& lane = *world.scene.FindFirst<Track>();
    const Component& zone = world.Get<UnlockZone>("Zone lane 2");
    constexpr double most = bounds::kMoney;  // 2^24
    ASSERT_TRUE(ledger->OpenWallet(static_cast<float>(most - 3.0)));
    struct Step {
        bool credit;
        float amount;
        double walletAfter;
        double heldBack;  // the entry's
    };
    const Step steps[] = {
        {true, 5.0f, most, 2.0},            // income past the most stops at it
        {true, 1.0f, most, 1.0},            // a full wallet takes nothing more
        {false, 30.0f, most - 30.0, 0.0},   // a payment from a full wallet is exact
        {true, 0.5f, most - 30.0, 0.5},     // a half is finer than the wallet holds up here
        {true, 1.0f, most - 29.0, 0.0},     // whole amounts are exact
        {false, 0.25f, most - 30.0, 0.75},  // the wallet never keeps more than was left
    };
    std::vector<double> heard;
    struct HeldBackRecorder : Ledger::Observer {
        void OnEntry(const Ledger::Entry& entry) override { heldBack->push_back(entry.heldBack); }
        std::vector<double>* heldBack = nullptr;
    } held;
    held.heldBack = &heard;
    ledger->Subscribe(held);
    double total = 0.0;
    for (const Step& step : steps) {
        if (step.credit) {
            ledger->Credit(Flow::RackReward, step.amount, lane);
        } else {
            ASSERT_TRUE(ledger->Debit(Flow::ZonePayment, step.amount, zone));
        }
        total += step.heldBack;
        EXPECT_EQ(static_cast<double>(Wallet()), step.walletAfter) << step.amount;
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back(), step.heldBack) << step.amount;
        EXPECT_EQ(most - 3.0 + ledger->Credited() - ledger->Debited() - ledger->HeldBack(),
                  static_cast<double>(Wallet()))
            << step.amount;
    }
    ledger->Unsubscribe(held);
    EXPECT_EQ(ledger->HeldBack(), total);
    ExpectDisplayFollows();
}

// Each part of the game books its own money under its own flow: a lane's rack, the staffed
// till's piles and an unlock zone's ticks, played through as a player would.
TEST_F(LedgerTest, TheGameBooksEachFlowWhereItHappens) {
    // The entries of one flow, in order.
    const auto of = [&](Flow flow) {
        std::vector<Seen> found;
        for (const Seen& seen : recorder.seen) {
            if (seen.flow == flow) {
                found.push_back(seen);
            }
        }
        return found;
    };
    Track& lane = *world.scene.FindFirst<Track>();
    world.ThePlayer().TakeItem(PickableType::Ball, world.MakeItem("Ball", {-2, 1, -4}));
    world.RunSeconds(0.5);
    world.PlayerTransform().SetPosition(lane.GoTopUpBall());
    ASSERT_TRUE(world.StepUntil([&] { return !of(Flow::RackReward).empty(); }, 60 * 5));
    EXPECT_EQ(of(Flow::RackReward)[0].party, lane.GetObject().Name());
    EXPECT_EQ(of(Flow::RackReward)[0].amount, Track::kRewardAmount);

    CashierPeople& till = *world.scene.FindFirst<CashierPeople>();
    till.AddCash(world.Named("Spawn point").GetTransform(), 20.0f);
    world.PlayerTransform().SetPosition(till.CashPlace()->Position() + Vec3{0, 0, 1.2f});
    ASSERT_TRUE(world.StepUntil([&] { return of(Flow::TillPile).size() == 2; }, 60 * 3));
    for (const Seen& pile : of(Flow::TillPile)) {
        EXPECT_EQ(pile.party, till.GetObject().Name());
        EXPECT_EQ(pile.amount, 10.0f);
    }

    UnlockZone& zone = world.Get<UnlockZone>("Zone lane 2");
    world.PlayerTransform().SetPosition(zone.PayingArea()->GetTransform().Position());
    ASSERT_TRUE(world.StepUntil([&] { return !of(Flow::ZonePayment).empty(); }, 60));
    EXPECT_EQ(of(Flow::ZonePayment)[0].party, "Zone lane 2");
    EXPECT_EQ(of(Flow::ZonePayment)[0].amount, zone.CostPerTick());
    EXPECT_EQ(recorder.seen.back().wallet, Wallet());
    EXPECT_TRUE(of(Flow::UpgradePayment).empty());
    EXPECT_TRUE(of(Flow::HirePayment).empty());
}

}  // namespace
}  // namespace pinfall::test
