#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "game/economy/CashierPeople.h"
#include "game/economy/NeedPointer.h"
#include "game/lane/Track.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

// The shipped alley with the player sent up the strip left of lane 1, from where the camera
// shows neither lane 1's rack nor the staffed till.
class NeedPointerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded) << world.Problems();
        world.Start();
        world.Step();
        needs = world.scene.FindFirst<NeedPointer>();
        ASSERT_NE(needs, nullptr);
        till = world.scene.FindFirst<CashierPeople>();
        lane = &world.Get<Track>("Lane 1");
    }
    void GoUpTheStrip() {
        world.PlayerTransform().SetPosition({-2.2f, 0.0f, 14.0f});
        world.RunSeconds(0.5);  // the camera follows
    }
    bool InView(Vec3 target) const {
        const Vec2 screen = world.scene.FindService<Screen>()->Size();
        const Vec3 seen = Camera::Main(world.scene)->WorldToScreenPoint(target);
        return seen.z > 0.0f && seen.x >= 0.0f && seen.y >= 0.0f && seen.x <= screen.x &&
               seen.y <= screen.y;
    }
    // Just in front of the staffed till, facing the lanes.
    void StandByTheTill() {
        const Vec3 place = till->CashPlace()->Position();
        world.PlayerTransform().SetPosition({place.x, 0.0f, place.z + 2.5f});
        world.RunSeconds(0.5);
    }
    bool Shown() const { return world.Named("Need pointer").ActiveSelf(); }
    // The pointer's own child of that name.
    Object& Part(const std::string& name) const {
        for (const Transform* child : world.Named("Need pointer").GetTransform().Children()) {
            if (child->GetObject().Name() == name) {
                return child->GetObject();
            }
        }
        throw std::runtime_error("the need pointer has no " + name);
    }
    std::string Label() const { return Part("Label").GetComponent<Text>()->GetText(); }
    // Whether the pointer stands inside the screen, by its edge, with its arrow toward `world`.
    void ExpectPointsAt(Vec3 target) const {
        const Vec2 screen = world.scene.FindService<Screen>()->Size();
        // Where the arrow is drawn, its element's layout included.
        const Vec3 at = Part("Arrow").GetTransform().Position();
        EXPECT_TRUE(at.x >= 0.0f && at.x <= screen.x && at.y >= 0.0f && at.y <= screen.y);
        const float fromEdge = std::min({at.x, at.y, screen.x - at.x, screen.y - at.y});
        EXPECT_LT(fromEdge, 0.2f * screen.x) << "by an edge";
        const Vec3 seen = Camera::Main(world.scene)->WorldToScreenPoint(target);
        Vec3 toward{seen.x - at.x, seen.y - at.y, 0.0f};
        if (seen.z <= 0.0f) {
            toward = toward * -1.0f;  // behind the camera the projection mirrors
        }
        toward = toward * (1.0f / toward.Length());
        const Vec3 aim = Part("Arrow").GetTransform().Up();
        EXPECT_GT(aim.x * toward.x + aim.y * toward.y, 0.95f) << "the arrow aims at the need";
    }

    GameTestScene world{ReadFixture("../../assets/scenes/alley.json"), true};
    NeedPointer* needs = nullptr;
    CashierPeople* till = nullptr;
    Track* lane = nullptr;
};

TEST_F(NeedPointerTest, PointsAtTheMostUrgentNeedOutOfViewAndHidesWhenItIsInView) {
    EXPECT_FALSE(Shown()) << "nothing needed at the start";
    EXPECT_EQ(needs->Showing(), NeedPointer::Need::None);

    StandByTheTill();
    till->AddCash(world.Named("Spawn point").GetTransform(), 30.0f);
    world.RunSeconds(0.5);
    ASSERT_TRUE(InView(till->CashPlace()->Position()));
    EXPECT_FALSE(Shown()) << "cash in view shows itself";

    GoUpTheStrip();
    ASSERT_FALSE(till->WaitingPiles().empty());
    EXPECT_TRUE(Shown());
    EXPECT_EQ(needs->Showing(), NeedPointer::Need::Cash);
    EXPECT_EQ(Label(), "CASH");
    ExpectPointsAt(till->CashPlace()->Position());

    // A customer queueing at the dry rack stops the lane: that comes before the cash.
    for (int frame = 0; frame < 60 * 60 && lane->OrderCount() == 0; ++frame) {
        world.PlayerTransform().SetPosition({-2.2f, 0.0f, 14.0f});
        world.Step();
    }
    ASSERT_GT(lane->OrderCount(), 0);
    ASSERT_EQ(lane->BallCount(), 0);
    world.Step();
    EXPECT_EQ(needs->Showing(), NeedPointer::Need::Balls);
    EXPECT_EQ(Label(), "BALLS");
    ExpectPointsAt(lane->GoTopUpBall());

    // Back by the till, the rack and the cash are in view and show their own signs.
    StandByTheTill();
    ASSERT_TRUE(InView(till->CashPlace()->Position()) && InView(lane->GoTopUpBall()));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(needs->Showing(), NeedPointer::Need::None);
}

}  // namespace
}  // namespace pinfall::test
