/*
 * Builds a one-door scene from JSON, gives the door open and close commands and reads each leaf's
 * yaw after a counted number of frames. The fixture loads and starts the scene in its constructor,
 * so a test begins with both leaves closed and moves time itself by stepping the world. Delays and
 * swings both run on that stepped time, which ties each reading to a known frame. A derived
 * fixture repeats the setup with durations that allow no swing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/customers/Door.h"
#include "support/CaseName.h"
#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

// A door on its own, with the given swing duration.
std::string DoorScene(float duration = Door::kDefaultDuration) {
    // The leaves are stored ajar at 40 and -40 degrees, so a reading of 0 after the start cannot
    // come from the scene data.
    return R"({"objects": [
      {"name": "Door", "components": {"Door": {"_enter": "enter", "_exit": "exit",
                                               "_duration": )" +
           std::to_string(duration) + R"(}},
       "children": [{"name": "Enter leaf", "id": "enter", "rotation": [0, 40, 0]},
                    {"name": "Exit leaf", "id": "exit", "rotation": [0, -40, 0]}]}]})";
}

class DoorTest : public ::testing::Test {
  protected:
    // Uses EXPECT because gtest's ASSERT macros return from the function, which a constructor does
    // not allow.
    explicit DoorTest(float duration = Door::kDefaultDuration) : world(DoorScene(duration)) {
        EXPECT_TRUE(world.loaded) << world.Problems();
        world.Start();
        door = world.scene.FindFirst<Door>();
    }

    // The leaf's turn about its own y axis, in degrees from -180 to 180.
    static float Yaw(const Transform* leaf) {
        float yaw = leaf->LocalRotation().Euler().y;
        // The exit leaf opens to -100, which is 260 in a 0 to 360 range; 260 - 360 gives -100
        // back.
        return yaw > 180.0f ? yaw - 360.0f : yaw;
    }
    float Enter() const { return Yaw(door->EnterLeaf()); }
    float Exit() const { return Yaw(door->ExitLeaf()); }

    GameTestScene world;
    Door* door = nullptr;
};

// 0.5 s at 60 frames per second.
constexpr int kSwingFrames = 30;

TEST_F(DoorTest, StartsClosedAndOpensTheLeavesInOppositeSensesByTheAngle) {
    EXPECT_EQ(Enter(), 0.0f) << "the creation hook closes both leaves";
    EXPECT_EQ(Exit(), 0.0f);
    door->OpenDoorEnter();
    door->OpenDoorExit();
    world.Step();
    EXPECT_GT(Enter(), 0.0f);
    EXPECT_LT(Exit(), 0.0f);
    world.Step(kSwingFrames);
    EXPECT_NEAR(Enter(), 100.0f, 1e-3f);
    EXPECT_NEAR(Exit(), -100.0f, 1e-3f);
}

TEST_F(DoorTest, ASwingEasesOutFromWhereTheLeafIsAndLandsExactlyOnTime) {
    door->OpenDoorEnter();
    EXPECT_EQ(Enter(), 0.0f) << "the first frame of a swing does not move the leaf";
    // Each frame closes a growing fraction of what is left: big steps first, then small.
    float last = 0.0f;
    float firstSteps = 0.0f;
    float lastSteps = 0.0f;
    for (int frame = 1; frame < kSwingFrames; ++frame) {
        world.Step();
        const float step = Enter() - last;
        EXPECT_GE(step, 0.0f) << "frame " << frame;
        EXPECT_LE(Enter(), 100.0f + 1e-3f) << "frame " << frame;
        // Frames 1 to 5 are weighed against frames 20 to 29, so the early sum must win by a factor
        // of ten with half as many frames.
        if (frame <= 5) {
            firstSteps += step;
        } else if (frame >= 20) {
            lastSteps += step;
        }
        last = Enter();
    }
    EXPECT_GT(firstSteps, 10.0f * lastSteps) << "slow towards the end";
    world.Step();
    EXPECT_NEAR(Enter(), 100.0f, 1e-3f) << "factor 1 on the last step";
}

TEST_F(DoorTest, ACloseWhileOpeningSwingsBackFromTheCurrentAngleOverAFullDuration) {
    door->OpenDoorEnter();
    world.Step(10);
    const float halfOpen = Enter();
    ASSERT_GT(halfOpen, 10.0f);
    door->CloseDoorEnter();
    world.Step();
    EXPECT_LT(Enter(), halfOpen) << "the opening stopped; the leaf swings back";
    EXPECT_GT(Enter(), 0.0f);
    // Ten frames after the close, a third of its own 30. The 20 steps further down complete that
    // count, so the leaf must be shut one duration after the close.
    world.Step(9);
    EXPECT_GT(Enter(), 1.0f) << "the factor starts again from 0: a full duration from here";
    world.Step(kSwingFrames - 10);
    EXPECT_NEAR(Enter(), 0.0f, 1e-3f);
}

TEST_F(DoorTest, ALaterArrivalPushesTheDelayedCloseBack) {
    door->OpenDoorEnter();
    door->CloseDoorEnter(1.5f);
    // The first close is due at 1.5 s and would have shut the leaf by 2.0 s. The second, given at
    // 1.0 s, is due at 2.5 s, so the readings at 2.45, 2.55 and 3.05 s fall before it, inside its
    // swing and after its end.
    world.RunSeconds(1.0);
    door->OpenDoorEnter();
    door->CloseDoorEnter(1.5f);
    world.RunSeconds(1.45);  // 2.45 s after the first open
    EXPECT_NEAR(Enter(), 100.0f, 1e-3f) << "the first close never ran";
    world.RunSeconds(0.1);
    EXPECT_LT(Enter(), 100.0f) << "closing 2.5 s after the first open";
    world.RunSeconds(0.5);
    EXPECT_NEAR(Enter(), 0.0f, 1e-3f);
}

TEST_F(DoorTest, TheLastCommandForALeafWins) {
    door->CloseDoorEnter(1.5f);
    door->OpenDoorEnter(0.2f);
    EXPECT_FALSE(door->IsInvoking(&Door::CloseDoorEnter));
    EXPECT_TRUE(door->IsInvoking(&Door::OpenDoorEnter));
    world.RunSeconds(3.0);
    EXPECT_NEAR(Enter(), 100.0f, 1e-3f) << "opened, and the close never happens";
    EXPECT_FALSE(door->IsInvoking(&Door::CloseDoorEnter));

    door->OpenDoorExit(0.5f);
    door->CloseDoorExit(0.2f);
    EXPECT_FALSE(door->IsInvoking(&Door::OpenDoorExit));
    // Had the delayed opening survived, it would have run from 0.5 to 1.0 s and left the leaf open
    // at this reading.
    world.RunSeconds(1.0);
    EXPECT_EQ(Exit(), 0.0f);
}

TEST_F(DoorTest, TheLeavesNeverCancelEachOthersCommands) {
    door->CloseDoorEnter(1.0f);
    door->OpenDoorExit(0.5f);
    door->CloseDoorExit(0.7f);
    EXPECT_TRUE(door->IsInvoking(&Door::CloseDoorEnter));
    door->OpenDoorEnter(0.3f);
    EXPECT_TRUE(door->IsInvoking(&Door::CloseDoorExit));
    EXPECT_FALSE(door->IsInvoking(&Door::CloseDoorEnter));
    EXPECT_TRUE(door->IsInvoking(&Door::OpenDoorEnter));

    // A swing of one leaf does not stop the other's.
    door->OpenDoorEnter();
    door->OpenDoorExit();
    world.Step(5);
    door->CloseDoorExit();
    // By the end the enter leaf has had 5 + 31 = 36 frames of opening and the exit leaf 31 of
    // closing, so both are past their 30.
    world.Step(kSwingFrames + 1);
    EXPECT_NEAR(Enter(), 100.0f, 1e-3f);
    EXPECT_NEAR(Exit(), 0.0f, 1e-3f);
}

TEST_F(DoorTest, DelayedCallsRunTheArgumentFreeFormsByName) {
    door->CallOperation("OpenDoorExit");
    world.Step(kSwingFrames + 1);
    EXPECT_NEAR(Exit(), -100.0f, 1e-3f);
    door->CallOperation("CloseDoorExit");
    world.Step(kSwingFrames + 1);
    EXPECT_NEAR(Exit(), 0.0f, 1e-3f);
}

TEST_F(DoorTest, HiddenLeavesAreInactiveButTheDoorStillTakesCommands) {
    door->HideDoors();
    EXPECT_FALSE(door->EnterLeaf()->GetObject().ActiveSelf());
    EXPECT_FALSE(door->ExitLeaf()->GetObject().ActiveSelf());
    EXPECT_EQ(Door::FindMain(world.scene), door) << "found by kind";
    door->OpenDoorEnter();
    door->CloseDoorEnter(0.5f);
    world.RunSeconds(2.0);
    EXPECT_NEAR(Enter(), 0.0f, 1e-3f);
}

// Derives from WithParamInterface and not TestWithParam, since DoorTest already brings the Test
// base. GetParam is static, so it can supply the duration before the base is constructed.
class DoorWithoutDuration : public DoorTest, public ::testing::WithParamInterface<float> {
  protected:
    DoorWithoutDuration() : DoorTest(GetParam()) {}
};

TEST_P(DoorWithoutDuration, EndsASwingAtOnceWithoutMovingTheLeaf) {
    door->OpenDoorEnter();
    door->OpenDoorExit();
    // The same 31 frames take a door with the default duration fully open.
    world.Step(kSwingFrames + 1);
    EXPECT_EQ(Enter(), 0.0f);
    EXPECT_EQ(Exit(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(ZeroOrLess, DoorWithoutDuration, ::testing::Values(0.0f, -1.0f),
                         CaseName());

}  // namespace
}  // namespace pinfall::test
