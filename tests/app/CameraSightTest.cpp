#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/SightLines.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "platform/ui/Camera.h"
#include "platform/ui/MeshRenderer.h"
#include "platform/ui/Screen.h"
#include "support/BusyAlley.h"
#include "support/CaseName.h"
#include "support/GameTestScene.h"
#include "support/Seeds.h"

namespace pinfall::test {
namespace {

// Frames for the camera to settle behind the figure: it halves its distance each frame.
constexpr int kSettleFrames = 16;
// Frames for an item the bin takes from the hands to fly into it (well over its flight).
constexpr int kBinFlightFrames = 60;
// How far inside a wall's face the figure walks along it, its body just clear of the wall.
constexpr float kWallGap = 0.45f;

// Whether `object` is, or hangs under, the figure at `figure`, or is drawn as a figure.
bool PartOfAFigure(const Object& object, const Transform& figure) {
    for (const Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
        if (t == &figure || t->GetObject().GetComponent<Animator>() != nullptr) {
            return true;
        }
    }
    return false;
}

// The objects drawn opaque that a line of sight from the camera to its subject crosses, as
// the renderer decides it: a cut-away wall crossed by a line is drawn see-through.
std::vector<std::string> OpaqueInTheWay(const Scene& scene, const Camera& camera) {
    SightLines sight;
    sight.Aim(camera);
    std::vector<std::string> found;
    for (const auto& object : scene.Objects()) {
        if (object == nullptr || object->IsTemplate() || !object->ActiveInHierarchy()) {
            continue;
        }
        const auto* visual = object->GetComponent<MeshRenderer>();
        if (visual == nullptr || !visual->Enabled() || visual->GetColor().a < 0.999f ||
            PartOfAFigure(*object, *camera.Subject())) {
            continue;
        }
        const Mat4 model = object->GetTransform().LocalToWorld() *
                           Mat4::TRS(Vec3::Zero(), Quat::Identity(), visual->Size());
        if (sight.Crosses(model) && !visual->Cutaway()) {
            found.push_back(object->Name());
        }
    }
    return found;
}

// The places the walk takes the figure to: along every wall of the hall and the cafe's
// divider on both sides, and round every till.
std::vector<Vec3> WalkAlongWallsAndTills() {
    std::vector<Vec3> places;
    const float left = -3.0f + kWallGap;
    const float right = 25.0f - kWallGap;
    const float front = -6.0f + kWallGap;
    const float back = 30.0f - kWallGap;
    for (float x = left; x <= right; x += 1.0f) {
        places.push_back({x, 0, front});
        places.push_back({x, 0, back});
    }
    for (float z = front; z <= back; z += 1.0f) {
        places.push_back({left, 0, z});
        places.push_back({right, 0, z});
    }
    for (float z = 10.0f; z <= back; z += 1.0f) {
        places.push_back({12.4f - kWallGap, 0, z});
        places.push_back({12.6f + kWallGap, 0, z});
    }
    // The staffed till's counter and cash table, and the cafe's till.
    for (const Vec3 till : {Vec3{3.5f, 0, -2.0f}, Vec3{1.85f, 0, -2.0f}, Vec3{16.0f, 0, 14.0f}}) {
        for (const Vec3 step :
             {Vec3{0, 0, 1.1f}, Vec3{0, 0, -1.1f}, Vec3{1.6f, 0, 0}, Vec3{-1.6f, 0, 0}}) {
            places.push_back(till + step);
        }
    }
    return places;
}

// The figure walked along every wall and past every till of the shipped alley, with every
// area open, is never hidden behind anything drawn opaque: the walls it stands by are cut
// away, and nothing else stands between it and the camera.
using CameraSight = ::testing::TestWithParam<Seed>;

TEST_P(CameraSight, NothingOpaqueStandsBetweenTheCameraAndTheFigure) {
    GameTestScene world(ShippedAlley(), true, GetParam().value);
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    world.Step();
    for (const char* closed : {"Lane 2", "Lane 3", "Lane 4", "Cafe"}) {
        world.Named(closed).SetActive(true);
    }
    Camera* camera = Camera::Main(world.scene);
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->Subject(), &world.PlayerTransform());

    int hiddenPlaces = 0;
    for (const Vec3 place : WalkAlongWallsAndTills()) {
        world.PlayerTransform().SetPosition(place);
        world.Step(kSettleFrames);
        world.PlayerTransform().SetPosition(place);
        // Whatever the bin took from the hands on the way here has landed in it by now: an
        // item in flight is no part of the hall.
        world.Step(kBinFlightFrames);
        const std::vector<std::string> inTheWay = OpaqueInTheWay(world.scene, *camera);
        if (!inTheWay.empty()) {
            ++hiddenPlaces;
            ADD_FAILURE() << "at (" << place.x << ", " << place.z << ") the figure is hidden by "
                          << inTheWay.front() << " (" << inTheWay.size() << " in all)";
        }
    }
    EXPECT_EQ(hiddenPlaces, 0);
}

// Whether `pixel` (a projected point) lies on a screen of `size`, in front of the camera.
bool OnScreen(Vec3 pixel, Vec2 size) {
    return pixel.z > 0.0f && pixel.x >= 0.0f && pixel.x <= size.x && pixel.y >= 0.0f &&
           pixel.y <= size.y;
}

// The shipped camera frames the start so that a new player sees what to do first: the
// figure a little below the screen's middle, the first paid zone and lane 1's upgrade pad on
// screen at the default portrait size.
TEST(CameraFraming, StartShowsTheFigureTheFirstZoneAndTheUpgradePad) {
    GameTestScene world(ShippedAlley(), true);
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    world.Step();
    const Camera& camera = *Camera::Main(world.scene);
    const Vec2 size = world.scene.Service<Screen>().Size();
    ASSERT_EQ(size.x, 540.0f);

    const Vec3 chest =
        camera.WorldToScreenPoint(world.PlayerTransform().Position() + Vec3{0, 0.9f, 0});
    ASSERT_TRUE(OnScreen(chest, size));
    const float fromTop = 1.0f - chest.y / size.y;
    EXPECT_GT(fromTop, 0.5f);
    EXPECT_LT(fromTop, 0.65f);
    const Vec3 zone = world.Named("Zone lane 2").GetTransform().Position();
    EXPECT_TRUE(OnScreen(camera.WorldToScreenPoint(zone), size));
    const Vec3 upgradePad = world.Named("Upgrade pad").GetTransform().Position();
    EXPECT_TRUE(OnScreen(camera.WorldToScreenPoint(upgradePad), size));
}

// The sight test itself: a segment through a box is caught, one that passes beside it or
// stops short of it is not, in a turned and stretched box as in a plain one.
TEST(SightLinesTest, SegmentCrossesOnlyTheBoxItPassesThrough) {
    const Mat4 wall = Mat4::TRS({0, 1.5f, 0}, Quat::FromEuler({0, 30, 0}), {4, 3, 0.2f});
    struct Case {
        Vec3 from, to;
        bool crosses;
    };
    const Case cases[] = {
        {{0, 5, -5}, {0, 1, 5}, true},      // down through the wall's middle
        {{0, 5, -5}, {0, 3.5f, 5}, false},  // over its top
        {{0, 5, -5}, {0, 1, -1}, false},    // stops in front of it
        {{5, 1, -5}, {5, 1, 5}, false},     // beside its end
        {{0, 1, 0}, {0, 1, 0}, true},       // a point inside it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SightLines::SegmentCrossesBox(c.from, c.to, wall), c.crosses)
            << "from (" << c.from.x << ", " << c.from.y << ", " << c.from.z << ") to (" << c.to.x
            << ", " << c.to.y << ", " << c.to.z << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(EverySeed, CameraSight, ::testing::ValuesIn(kWholeGameSeeds), CaseName());

}  // namespace
}  // namespace pinfall::test
