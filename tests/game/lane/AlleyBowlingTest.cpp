#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/customers/Customer.h"
#include "game/customers/CustomerBowling.h"
#include "game/customers/CustomerController.h"
#include "game/economy/CashierPeople.h"
#include "game/lane/Track.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

using GameType = CustomerBowling::GameType;

// A player who keeps lane 1 going: fills the hands at the shelf, racks the balls, stands the
// pins again and collects the cash at the till, stepping from place to place (the figure is
// put down where a player would have walked it).
class Autopilot {
  public:
    explicit Autopilot(GameTestScene& world)
        : player_(world.ThePlayer()),
          lane_(*world.scene.FindFirst<Track>()),
          till_(*world.scene.FindFirst<CashierPeople>()) {}

    void Decide() {
        Vec3 to;
        if (!lane_.IsPlay() && lane_.ReadyPinsCount() < static_cast<int>(lane_.Pins().size())) {
            to = {2.6f, 0.0f, 5.4f};  // the reset box
        } else if (!till_.WaitingPiles().empty()) {
            to = till_.CashPlace()->Position() + Vec3{0.0f, -0.84f, 1.2f};
        } else if (player_.CarriedCount() > 0 && lane_.BallCount() < lane_.BallCountMax()) {
            to = {1.5f, 0.0f, 3.6f};  // the rack, from the aisle
        } else {
            to = {-1.5f, 0.0f, 2.9f};  // the ball shelf
        }
        player_.GetTransform().SetPosition(to);
    }

  private:
    Player& player_;
    Track& lane_;
    CashierPeople& till_;
};

// Five minutes of the shipped alley with real physics: customers come, queue, fetch balls,
// throw them at the pins, react, pay at the till; the player's wallet fills from the rack,
// the resets and the collected cash; nobody is left stuck on the way.
TEST(AlleyBowling, FiveMinutesOfPlayCustomersBowlAndPayAndNobodyIsStuck) {
    GameTestScene world(ReadFixture("../../assets/scenes/alley.json"), true);
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    Autopilot pilot(world);
    Track& lane = *world.scene.FindFirst<Track>();
    CustomerController& spawner = *world.scene.FindFirst<CustomerController>();
    world.Step();
    EXPECT_EQ(spawner.MaxCustomers(), 3) << "lane 1 brings its queue's worth";

    int plays = 0;
    int pinsDown = 0;
    bool wasPlaying = false;
    // Per customer: where it stood and since when, while walking somewhere.
    struct Watch {
        Vec3 at;
        double since = 0.0;
    };
    std::map<const Customer*, Watch> watched;
    std::set<std::string> reactions;
    double longestStill = 0.0;
    const int frames = 60 * 300;
    for (int frame = 0; frame < frames; ++frame) {
        if (frame % 30 == 0) {
            pilot.Decide();
        }
        world.Step();
        if (wasPlaying && !lane.IsPlay()) {
            ++plays;
            pinsDown += lane.GetScore();
        }
        wasPlaying = lane.IsPlay();
        for (const Ref<Customer>& customer : spawner.Bots()) {
            if (!customer || !customer->IsInMode<CustomerBowling>()) {
                continue;
            }
            const std::string& state = customer->Anim()->StateName();
            if (state == "Bad" || state == "SoClose" || state == "Strike") {
                reactions.insert(state);
            }
            const GameType step = customer->FindMode<CustomerBowling>()->Step();
            const bool walking = step == GameType::Prepare || step == GameType::GetBall ||
                                 step == GameType::PrepareGame || step == GameType::Cashier;
            Watch& w = watched[customer.Get()];
            const Vec3 at = customer->GetTransform().Position();
            if (!walking || Distance(at, w.at) > 0.05f) {
                w = {at, world.Now()};
            }
            longestStill = std::max(longestStill, world.Now() - w.since);
        }
    }
    EXPECT_GE(plays, 10) << "games played in five minutes";
    EXPECT_GT(pinsDown, plays) << "the throws knock pins down";
    EXPECT_FALSE(reactions.empty());
    EXPECT_LT(longestStill, 15.0) << "a customer stood still on its way for that long";
    EXPECT_GT(world.ThePlayer().Cash(), 5.0f * (plays + plays)) << "cash beyond the lane's own";
    EXPECT_EQ(world.scene.Service<PhysicsWorld>().KilledBodyCount(), 0u)
        << "nothing fell through a floor";
}

}  // namespace
}  // namespace pinfall::test
