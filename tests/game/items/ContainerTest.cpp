/*
 * Covers the shelves that offer balls and boxes: what stands ready at the start, what taking an
 * item does, and when its replacement can be taken. Items are taken with GetItem and time is moved
 * on with RunSeconds, so the checks depend on adding up the seconds run so far. A replacement
 * appears at zero size, pauses about 0.5 s, grows for 2 s and is offered only about 4.5 s after
 * the taking.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/items/BallContainer.h"
#include "game/items/BoxContainer.h"
#include "platform/ui/MeshRenderer.h"
#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

// The scene is started and stepped once before a test body runs, so the bodies begin with stocked
// shelves.
class ContainerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded) << world.Problems();
        world.Start();
        world.Step();
    }
    BallContainer& balls() { return world.Get<BallContainer>("Ball Shelf"); }
    // The points are the children of the shelf's first child, so the order of children in the
    // scene matters here.
    Transform& Point(const std::string& shelf, std::size_t i) {
        return world.Named(shelf).GetTransform().Child(0).Child(i);
    }

    GameTestScene world;
};

TEST_F(ContainerTest, EveryPointHoldsAReadyFullSizeItemFromTheFirstFrame) {
    struct Case {
        const char* shelf;
        Container* source;
        std::size_t points;
        Vec3 fullSize;
    };
    const Case cases[] = {
        {"Ball Shelf", &balls(), 3, {0.5f, 0.5f, 0.5f}},
        {"Box Shelf", &world.Get<BoxContainer>("Box Shelf"), 2, {0.6f, 0.4f, 0.6f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shelf);
        ASSERT_EQ(c.source->ReadyCount(), c.points);
        for (std::size_t i = 0; i < c.points; ++i) {
            EXPECT_TRUE(c.source->IsReadyAt(Point(c.shelf, i)));
        }
        // A set drops repeats, so its size equals the number of points only if no item was handed
        // out twice.
        std::set<Transform*> handedOut;
        for (std::size_t i = 0; i < c.points; ++i) {
            Transform* item = c.source->GetItem();
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->Parent(), nullptr);
            EXPECT_EQ(item->LocalScale(), c.fullSize);
            handedOut.insert(item);
        }
        EXPECT_EQ(handedOut.size(), c.points);
        EXPECT_EQ(c.source->GetItem(), nullptr);  // all taken, nothing grown yet
    }
}

TEST_F(ContainerTest,
       TakenItemStaysAtItsPointAndItsReplacementIsReadyAboutFourAndAHalfSecondsLater) {
    Transform* taken = balls().GetItem();
    ASSERT_NE(taken, nullptr);
    // Which point it came from: the one no longer offered.
    Transform* point = nullptr;
    // Just one item was taken, so exactly one of the three points should have stopped being ready.
    for (std::size_t i = 0; i < 3; ++i) {
        if (!balls().IsReadyAt(Point("Ball Shelf", i))) {
            point = &Point("Ball Shelf", i);
        }
    }
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(taken->Position(), point->Position());

    // The replacement stands at the point at zero size and grows.
    Transform* replacement = nullptr;
    // The taken ball still stands at the same position under the same name, so it has to be ruled
    // out by address.
    for (const auto& object : world.scene.Objects()) {
        if (object && !object->IsTemplate() && object->Name() == "Ball" &&
            &object->GetTransform() != taken &&
            object->GetTransform().Position() == point->Position()) {
            replacement = &object->GetTransform();
        }
    }
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(replacement->LocalScale(), Vec3::Zero());
    // 0.45 s falls just inside the pause. The next 2.05 s bring the total to 2.5 s, when growth
    // has ended.
    world.RunSeconds(0.45);
    EXPECT_EQ(replacement->LocalScale(), Vec3::Zero());  // the real-time pause
    world.RunSeconds(2.05);
    EXPECT_NEAR(replacement->LocalScale().x, 0.5f, 1e-4f);  // full size after the pause + 2 s
    EXPECT_FALSE(balls().IsReadyAt(*point));                // but the loop runs on

    // Brings the total to 4.4 s, still too early; the 0.2 s after it make 4.6 s, so readiness must
    // come between the two.
    world.RunSeconds(4.4 - 2.5);
    EXPECT_FALSE(balls().IsReadyAt(*point));
    world.RunSeconds(0.2);
    EXPECT_TRUE(balls().IsReadyAt(*point));
    EXPECT_EQ(replacement->LocalScale(), (Vec3{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(balls().ReadyCount(), 3u);
    EXPECT_EQ(taken->Position(), point->Position());  // nobody moved the taken ball
}

TEST_F(ContainerTest, EmptySourceAnswersNoneUntilTheFirstReplacementIsReady) {
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(balls().GetItem(), nullptr);
    }
    EXPECT_EQ(balls().GetItem(), nullptr);
    world.RunSeconds(4.4);
    EXPECT_EQ(balls().GetItem(), nullptr);
    world.RunSeconds(0.2);
    EXPECT_EQ(balls().ReadyCount(), 3u);  // all three were taken in one frame
    EXPECT_NE(balls().GetItem(), nullptr);
}

TEST_F(ContainerTest, EveryBallGetsARandomMaterialFromTheList) {
    const std::set<std::string> allowed = {"Ball Red", "Ball Blue", "Ball Green"};
    std::set<std::string> seen;
    // The first round takes the starting balls and the other seven take replacements. If the three
    // materials are equally likely, the chance that 24 balls miss one is about 3 x (2/3)^24, or
    // 0.0002.
    for (int round = 0; round < 8; ++round) {
        for (int i = 0; i < 3; ++i) {
            Transform* ball = balls().GetItem();
            ASSERT_NE(ball, nullptr);
            const Material* look = ball->GetObject().GetComponent<MeshRenderer>()->GetMaterial();
            ASSERT_NE(look, nullptr);
            EXPECT_TRUE(allowed.count(look->name)) << look->name;
            seen.insert(look->name);
            // A taken ball stays where it was, so without this the old ones would pile up at the
            // points.
            world.scene.Destroy(ball->GetObject());
        }
        // Just past the 4.5 s a replacement needs, so the next round finds three balls again.
        world.RunSeconds(4.6);
    }
    EXPECT_EQ(seen, allowed);  // replacements included, over 24 balls
}

TEST_F(ContainerTest, TopUpPointIsTheVolumesPosition) {
    EXPECT_EQ(balls().GetTopUpPoint(), (Vec3{10, 0, 0}));
}

}  // namespace
}  // namespace pinfall::test
