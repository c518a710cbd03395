/*
 * Follows a box helper in the cafe level as it fetches boxes from the shelf, brings them to the
 * counter and waits when the counter is full. The helper is not part of the level's own text: it
 * is added to the JSON before the scene is built. The tests step frames until a count of carried
 * or delivered boxes is reached, then read the helper's state. Frame limits are written as 60
 * frames times seconds.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/cafe/Cafe.h"
#include "game/cafe/CafeScene.h"
#include "game/helpers/BoxHelper.h"
#include "game/items/BoxContainer.h"

namespace pinfall::test {
namespace {

using WorkType = Helper::WorkType;

// The cafe level with a box helper standing beside the box shelf.
std::string CafeWithBoxHelper() {
    nlohmann::json scene = nlohmann::json::parse(CafeSceneText());
    // "_itemPoint" and "_box" name the ids of the two children below, so an id and the field that
    // uses it must change together.
    scene["objects"].push_back(nlohmann::json::parse(R"({
        "name": "Box Helper", "layer": 3, "position": [-6, 0, 6],
        "components": {
          "CapsuleCollider": {"radius": 0.3, "height": 1.7, "center": [0, 0.85, 0]},
          "NavAgent": {"radius": 0.3, "height": 1.7},
          "Animator": {"controller": "animation/helper.json"},
          "BoxHelper": {"_itemPoint": "boxHelperHand", "_box": "boxHelperPickup"}},
        "children": [
          {"name": "Hand Point", "id": "boxHelperHand", "position": [0, 1, 0.4]},
          {"name": "Pick-up Volume", "id": "boxHelperPickup", "position": [0, 0.5, 0.6],
           "components": {"BoxCollider": {"size": [1.2, 1, 1.2], "isTrigger": true}}}]})"));
    return scene.dump();
}

class BoxHelperTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(world.loaded) << world.Problems(); }
    BoxHelper& helper() { return world.Get<BoxHelper>("Box Helper"); }

    CafeScene world{1, CafeWithBoxHelper()};
};

TEST_F(BoxHelperTest, CarriesOneBoxFromItsShelfToTheCounterAndGoesBack) {
    EXPECT_EQ(helper().Source(), &world.Get<BoxContainer>("Box shelf"));
    EXPECT_EQ(helper().Kind(), PickableType::Box);
    EXPECT_EQ(helper().ItemLimit(), 1);
    EXPECT_EQ(helper().Agent()->AvoidancePriority(), 0);
    ASSERT_TRUE(world.StepUntil([&] { return helper().CarriedCount() == 1; }, 60 * 20));
    world.Step();  // full: waiting, the frame hook ends there
    EXPECT_EQ(helper().State(), WorkType::Wait);
    world.Step();
    EXPECT_EQ(helper().State(), WorkType::Delivery);  // the counter has room
    EXPECT_EQ(helper().ActiveCafe(), &world.TheCafe());
    // The box has left the helper's hands by the time the counter counts it, hence the zero right
    // after.
    ASSERT_TRUE(world.StepUntil([&] { return world.TheCafe().BoxesCount() == 1; }, 60 * 30));
    EXPECT_EQ(helper().CarriedCount(), 0u);
    world.Step();
    EXPECT_EQ(helper().State(), WorkType::Container);  // back to the shelf
    // A second box proves that the round repeats without outside help.
    ASSERT_TRUE(world.StepUntil([&] { return world.TheCafe().BoxesCount() == 2; }, 60 * 40));
}

TEST_F(BoxHelperTest, WithTheCounterFullALoadedHelperStandsStillUntilABoxIsUsedUp) {
    // Lowers the counter's limit to one box, so the first delivery already fills it and the second
    // box has nowhere to go.
    world.TheCafe().Type().FindField("_boxCount")->set(world.TheCafe(), FieldValue{1});
    ASSERT_TRUE(world.StepUntil([&] { return world.TheCafe().BoxesCount() == 1; }, 60 * 30));
    ASSERT_TRUE(world.StepUntil([&] { return helper().CarriedCount() == 1; }, 60 * 30));
    world.RunSeconds(1.0);
    EXPECT_EQ(helper().State(), WorkType::Wait);
    EXPECT_EQ(helper().FindCafeForBoxes(), nullptr);
    const Vec3 standing = helper().GetTransform().Position();
    world.RunSeconds(1.0);
    EXPECT_NEAR(Distance(helper().GetTransform().Position(), standing), 0.0f, 0.05f);
    // Three portions use the box up; in the next frame the helper sets out.
    for (int i = 0; i < 3; ++i) {
        // The counter holds one box worth three portions, so the third call brings the box count
        // from 1 to 0 and makes room.
        world.TheCafe().GetRandomFood();
    }
    world.Step();
    EXPECT_EQ(helper().State(), WorkType::Delivery);
    // The count fell to 0 above, so reaching 1 again means that the waiting box was delivered.
    ASSERT_TRUE(world.StepUntil([&] { return world.TheCafe().BoxesCount() == 1; }, 60 * 30));
}

TEST_F(BoxHelperTest, AskedForABallItGivesNothing) {
    ASSERT_TRUE(world.StepUntil([&] { return helper().CarriedCount() == 1; }, 60 * 20));
    // A helper away from its destination gives nothing either. Stopping it and putting it right on
    // the destination leaves the wrong kind as the only reason for the null.
    helper().Agent()->SetStopped(true);
    helper().GetTransform().SetPosition(helper().Agent()->Destination());
    EXPECT_EQ(helper().IsCanGetItem(PickableType::Ball), nullptr);
    EXPECT_EQ(helper().CarriedCount(), 1u);
}

}  // namespace
}  // namespace pinfall::test
