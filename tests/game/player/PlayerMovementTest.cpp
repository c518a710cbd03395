/*
 * Drives the player's figure through a loaded scene with a scripted pointer and checks, frame by
 * frame, how it walks, turns, slows down and drags the camera and help arrow along. Most tests get
 * a scene that has already run its first frame, press and hold a drag, then compare positions, yaw
 * or animator values with figures worked out from the frame length. Pressing takes a frame of its
 * own, in which the figure stays put, so frame counts below start after it. Speeds come from the
 * drag's length and directions from its angle, both measured from the press point and not from the
 * screen.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/input/SteeringDrag.h"
#include "platform/animation/Animator.h"
#include "platform/ui/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

constexpr Vec2 kCentre{270.0f, 300.0f};
constexpr float kFrame = kHeadlessFrameSeconds;

// The carrying scene, started and one frame in, with a camera yaw of `cameraYaw`.
std::unique_ptr<GameTestScene> StartedScene(float cameraYaw = 0.0f) {
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns the scene.
    auto world = std::make_unique<GameTestScene>();
    EXPECT_TRUE(world->loaded) << world->Problems();
    // The camera is turned before Start, so start-up and the first frame already run with the
    // requested yaw.
    world->Named("Main Camera").GetTransform().SetRotation(Quat::FromEuler(45, cameraYaw, 0));
    world->Start();
    world->Step();
    return world;
}

// Presses at the centre, then holds the pointer at centre + drag for `frames` frames.
void Drag(GameTestScene& world, Vec2 drag, int frames) {
    // The press gets its own step before the pointer moves, so `frames` counts just the frames in
    // which the drag is held.
    world.Press(kCentre);
    world.Step();
    world.MoveTo(kCentre + drag);
    world.Step(frames);
}

float Yaw(const GameTestScene& world) {
    return world.PlayerTransform().EulerAngles().y;
}

// The smallest angle between two yaws, from 0 to 180, whichever way round they are written: 270
// and -90 differ by 360, which fmod turns into 0, and 350 and 10 differ by 340, which becomes 20.
float AngleBetweenYaws(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

TEST(PlayerMovementTest, DragLengthSetsTheWalkingSpeed) {
    struct Case {
        float pixels;
        float unitsPerSecond;
    };
    // Speed grows by 0.08 units a second for each pixel and stops at 8: 50 pixels give 4, 10 give
    // 0.8, and 250 give no more than 100 do.
    for (Case c : {Case{100, 8}, Case{50, 4}, Case{250, 8}, Case{10, 0.8f}}) {
        SCOPED_TRACE(c.pixels);
        auto world = StartedScene();
        Drag(*world, {c.pixels, 0}, 5);
        const Vec3 before = world->PlayerTransform().Position();
        world->Step(30);
        const Vec3 moved = world->PlayerTransform().Position() - before;
        EXPECT_NEAR(moved.x / (30 * kFrame), c.unitsPerSecond, 0.02f);
        EXPECT_NEAR(moved.z, 0.0f, 1e-3f);
        // Read after the frame's own decay step.
        EXPECT_NEAR(world->ThePlayer().GetSpeed(), c.unitsPerSecond - 2.0f * kFrame * 8.0f, 1e-4f);
    }
}

// The full-speed drag is 100 reference pixels: on a screen of twice the pixels (the same
// phone size, twice the density) the finger travels the same distance, 200 pixels.
TEST(PlayerMovementTest, TheFullSpeedDragScalesWithTheScreen) {
    auto world = StartedScene();
    world->scene.Service<Screen>().SetSize(1080, 1920);
    Drag(*world, {100, 0}, 5);
    // The tolerance of 0.05 leaves room for one frame's decay of 2 * kFrame, about 0.033 at 60
    // frames a second.
    EXPECT_NEAR(world->ThePlayer().Magnitude(), 0.5f, 0.05f);
    Drag(*world, {200, 0}, 5);
    EXPECT_NEAR(world->ThePlayer().Magnitude(), 1.0f, 0.05f);
}

TEST(PlayerMovementTest, NeitherTurnsNorWalksInThePressAndReleaseFrames) {
    auto world = StartedScene();
    Transform& figure = world->PlayerTransform();
    const Vec3 start = figure.Position();
    const Quat facing = figure.Rotation();

    world->Press(kCentre + Vec2{80, 40});
    world->Step();
    EXPECT_EQ(figure.Position(), start);
    EXPECT_EQ(figure.Rotation(), facing);

    // Relative to the press point this is a drag of 100 pixels to the right, since both points lie
    // 40 above the centre.
    world->MoveTo(kCentre + Vec2{180, 40});
    world->Step(10);
    const Vec3 walked = figure.Position();
    const Quat turned = figure.Rotation();
    // Without real movement the equality checks after the release would prove nothing.
    ASSERT_GT(walked.x - start.x, 0.5f);

    // The finger lifts far to the lower left, so a release frame that still steered would show up
    // as a turn or a step that way.
    world->Release(kCentre + Vec2{-300, -300});
    world->Step();
    EXPECT_EQ(figure.Position(), walked);
    EXPECT_EQ(figure.Rotation(), turned);
    EXPECT_TRUE(world->Get<NavAgent>("Player").IsStopped());
}

TEST(PlayerMovementTest, PointerHeldAtThePressPointTurnsToCameraYawMinus180WithoutWalking) {
    auto world = StartedScene(30.0f);
    const Vec3 start = world->PlayerTransform().Position();
    // Forty frames at 500 degrees a second allow about 333 degrees, more than the half turn that
    // is the longest way to any yaw.
    Drag(*world, {0, 0}, 40);
    EXPECT_EQ(world->PlayerTransform().Position(), start);
    EXPECT_EQ(world->ThePlayer().Magnitude(), 0.0f);
    EXPECT_LT(AngleBetweenYaws(Yaw(*world), 30.0f - 180.0f), 0.01f);
}

TEST(PlayerMovementTest, FacingAddsTheCameraYawButWalkingDoesNot) {
    struct Case {
        const char* what;
        float cameraYaw;
        Vec2 drag;
        float facingYaw;
        Vec3 walk;  // unit direction on the ground
    };
    // Facing is the drag's own yaw plus the camera's, while the walk follows the drag alone: a
    // drag to the right is yaw 90, so with the camera at 90 the figure faces 180 yet still walks
    // along +x.
    const Case cases[] = {
        {"right", 0, {100, 0}, 90, {1, 0, 0}},
        {"up", 0, {0, 100}, 0, {0, 0, 1}},
        {"left", 0, {-100, 0}, 270, {-1, 0, 0}},
        {"down", 0, {0, -100}, 180, {0, 0, -1}},
        {"right, camera turned 90", 90, {100, 0}, 180, {1, 0, 0}},
        {"diagonal, camera turned 45", 45, {100, 100}, 90, {0.7071f, 0, 0.7071f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto world = StartedScene(c.cameraYaw);
        Drag(*world, c.drag, 30);  // half a second turns 250 degrees, enough for any case
        EXPECT_LT(AngleBetweenYaws(Yaw(*world), c.facingYaw), 0.01f);
        const Vec3 before = world->PlayerTransform().Position();
        world->Step();
        // Normalizing one frame's movement leaves just its direction, so the walking speed has no
        // part in the comparison.
        const Vec3 step = (world->PlayerTransform().Position() - before).Normalized();
        EXPECT_NEAR(step.x, c.walk.x, 1e-3f);
        EXPECT_NEAR(step.z, c.walk.z, 1e-3f);
    }
}

TEST(PlayerMovementTest, TurnsAtMost500DegreesPerSecond) {
    auto world = StartedScene();
    Drag(*world, {0, -100}, 6);  // toward yaw 180: six frames of turning
    // About 50 degrees, well short of the 180 aimed at, so the turning rate is measured and not
    // the arrival.
    EXPECT_NEAR(Yaw(*world), 6 * 500.0f * kFrame, 0.05f);
}

TEST(PlayerMovementTest, MoveParameterFallsToZeroAQuarterSecondAfterRelease) {
    auto world = StartedScene();
    const Animator& anim = world->Get<Animator>("Player");
    Drag(*world, {150, 0}, 20);
    // A 150-pixel drag is capped at 1, and the value is read after that frame's decay step.
    EXPECT_NEAR(anim.GetFloat("Move"), 1.0f - 2.0f * kFrame, 1e-5f);
    world->Release(kCentre + Vec2{150, 0});
    // Two decay steps a frame once released.
    const StepOutcome stopped =
        world->StepUntil([&] { return anim.GetFloat("Move") <= 0.0f; }, 100);
    ASSERT_TRUE(stopped) << stopped;
    // Two steps of 2 * kFrame each frame take away 4 a second, so a value near 1 lasts about a
    // quarter of a second; the tolerance is one and a half frames.
    EXPECT_NEAR(stopped.frames * kFrame, 0.25f, 1.5f * kFrame);
    world->Step();
    // The wait above would also accept a negative value; this exact comparison shows that the
    // decay stops at zero.
    EXPECT_EQ(anim.GetFloat("Move"), 0.0f);
    EXPECT_EQ(world->ThePlayer().Magnitude(), 0.0f);
}

TEST(PlayerMovementTest, CameraClosesHalfTheWayEachFrameKeepingItsHeight) {
    auto world = StartedScene();
    Transform& camera = world->Named("Main Camera").GetTransform();
    const Vec3 offset = world->PlayerTransform().Position() - camera.Position();

    Drag(*world, {100, 0}, 20);
    const Vec3 before = camera.Position();
    world->Step();
    const Vec3 figure = world->PlayerTransform().Position();
    // The offset is figure minus camera, so subtracting it from the figure gives the camera's
    // place. The height leaves out figure.y, so it stays fixed whatever the figure's height. The
    // figure is read after the step, because the camera aims at where it stands once it has
    // walked.
    const Vec3 target{figure.x - offset.x, -offset.y, figure.z - offset.z};
    const Vec3 expected = before + (target - before) * 0.5f;
    EXPECT_NEAR(camera.Position().x, expected.x, 1e-4f);
    EXPECT_NEAR(camera.Position().y, expected.y, 1e-4f);
    EXPECT_NEAR(camera.Position().z, expected.z, 1e-4f);

    world->Release(kCentre);
    // With the figure standing still, sixty halvings shrink the remaining gap to practically
    // nothing.
    world->Step(60);
    EXPECT_NEAR(camera.Position().x, world->PlayerTransform().Position().x - offset.x, 1e-3f);
    EXPECT_NEAR(camera.Position().y, -offset.y, 1e-3f);
}

TEST(PlayerMovementTest, HelpArrowPointsAtItsTargetUntilWithinFiveUnits) {
    auto world = StartedScene();
    Player& player = world->ThePlayer();
    Object& arrow = world->Named("Help Arrow");
    ASSERT_FALSE(arrow.ActiveSelf());

    // A screen element is no target for the arrow.
    player.SetArrowTarget(&world->Named("Cash Icon").GetTransform());
    EXPECT_FALSE(arrow.ActiveSelf());
    EXPECT_EQ(player.ArrowTarget(), nullptr);
    player.SetArrowTarget(nullptr);
    EXPECT_FALSE(arrow.ActiveSelf());

    Transform& shelf = world->Named("Ball Shelf").GetTransform();  // 10 units along +x
    player.SetArrowTarget(&shelf);
    world->Step();
    ASSERT_TRUE(arrow.ActiveSelf());
    const Vec3 towardShelf = (shelf.Position() - arrow.GetTransform().Position()).Normalized();
    EXPECT_GT(Dot(arrow.GetTransform().Forward(), towardShelf), 0.999f);

    // The shelf is at x = 10, so 4.5 leaves 5.5 units and the arrow stays; 5.5 leaves 4.5 and it
    // goes.
    world->PlayerTransform().SetPosition({4.5f, 0, 0});
    world->Step(2);
    EXPECT_TRUE(arrow.ActiveSelf());
    world->PlayerTransform().SetPosition({5.5f, 0, 0});
    world->Step(2);
    EXPECT_FALSE(arrow.ActiveSelf());
    // Coming close hides the arrow but does not clear its target.
    EXPECT_EQ(player.ArrowTarget(), &shelf);
}

// StartedScene has already run the frame this depends on, so the test just reads the outcome.
TEST(PlayerMovementTest, FirstFrameMovesTheIndicatorOntoTheScreenCanvasAndHidesIt) {
    auto world = StartedScene();
    Object& indicator = world->Named("Max Count");
    EXPECT_FALSE(indicator.ActiveSelf());
    ASSERT_NE(indicator.GetTransform().Parent(), nullptr);
    EXPECT_EQ(&indicator.GetTransform().Parent()->GetObject(), &world->Named("Screen"));
    EXPECT_EQ(world->Get<NavAgent>("Player").AvoidancePriority(), 0);
    EXPECT_TRUE(world->ThePlayer().Carried().Empty());
}

// The direction keys and a stick walk the figure exactly as a drag does: full tilt at full
// speed, a half tilt at half, turning the same way at the same rate. Each steered run is
// compared with a finger's drag pressed in the same frame (the keys' drag starts at the
// screen's centre, and a press frame never moves).
TEST(PlayerMovementTest, KeysAndTheStickWalkAndTurnAsTheSameDrag) {
    struct Case {
        const char* name;
        std::vector<SteeringDrag::Key> keys;
        Vec2 stick;
        Vec2 drag;  // the finger's equivalent
    };
    // Splits a 150-pixel drag evenly over both axes, about 106 each, to match two keys held
    // together.
    const float diagonal = 0.70710677f * 150.0f;
    // The stick's tilt is not used as it is: 0.6 has to match a 50-pixel drag, which is half
    // speed.
    for (const Case& c : {Case{"D", {SteeringDrag::Key::D}, {}, {150, 0}},
                          Case{"up and left",
                               {SteeringDrag::Key::Up, SteeringDrag::Key::Left},
                               {},
                               {-diagonal, diagonal}},
                          Case{"half a stick down", {}, {0.0f, -0.6f}, {0, -50}}}) {
        SCOPED_TRACE(c.name);
        auto steered = StartedScene();
        steered->pointer.SetSteering(&steered->scene.Service<Screen>(), Player::kFullDragPixels,
                                     nullptr);
        // Half a frame ahead puts the events inside the next step and not on the border between
        // two frames.
        const double at = steered->Now() + kFrame * 0.5;
        for (SteeringDrag::Key key : c.keys) {
            PointerTimeline::Event down{at, PointerTimeline::Action::KeyDown, {}};
            down.key = key;
            steered->pointer.Add(down);
        }
        if (c.keys.empty()) {
            steered->pointer.Add(at, PointerTimeline::Action::Stick, c.stick);
        }
        const Vec3 start = steered->PlayerTransform().Position();
        // Forty steps match the other run's press step plus its 39 held frames, so both figures
        // move for equally long.
        steered->Step(40);
        auto dragged = StartedScene();
        Drag(*dragged, c.drag, 39);
        const Vec3 a = steered->PlayerTransform().Position();
        const Vec3 b = dragged->PlayerTransform().Position();
        // Two figures that both stood still would pass the comparisons below.
        EXPECT_GT(Distance(a, start), 1.0f) << "the figure walked";
        EXPECT_NEAR(a.x, b.x, 2e-3f);
        EXPECT_NEAR(a.z, b.z, 2e-3f);
        EXPECT_LT(AngleBetweenYaws(Yaw(*steered), Yaw(*dragged)), 0.05f);
        EXPECT_NEAR(steered->ThePlayer().GetSpeed(), dragged->ThePlayer().GetSpeed(), 2e-3f);
    }
}

}  // namespace
}  // namespace pinfall::test
