/*
 * Builds an anchor with a height, places an icon with it, and compares the result with the
 * camera's own projection of the raised point, then repeats the call without a camera to see that
 * the icon stays put.
 */
#include <gtest/gtest.h>

#include "game/shared/ScreenAnchor.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Screen.h"

namespace pinfall::test {
namespace {

TEST(ScreenAnchorTest, PlacesTheElementAtTheProjectionOfThePointRaisedByItsOffset) {
    Scene scene;
    scene.AddService(std::make_unique<Screen>());
    scene.Service<Screen>().SetSize(540, 960);
    Object& eye = scene.CreateObject("Camera");
    eye.GetTransform().SetPosition({0, 10, -10});
    eye.GetTransform().SetRotation(Quat::FromEuler(45, 0, 0));
    Camera& camera = eye.AddComponent<Camera>();
    Transform& icon = scene.CreateObject("Icon").GetTransform();

    const Vec3 lane{2, 0, 6};
    const ScreenAnchor anchor = ScreenAnchor::Above(2.0f);
    anchor.Place(icon, &camera, lane);
    // The expected value comes from the same camera, so only the offset is pinned: lane (2, 0, 6)
    // raised by 2 is (2, 2, 6).
    const Vec3 expected = camera.WorldToScreenPoint(lane + Vec3{0, 2, 0});
    EXPECT_FLOAT_EQ(icon.Position().x, expected.x);
    EXPECT_FLOAT_EQ(icon.Position().y, expected.y);
    EXPECT_EQ(icon.Position().z, 0.0f) << "screen elements lie in the canvas plane";
    EXPECT_GT(icon.Position().y, camera.WorldToScreenPoint(lane).y) << "raised is higher";

    // Without a camera nothing moves.
    icon.SetPosition({1, 2, 3});
    anchor.Place(icon, nullptr, lane);
    EXPECT_EQ(icon.Position(), (Vec3{1, 2, 3}));
    // Without a camera there is no point to report, so the result tests as false.
    EXPECT_FALSE(anchor.ScreenPoint(nullptr, lane));
}

}  // namespace
}  // namespace pinfall::test
