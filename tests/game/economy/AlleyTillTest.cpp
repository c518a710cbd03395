/*
 * Checks that the till in the alley scene can be reached and used. A walking case puts the player
 * at one side, lays money on the till, steers a held drag toward the cash place and then reads
 * distance, piles and wallet. The cases share one world, so each has to leave the till empty for
 * the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/economy/CashierPeople.h"
#include "platform/navigation/NavigationWorld.h"
#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

// The shipped level's staffed till, reached as a player would: by dragging toward it.
class AlleyTillTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded) << world.Problems();
        world.Start();
        world.Step();
        till = world.scene.FindFirst<CashierPeople>();
        ASSERT_NE(till, nullptr);
    }
    // Holds a drag toward `target` (on the floor) for `seconds`, steering every frame.
    void WalkToward(Vec3 target, double seconds) {
        const Vec2 press{270, 480};
        world.Press(press);
        world.Step();
        for (int frame = 0; frame < std::lround(seconds * 60.0); ++frame) {
            Vec3 to = target - world.PlayerTransform().Position();
            to.y = 0.0f;
            // The floor of 1e-3 keeps the division defined when the player stands on the target;
            // the drag offset then shrinks to zero. Otherwise it is 100 long, with world x and z
            // mapped to screen x and y.
            const float length = std::max(to.Length(), 1e-3f);
            world.MoveTo(press + Vec2{to.x / length, to.z / length} * 100.0f);
            world.Step();
        }
        world.Release(press);
        world.Step();
    }

    GameTestScene world{ReadFixture("../../assets/scenes/alley.json"), true};
    CashierPeople* till = nullptr;
};

TEST_F(AlleyTillTest, AWalkTowardTheCashPlaceFromAnySideEndsWellInsideItsReach) {
    const Vec3 place = till->CashPlace()->Position();
    const Vec3 floor{place.x, 0.0f, place.z};
    struct Case {
        const char* from;
        Vec3 start;
    };
    // The shelf case reads the player's place from the loaded scene, so the table has to be built
    // before the loop moves the player.
    const Case cases[] = {
        {"the lanes' side", floor + Vec3{0, 0, 3.5f}},
        {"the shelf", world.PlayerTransform().Position()},
        {"the wall side", floor + Vec3{-2.5f, 0, 0}},
        {"the door side", floor + Vec3{0.3f, 0, -2.5f}},
    };
    Transform& customer = world.scene.CreateObject("Customer").GetTransform();
    customer.SetPosition(till->Point()->Position());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        world.PlayerTransform().SetPosition(c.start);
        world.Step();
        const float before = world.ThePlayer().Cash();
        till->AddCash(customer, 20);
        WalkToward(floor, 3.0);
        const float reached = Distance(world.PlayerTransform().Position(), place);
        EXPECT_LT(reached, Cashier::kReach - 0.5f) << "stopped " << reached << " away";
        // Money is credited half a second after its pile is taken; 40 frames cover those 30.
        world.Step(40);
        EXPECT_TRUE(till->WaitingPiles().empty());
        EXPECT_EQ(world.ThePlayer().Cash(), before + 20.0f);
    }
}

TEST_F(AlleyTillTest, PayingPointLiesOnTheWalkableFloorInFrontOfTheFigure) {
    const Vec3 point = till->Point()->Position();
    const auto onMesh = world.scene.Service<NavigationWorld>().ClosestPoint(point);
    ASSERT_TRUE(onMesh.has_value());
    EXPECT_LT(Distance({onMesh->x, 0, onMesh->z}, {point.x, 0, point.z}), 0.05f);
    const Vec3 toPoint = point - till->GetTransform().Position();
    EXPECT_GT(Dot(till->GetTransform().Forward(), toPoint), 0.0f) << "the figure faces it";
    // A staffed till turns toward its customers, and a point parented to it would swing along.
    EXPECT_FALSE(till->Point()->IsChildOf(till->GetTransform()));
}

}  // namespace
}  // namespace pinfall::test
