/*
 * Runs tills in a small loaded scene and follows money from a payment to the player's wallet.
 * AddCash splits a payment into piles, each with a hidden screen icon. While the player stands
 * near the cash place, the till takes piles newest first, and each icon flies to the cash counter
 * before its worth is credited. The tests drive this by moving transforms and stepping frames of a
 * sixtieth of a second, so delays are checked as frame counts. The last test edits the scene text
 * and expects loading to fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/economy/Cashier.h"
#include "game/economy/CashierPeople.h"
#include "game/player/UI.h"
#include "platform/animation/Animator.h"
#include "platform/ui/Camera.h"
#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

// A plain till (a quarter second between piles) and a staffed one (the default pace), a
// player far from both, the cash display and a customer who pays.
class CashierTest : public ::testing::Test {
  protected:
    // A failed assertion here keeps the test body from running, so the tests can use the world
    // without checking it again. The customer is created after the scene has started and is owned
    // by the scene, so the raw pointer is good only while that object exists.
    void SetUp() override {
        ASSERT_TRUE(world.loaded) << world.Problems();
        world.Start();
        world.Step();
        customer = &world.scene.CreateObject("Customer").GetTransform();
        customer->SetPosition({0, 0, 6});
    }
    Cashier& plain() { return world.Get<Cashier>("Plain Till"); }
    CashierPeople& staffed() { return world.Get<CashierPeople>("Till Figure"); }
    Player& player() { return world.ThePlayer(); }
    // Puts the player `distance` units from the till's cash place, along world +x.
    void PlayerNear(Cashier& till, float distance) {
        // The offset starts from the cash place's own height, so the full distance between the two
        // points is exactly the number given, which the tests at the edge of the reach depend on.
        world.PlayerTransform().SetPosition(till.CashPlace()->Position() + Vec3{distance, 0, 0});
    }
    void PlayerAway() { world.PlayerTransform().SetPosition({0, 0, -8}); }
    // New piles are added at the back, so passing the pile count taken before a payment returns
    // just that payment's piles. A start at or past the end gives an empty list.
    std::vector<float> Worths(const Cashier& till, std::size_t from = 0) {
        std::vector<float> out;
        for (std::size_t i = from; i < till.WaitingPiles().size(); ++i) {
            out.push_back(till.WaitingPiles()[i].Money);
        }
        return out;
    }

    GameTestScene world{ReadFixture("game/till_scene.json")};
    Transform* customer = nullptr;
};

TEST_F(CashierTest, PaymentsBecomePilesOfTenWithTheRestRoundedHalfToEven) {
    struct Case {
        float money;
        int modifer;
        std::vector<float> piles;
    };
    // The modifier is a percentage added to the money before it is split: 30 with 15% is 34.5, a
    // ratio of 3.45, so four piles, three of 10 and a rest of 4.5 that rounds to 4. With 20.4 the
    // ratio 2.04 still makes a third pile, though its rest of 0.4 rounds to 0. A total of zero or
    // less, as with -100% or -150%, makes no piles.
    const Case cases[] = {
        {30, 0, {10, 10, 10}},
        {45, 0, {10, 10, 10, 10, 5}},
        {20, 0, {10, 10}},
        {30, 15, {10, 10, 10, 4}},  // 34.5: the half goes to the even 4
        {20.4f, 0, {10, 10, 0}},    // the count is the ratio rounded up
        {15.5f, 0, {10, 6}},        // 5.5 goes to the even 6
        {4.5f, 0, {4}},
        {50, 100, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
        {0, 0, {}},
        {-20, 0, {}},
        {30, -100, {}},
        {30, -150, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.money << " with " << c.modifer << "%");
        // Nothing is collected between cases, so piles from earlier rows are still waiting and
        // have to be skipped.
        const std::size_t before = plain().WaitingPiles().size();
        plain().AddModifer(c.modifer);
        plain().AddCash(*customer, c.money);
        // Modifiers add up on the till, so the same amount is taken off again to start the next
        // row from zero.
        plain().AddModifer(-c.modifer);
        EXPECT_EQ(Worths(plain(), before), c.piles);
    }
    world.Step();
    // Every pile lies on the cash place, active; every icon waits hidden on the screen.
    const Transform& ui = world.Named("UI").GetTransform();
    for (const CashStack& pile : plain().WaitingPiles()) {
        ASSERT_TRUE(pile.Transform);
        EXPECT_EQ(pile.Transform->Parent(), plain().CashPlace());
        EXPECT_TRUE(pile.Transform->GetObject().ActiveInHierarchy());
        ASSERT_TRUE(pile.Icon);
        EXPECT_EQ(pile.Icon->GetTransform().Parent(), &ui);
        // The icon's own flag is checked, not its state in the hierarchy, so an inactive parent
        // could not make a visible icon pass as hidden.
        EXPECT_FALSE(pile.Icon->GetObject().ActiveSelf());
    }
    EXPECT_EQ(player().Cash(), 0.0f) << "nothing is the player's before it is collected";
}

// However large a payment (a price or a bonus a level allows), one payment makes a hundred
// piles at most: the hundredth takes all the rest.
TEST_F(CashierTest, APaymentMakesAHundredPilesAtMostTheLastTakingTheRest) {
    // At ten a pile this would be 100,000 piles. With the cap, 99 piles hold 990 and the last
    // holds 999,010. Both are whole numbers below 2^24, so a float holds them exactly and they can
    // be compared without a tolerance.
    plain().AddCash(*customer, 1e6f);
    const std::vector<float> worths = Worths(plain());
    ASSERT_EQ(worths.size(), 100u);
    EXPECT_EQ(std::count(worths.begin(), worths.end(), 10.0f), 99);
    EXPECT_EQ(worths.back(), 1e6f - 990.0f);
    // The ratio 99.5 rounds up to 100 piles, so the cap is met but not exceeded: 99 tens make 990
    // and leave 5.
    plain().AddCash(*customer, 995.0f);  // just under: a hundred piles, the last 5
    ASSERT_EQ(Worths(plain(), 100).size(), 100u);
    EXPECT_EQ(Worths(plain(), 100).back(), 5.0f);
}

TEST_F(CashierTest, IconsOfNewerPilesDrawBehindOlderOnes) {
    plain().AddCash(*customer, 20);
    const Transform& ui = world.Named("UI").GetTransform();
    ASSERT_EQ(plain().WaitingPiles().size(), 2u);
    // Siblings on the screen are drawn in child order, later ones on top, so the newer pile's icon
    // has to come before the older one's.
    EXPECT_EQ(&ui.Child(0), &plain().WaitingPiles()[1].Icon->GetTransform());
    EXPECT_EQ(&ui.Child(1), &plain().WaitingPiles()[0].Icon->GetTransform());
}

TEST_F(CashierTest, PilesStandInRowsOfFourAndLayersUpward) {
    plain().AddCash(*customer, 90);
    const Vec3 scale{0.6f, 0.3f, 0.6f};  // the template's
    // Column and layer of each pile: pile i stands in column i % 4 and layer i / 4, so pile 8
    // starts the third layer at column 0. One column is 0.6 / 1.8 wide and one layer 0.3 / 3.8
    // high, both derived from the template's scale.
    const int expected[9][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1},
                                {1, 1}, {2, 1}, {3, 1}, {0, 2}};
    ASSERT_EQ(plain().WaitingPiles().size(), 9u);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const Transform& pile = *plain().WaitingPiles()[i].Transform;
        const Vec3 at = pile.LocalPosition();
        EXPECT_FLOAT_EQ(at.x, static_cast<float>(expected[i][0]) * scale.x / 1.8f);
        EXPECT_FLOAT_EQ(at.y, static_cast<float>(expected[i][1]) * scale.y / 3.8f);
        EXPECT_EQ(at.z, 0.0f);
        EXPECT_EQ(pile.LocalRotation(), Quat::Identity());
    }
    // Nine piles fill two rows of four and one place of the third, which leaves column 1 next.
    EXPECT_EQ(plain().NextColumn(), 1);
}

TEST_F(CashierTest, CollectingLowersTheNextColumnButNotBelowZero) {
    plain().AddCash(*customer, 30);  // columns 0, 1, 2; next 3
    PlayerNear(plain(), 0.5f);
    // The first pile goes on the first frame and the second 15 frames later, so 16 frames take two
    // and stop short of the third.
    world.Step(16);  // two piles taken, a quarter second apart
    PlayerAway();
    world.Step(30);
    ASSERT_EQ(plain().WaitingPiles().size(), 1u);
    // Each pile taken lowers the column by one, 3 - 2 = 1. The pile left is the oldest, in column
    // 0, so the next payment lands beside it and not on top of it.
    EXPECT_EQ(plain().NextColumn(), 1);
    plain().AddCash(*customer, 10);
    const Vec3 at = plain().WaitingPiles().back().Transform->LocalPosition();
    EXPECT_FLOAT_EQ(at.x, 0.6f / 1.8f);
    EXPECT_EQ(at.y, 0.0f);

    PlayerNear(plain(), 0.5f);
    world.Step(60);
    EXPECT_TRUE(plain().WaitingPiles().empty());
    EXPECT_EQ(plain().NextColumn(), 0);
}

TEST_F(CashierTest, TakesTheNewestPileFirstOnePerDelayWhileThePlayerIsNear) {
    struct Case {
        const char* till;
        int framesApart;  // the till's _delay in frames, at least one
    };
    for (Case c : {Case{"Plain Till", 15}, Case{"Till Figure", 1}}) {
        SCOPED_TRACE(c.till);
        Cashier& till = world.Get<Cashier>(c.till);
        till.AddCash(*customer, 30);
        // The till drops a pile from its list when it is taken, so references are kept here. They
        // turn empty once the pile object is destroyed, which is how the loop sees the moment it
        // goes.
        std::vector<Ref<Transform>> piles;
        for (const CashStack& pile : till.WaitingPiles()) {
            piles.push_back(pile.Transform);
        }
        PlayerNear(till, 1.9f);
        int goneAt[3] = {-1, -1, -1};
        for (int frame = 0; frame < 60; ++frame) {
            world.Step();
            for (int i = 0; i < 3; ++i) {
                if (!piles[i] && goneAt[i] < 0) {
                    goneAt[i] = frame;
                }
            }
        }
        EXPECT_EQ(goneAt[2], 0) << "the newest pile goes in the first frame near the till";
        // A quarter second is 15 frames. One frame of slack absorbs rounding in the summed frame
        // times. For the staffed till that slack alone would accept two piles in the same frame,
        // which the later check of at least one frame rules out.
        EXPECT_NEAR(goneAt[1] - goneAt[2], c.framesApart, 1);
        EXPECT_NEAR(goneAt[0] - goneAt[1], c.framesApart, 1);
        EXPECT_GE(goneAt[1] - goneAt[2], 1) << "never more than one pile a frame";
        PlayerAway();
        // Lets the icons still in flight arrive, so both rounds of 30 are in the wallet for the
        // final 60.
        world.Step(60);
    }
    EXPECT_EQ(player().Cash(), 60.0f);
}

TEST_F(CashierTest, CollectsOnlyWithinTwoUnitsOfTheCashPlace) {
    plain().AddCash(*customer, 10);
    PlayerNear(plain(), 2.05f);
    world.Step(10);
    EXPECT_EQ(plain().WaitingPiles().size(), 1u) << "just outside the reach";
    PlayerNear(plain(), 1.95f);
    world.Step();
    EXPECT_TRUE(plain().WaitingPiles().empty());
}

TEST_F(CashierTest, MoneyArrivesHalfASecondAfterThePileIsTakenAsTheIconReachesTheCounter) {
    plain().AddCash(*customer, 10);
    // Position and icon are read before the till takes the pile, because afterwards it is no
    // longer in the waiting list.
    const Vec3 pileAt = plain().WaitingPiles()[0].Transform->Position();
    Ref<RectTransform> icon = plain().WaitingPiles()[0].Icon;
    const Vec3 counter = world.Get<UI>("UI").Cash()->GetTransform().Position();
    PlayerNear(plain(), 0.5f);
    world.Step();
    ASSERT_TRUE(plain().WaitingPiles().empty());
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->GetObject().ActiveInHierarchy());
    // It starts still, where the pile was on the screen.
    const Vec3 screen = Camera::Main(world.scene)->WorldToScreenPoint(pileAt);
    EXPECT_NEAR(icon->GetTransform().Position().x, screen.x, 1e-3);
    EXPECT_NEAR(icon->GetTransform().Position().y, screen.y, 1e-3);
    PlayerAway();

    // Then it closes the distance by (t / 1 s)^2 of what is left, every frame.
    float left = Distance(icon->GetTransform().Position(), counter);
    int creditedAt = -1;
    for (int frame = 1; frame <= 40 && creditedAt < 0; ++frame) {
        world.Step();
        if (player().Cash() > 0.0f) {
            creditedAt = frame;
            break;
        }
        ASSERT_TRUE(icon) << "the icon lives until its money is credited";
        const float now = Distance(icon->GetTransform().Position(), counter);
        const float t = static_cast<float>(frame) / 60.0f;
        // The step applies to the distance left after the previous frame, not to the whole path:
        // at frame 15, t is 0.25 and a sixteenth of what remains is closed. That is why the
        // remaining distance is updated on each pass.
        EXPECT_NEAR(now, left * (1.0f - t * t), 1e-3f) << "frame " << frame;
        left = now;
        EXPECT_EQ(world.Get<UI>("UI").TotalCash(), 0.0f);
    }
    EXPECT_NEAR(creditedAt, 30, 1);
    EXPECT_EQ(player().Cash(), 10.0f);
    EXPECT_EQ(world.Get<UI>("UI").TotalCash(), 10.0f);
    world.Step();
    EXPECT_FALSE(icon) << "the icon goes with the credit";
}

TEST_F(CashierTest, LeavingStopsTheCollectionButPilesInFlightAreStillCredited) {
    staffed().AddCash(*customer, 50);
    PlayerNear(staffed(), 1.0f);
    world.Step(2);
    PlayerAway();
    world.Step();
    // The staffed till takes one pile a frame, so two frames take two of the five. The extra frame
    // after leaving takes none, and the two in flight make the 20 credited below.
    EXPECT_EQ(Worths(staffed()), (std::vector<float>{10, 10, 10}));
    EXPECT_EQ(player().Cash(), 0.0f);
    world.Step(40);
    EXPECT_EQ(player().Cash(), 20.0f);
    EXPECT_EQ(staffed().WaitingPiles().size(), 3u) << "piles never expire";

    // A payment made while the player stands there is collected too, newest first.
    PlayerNear(staffed(), 1.0f);
    staffed().AddCash(*customer, 5);
    world.Step();
    // The pile of 5 is the newest and goes first, leaving the three tens. Together with the
    // earlier 20 they bring the wallet to 55.
    EXPECT_EQ(Worths(staffed()), (std::vector<float>{10, 10, 10}));
    world.Step(40);
    EXPECT_TRUE(staffed().WaitingPiles().empty());
    EXPECT_EQ(player().Cash(), 55.0f);
}

TEST_F(CashierTest, StaffedTillPlaysCashAndFacesTheCustomerWhoPaidLast) {
    Animator& anim = world.Get<Animator>("Till Figure");
    Transform& figure = staffed().GetTransform();
    const Quat start = figure.Rotation();
    world.Step();
    EXPECT_EQ(figure.Rotation(), start) << "no turn before the first payment";

    customer->SetPosition({4, 0, 8});
    staffed().AddCash(*customer, 10);
    EXPECT_TRUE(anim.IsTriggerSet("Cash"));
    world.Step();
    EXPECT_EQ(anim.StateName(), "Cash");
    // Gives the cosine of the angle between the figure's forward and the direction to the target,
    // 1 when it looks straight at it. The tolerance of 1e-4 allows a little under one degree.
    auto facing = [&](const Transform& who) {
        Vec3 to = who.Position() - figure.Position();
        return Dot(figure.Forward(), to * (1.0f / Distance(who.Position(), figure.Position())));
    };
    EXPECT_NEAR(facing(*customer), 1.0f, 1e-4f);
    // The customer now stands higher as well as to the other side, so the figure has to tilt as
    // well as turn to keep the cosine at 1.
    customer->SetPosition({-4, 1, 10});
    world.Step();
    EXPECT_NEAR(facing(*customer), 1.0f, 1e-4f) << "keeps turning, with no axis locked";

    Transform& second = world.scene.CreateObject("Second").GetTransform();
    second.SetPosition({0, 0, 3});
    staffed().AddCash(second, 10);
    world.Step();
    EXPECT_EQ(staffed().LastCustomer(), &second);
    EXPECT_NEAR(facing(second), 1.0f, 1e-4f);

    world.scene.Destroy(second.GetObject());
    world.Step();
    // Read one frame after the customer is destroyed, so the later frames are compared with the
    // pose the figure was left in.
    const Quat kept = figure.Rotation();
    world.Step(3);
    EXPECT_EQ(figure.Rotation(), kept) << "a customer that is gone turns nobody";
    EXPECT_TRUE(staffed().IsHandWave());
}

TEST_F(CashierTest, PlainTillIgnoresWhoPaid) {
    const Quat start = plain().GetTransform().Rotation();
    plain().AddCash(*customer, 10);
    world.Step(3);
    EXPECT_EQ(plain().GetTransform().Rotation(), start);
}

// The loader refuses a till that lacks what it works with, naming the object and field.
TEST(CashierLoad, RefusesATillWithoutItsPlacesOrTemplates) {
    const std::string good = ReadFixture("game/till_scene.json");
    struct Case {
        std::string from;
        std::string to;
        std::vector<std::string> said;
    };
    // Each row replaces one piece of the good scene's text and lists words the refusal must
    // contain. Removed references, a point on the figure that itself turns, numbers out of range,
    // an active icon template and a missing animator are each tried alone.
    const Case cases[] = {
        {R"("_cashPlace": "plainPlace", )", "", {"'Plain Till'", "_cashPlace"}},
        {R"("_point": "plainPoint", )", "", {"'Plain Till'", "_point"}},
        {R"("_icon": "cashIconTemplate", "_cashTemplate": "cashPile",)",
         R"("_cashTemplate": "cashPile",)",
         {"'Till Figure'", "_icon"}},
        {R"("_icon": "cashIconTemplate", "_cashTemplate": "cashPile",)",
         R"("_icon": "cashIconTemplate",)",
         {"'Till Figure'", "_cashTemplate"}},
        {R"("_point": "staffedPoint")",
         R"("_point": "tillFigure")",
         {"'Till Figure'", "_point", "turns"}},
        {R"("_delay": 0.25)",
         R"("_delay": 0.25, "_moneyInStack": 0)",
         {"Cashier._moneyInStack", "from 1 to 16777216"}},
        {R"("_delay": 0.25)",
         R"("_delay": 0.25, "_rowMax": 0)",
         {"Cashier._rowMax", "from 1 to 1000"}},
        {R"("name": "Flying Cash", "id": "cashIconTemplate", "active": false,)",
         R"("name": "Flying Cash", "id": "cashIconTemplate",)",
         {"'Plain Till'", "_icon", "inactive"}},
        {R"("Animator": {"controller": "animation/cashier.json"},)",
         "",
         {"'Till Figure'", "Animator"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said.back());
        std::string text = good;
        const std::size_t at = text.find(c.from);
        // Stops the test if the fixture's wording has changed, since the edit could then not be
        // made and the row would test nothing.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        GameTestScene world(text);
        EXPECT_FALSE(world.loaded);
        bool found = false;
        for (const std::string& line : world.problems) {
            bool all = true;
            for (const std::string& word : c.said) {
                // All the words must appear in one and the same problem line, so an object named
                // in one message and a field in another do not count as a match.
                all = all && line.find(word) != std::string::npos;
            }
            found = found || all;
        }
        EXPECT_TRUE(found) << world.Problems();
    }
}

}  // namespace
}  // namespace pinfall::test
