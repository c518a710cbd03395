#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/cafe/CafeScene.h"
#include "game/shared/IPickable.h"
#include "platform/physics/CapsuleCollider.h"

namespace pinfall::test {
namespace {

// A second carrier for the counter: it holds boxes and hands one over when asked.
class StandInCarrier : public Component, public IPickable {
    PINFALL_COMPONENT(StandInCarrier)
  public:
    Transform* IsCanGetItem(PickableType type) override {
        if (type != PickableType::Box || boxes.empty()) {
            return nullptr;
        }
        Transform* box = boxes.back();
        boxes.pop_back();
        box->SetParent(nullptr, true);
        return box;
    }
    std::vector<Transform*> boxes;
};

const ComponentType& StandInCarrier::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<StandInCarrier>("StandInCarrier").Build();
    return type;
}

TEST(CafeBoxes, SixAcceptedWithSomeInFlightAndTheSeventhRefused) {
    CafeScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Cafe& cafe = world.TheCafe();
    world.GiveBoxes(7);
    world.PlayerToCounter();

    std::vector<double> acceptedAt;
    int landedWhenSixth = -1;
    for (int frame = 0; frame < 60 * 4; ++frame) {
        const int before = cafe.CurrentBoxes();
        world.Step();
        if (cafe.CurrentBoxes() > before) {
            acceptedAt.push_back(world.Now());
            if (cafe.CurrentBoxes() == 6) {
                landedWhenSixth = cafe.BoxesCount();
            }
        }
    }
    EXPECT_EQ(acceptedAt.size(), 6u);
    EXPECT_EQ(cafe.CurrentBoxes(), 6);
    EXPECT_EQ(cafe.BoxesCount(), 6);
    // The limit counts boxes in flight: when the sixth came, not all had landed.
    EXPECT_GE(landedWhenSixth, 0);
    EXPECT_LT(landedWhenSixth, 6);
    EXPECT_EQ(world.ThePlayer().CarriedCount(), 1u);
    // One box per 0.2 s, not one per frame.
    for (std::size_t i = 1; i < acceptedAt.size(); ++i) {
        EXPECT_GE(acceptedAt[i] - acceptedAt[i - 1], 0.2 - 1e-6);
        EXPECT_LE(acceptedAt[i] - acceptedAt[i - 1], 0.2 + 2.0 / 60.0);
    }
}

TEST(CafeBoxes, TwoCarriersInOneFrameEachHandOverABox) {
    CafeScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.GiveBoxes(2);
    Object& other = world.scene.CreateObject("Other carrier");
    other.SetLayer(3);
    other.GetTransform().SetPosition(world.Delivery().Position() + Vec3{1, -0.5f, 0});
    other.AddComponent<CapsuleCollider>();
    auto& carrier = other.AddComponent<StandInCarrier>();
    for (int i = 0; i < 2; ++i) {
        carrier.boxes.push_back(&world.MakeItem("Food box", other.GetTransform().Position()));
    }
    world.PlayerToCounter();
    Cafe& cafe = world.TheCafe();
    world.StepUntil([&] { return cafe.CurrentBoxes() > 0; }, 10);
    EXPECT_EQ(cafe.CurrentBoxes(), 2);
    EXPECT_EQ(carrier.boxes.size(), 1u);
    EXPECT_EQ(world.ThePlayer().CarriedCount(), 1u);
    EXPECT_TRUE(cafe.IsGetBoxCooldown());
    // The pause holds for both: nothing more until it is over.
    world.RunSeconds(0.15);
    EXPECT_EQ(cafe.CurrentBoxes(), 2);
    world.RunSeconds(0.1);
    EXPECT_EQ(cafe.CurrentBoxes(), 4);
}

TEST(CafeBoxes, TheIconShowsUntilABoxHasLandedNotWhileItFlies) {
    CafeScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Cafe& cafe = world.TheCafe();
    Object& original = world.Named("Box Icon");
    ASSERT_NE(cafe.BoxIcon(), nullptr);
    Object& icon = cafe.BoxIcon()->GetObject();
    // The cafe shows its own copy, under the same canvas; the level's icon stays hidden.
    EXPECT_NE(&icon, &original);
    EXPECT_EQ(icon.GetTransform().Parent(), original.GetTransform().Parent());
    EXPECT_FALSE(original.ActiveSelf());
    EXPECT_TRUE(icon.ActiveSelf());
    const Vec3 expected = *ScreenAnchor::Above(2.0f).ScreenPoint(Camera::Main(world.scene),
                                                                 world.Delivery().Position());
    EXPECT_NEAR(icon.GetTransform().Position().x, expected.x, 0.5f);
    EXPECT_NEAR(icon.GetTransform().Position().y, expected.y, 0.5f);

    world.GiveBoxes(1);
    world.PlayerToCounter();
    world.StepUntil([&] { return cafe.CurrentBoxes() == 1; }, 10);
    int framesInFlight = 0;
    while (cafe.BoxesCount() == 0 && framesInFlight < 120) {
        EXPECT_TRUE(icon.ActiveSelf()) << "frame " << framesInFlight << " of the flight";
        world.Step();
        ++framesInFlight;
    }
    EXPECT_GT(framesInFlight, 3);
    EXPECT_FALSE(icon.ActiveSelf());
}

TEST(CafeBoxes, ABoxSweepsToTheEndOfTheRowThenSettlesOntoItsSlot) {
    CafeScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Cafe& cafe = world.TheCafe();
    world.GiveBoxes(1);
    Transform& box = *world.ThePlayer().TotalItems().back();
    world.PlayerToCounter();
    world.StepUntil([&] { return cafe.CurrentBoxes() == 1; }, 10);
    ASSERT_EQ(box.Parent(), cafe.BoxPlace());
    const Vec3 endOfRow = cafe.SlotPosition(box, cafe.BoxesCountMax());
    const Vec3 slot0 = cafe.SlotPosition(box, 0);
    int approach = 0;
    while (Distance(box.LocalPosition(), endOfRow) >= 0.2f && approach < 60) {
        world.Step();
        ++approach;
    }
    EXPECT_LT(approach, 60) << "the box never came near the slot beyond the last";
    int settle = 0;
    while (cafe.BoxesCount() == 0 && settle < 60) {
        world.Step();
        ++settle;
    }
    // The settle's fraction grows four times a second at time 0.5: the box is home in well
    // under a quarter of a second (a fraction growing twice a second would take longer).
    EXPECT_GE(settle, 8);
    EXPECT_LE(settle, 12);
    EXPECT_EQ(box.LocalPosition(), slot0);
    EXPECT_EQ(box.LocalRotation(), Quat::Identity());
}

TEST(CafeBoxes, ABoxServesThreePortionsAndTheRestAreLaidOutNewestFirst) {
    CafeScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Cafe& cafe = world.TheCafe();
    world.LandBoxes(3);
    ASSERT_EQ(cafe.BoxesCount(), 3);
    std::vector<Transform*> boxes;
    for (const auto& box : cafe.Boxes()) {
        boxes.push_back(box->Transform());
    }
    // Landed in the order handed over, each on the slot it was given.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes[static_cast<std::size_t>(i)]->LocalPosition(),
                  cafe.SlotPosition(*boxes[static_cast<std::size_t>(i)], i));
    }
    const auto& foods = cafe.FoodsTemplates();
    for (int portion = 1; portion <= 3; ++portion) {
        Transform* food = cafe.GetRandomFood();
        ASSERT_NE(food, nullptr);
        EXPECT_TRUE(food->GetObject().IsTemplate()) << "the template itself, not a copy";
        EXPECT_NE(std::find(foods.begin(), foods.end(), food), foods.end());
        EXPECT_EQ(cafe.BoxesCount(), portion < 3 ? 3 : 2);
    }
    EXPECT_EQ(cafe.CurrentBoxes(), 2);
    world.Step();
    EXPECT_TRUE(world.scene.Objects().size() > 0);
    EXPECT_EQ(cafe.Boxes().back()->Transform(), boxes[1]);
    // The newest remaining box goes to slot 0, the oldest to slot 1.
    EXPECT_EQ(boxes[1]->LocalPosition(), cafe.SlotPosition(*boxes[1], 0));
    EXPECT_EQ(boxes[0]->LocalPosition(), cafe.SlotPosition(*boxes[0], 1));
    EXPECT_EQ(cafe.Boxes().back()->FoodCount(), 3);
}

TEST(CafeBoxes, TheUsedUpBoxIsDestroyed) {
    CafeScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Cafe& cafe = world.TheCafe();
    world.LandBoxes(1);
    Ref<Transform> box(cafe.Boxes().back()->Transform());
    for (int i = 0; i < 3; ++i) {
        cafe.GetRandomFood();
    }
    world.Step();
    EXPECT_FALSE(box);
    EXPECT_EQ(cafe.BoxesCount(), 0);
    EXPECT_EQ(cafe.GetRandomFood(), nullptr) << "an empty counter serves nothing";
}

// The cafe reuses the records of boxes nobody holds any more. A used-up box still held
// elsewhere (the barista walking with it) keeps its own when the next one comes.
TEST(CafeBoxes, AUsedUpBoxStillHeldKeepsItsRecordWhenTheNextOneComes) {
    CafeScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Cafe& cafe = world.TheCafe();
    world.LandBoxes(1);
    const std::shared_ptr<Box> held = cafe.Boxes().back();
    const Box* dropped = nullptr;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < Box::kPortions; ++i) {
            cafe.GetRandomFood();
        }
        world.Step();
        ASSERT_EQ(cafe.BoxesCount(), 0);
        world.LandBoxes(1);
        ASSERT_EQ(cafe.BoxesCount(), 1);
        const Box& fresh = *cafe.Boxes().back();
        EXPECT_NE(&fresh, held.get()) << round;
        EXPECT_EQ(fresh.FoodCount(), Box::kPortions) << round;
        EXPECT_NE(fresh.Transform(), nullptr) << round;
        if (round == 0) {
            dropped = &fresh;  // from now on held by the cafe alone
        } else {
            EXPECT_EQ(&fresh, dropped) << "a record nobody holds is used again";
        }
    }
    EXPECT_EQ(held->FoodCount(), 0);
    EXPECT_EQ(held->Transform(), nullptr);
}

}  // namespace
}  // namespace pinfall::test
