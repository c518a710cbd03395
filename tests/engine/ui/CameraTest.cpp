/*
 * Pins down how a camera maps world points to pixels and how a scene picks its main camera. The
 * fixture gives each test its own world with a Screen service and one camera; the tests then move
 * the camera, resize the screen or change flags and read the result back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/ComponentType.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Screen.h"
#include "support/TestWorld.h"

namespace pinfall {
namespace {

class CameraTest : public ::testing::Test {
  protected:
    CameraTest() {
        screen = &world.AddService<Screen>();
        Object& object = world.scene.CreateObject("Main Camera");
        camera = &object.AddComponent<Camera>();
    }
    test::TestWorld world;
    Screen* screen = nullptr;
    Camera* camera = nullptr;
};

TEST_F(CameraTest, PointsOnTheAxisProjectToTheCentreAndOffAxisOnesAlongTheCameraAxes) {
    struct Case {
        Vec3 position;
        Vec3 euler;
    };
    // Looking along +z from the origin; along +x; and down at the alley like the game's camera.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}}, {{3, 1, -2}, {0, 90, 0}}, {{0, 12, -8}, {50, 30, 0}}};
    for (const Case& c : cases) {
        Transform& transform = camera->GetTransform();
        transform.SetPosition(c.position);
        transform.SetEulerAngles(c.euler);
        Vec3 ahead = c.position + transform.Forward() * 10.0f;

        // The expected 270 and 480 are half of 540 x 960, the screen's size here because this test
        // never calls SetSize.
        Vec3 centre = camera->WorldToScreenPoint(ahead);
        EXPECT_NEAR(centre.x, 270.0f, 1e-2f);
        EXPECT_NEAR(centre.y, 480.0f, 1e-2f);
        EXPECT_NEAR(centre.z, 10.0f, 1e-3f) << "z is the distance in front of the camera";

        // Moving up must raise y as well as moving right raising x: screen y grows upward.
        Vec3 upRight =
            camera->WorldToScreenPoint(ahead + transform.Up() * 1.0f + transform.Right() * 2.0f);
        EXPECT_GT(upRight.x, centre.x + 1.0f);
        EXPECT_GT(upRight.y, centre.y + 1.0f);
        Vec3 downLeft = camera->WorldToScreenPoint(ahead - transform.Up() - transform.Right());
        EXPECT_LT(downLeft.x, centre.x - 1.0f);
        EXPECT_LT(downLeft.y, centre.y - 1.0f);
    }
}

TEST_F(CameraTest, TheFieldOfViewSpansTheScreenHeightOnAnyWindowSize) {
    // At distance d the screen's top edge lies tan(fov / 2) d above the axis.
    camera->SetFieldOfView(90.0f);
    for (auto [width, height] : {std::pair{540, 960}, std::pair{1280, 720}}) {
        screen->SetSize(width, height);
        // With 90 degrees tan(45) is 1, so at depth 5 the top edge is 5 up and the side edge 5
        // times the aspect, 2.8125 on 540 x 960.
        Vec3 top = camera->WorldToScreenPoint({0.0f, 5.0f, 5.0f});
        EXPECT_NEAR(top.y, static_cast<float>(height), 1e-2f);
        Vec3 side = camera->WorldToScreenPoint({5.0f * screen->Aspect(), 0.0f, 5.0f});
        EXPECT_NEAR(side.x, static_cast<float>(width), 1e-2f);
        EXPECT_NEAR(side.y, height / 2.0f, 1e-2f);
    }
    EXPECT_THROW(screen->SetSize(0, 100), std::invalid_argument);
}

TEST_F(CameraTest, TheMainCameraIsTheFlaggedOneAndASecondFlaggedOneIsAProblem) {
    Object& other = world.scene.CreateObject("Minimap");
    // Neither camera has its flag set by hand, so a newly added one must already count as main.
    Camera& second = other.AddComponent<Camera>();
    std::vector<std::string> problems;
    Camera::StaticType().CheckLoaded(*camera, problems);
    EXPECT_TRUE(problems.empty());
    // The clash is reported on the second camera alone and names its object, so one duplicate
    // gives one problem.
    Camera::StaticType().CheckLoaded(second, problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("Minimap"), std::string::npos) << problems[0];

    const FieldInfo* main = Camera::StaticType().FindField("main");
    ASSERT_NE(main, nullptr);
    // With the first camera unflagged, the second becomes main; once its object is inactive there
    // is none, as Main does not fall back to an unflagged camera.
    main->set(*camera, {false});
    world.Start();
    EXPECT_EQ(Camera::Main(world.scene), &second);
    other.SetActive(false);
    EXPECT_EQ(Camera::Main(world.scene), nullptr);
}

}  // namespace
}  // namespace pinfall
