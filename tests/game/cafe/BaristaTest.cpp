#include <gtest/gtest.h>

#include "game/cafe/CafeScene.h"

namespace pinfall::test {
namespace {

float DistanceToDestination(const Barista& barista) {
    return Distance(barista.GetTransform().Position(),
                    barista.GetObject().GetComponent<NavAgent>()->Destination());
}

TEST(Barista, StandsFreeOnItsOwnOnceTheCafeOpens) {
    CafeScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Barista& barista = world.TheBarista();
    EXPECT_EQ(barista.GetTransform().Parent(), nullptr) << "detached from the cafe";
    EXPECT_EQ(barista.GetCafe(), &world.TheCafe());
    EXPECT_EQ(world.TheCafe().Barista(), &barista);
    EXPECT_TRUE(barista.IsFree());
    EXPECT_EQ(barista.GetState(), Barista::State::Wait);
}

// One whole order, watched frame by frame: the walk to the boxes, one portion taken on
// arrival, the pick-up clip, the walk to the seat, the hand-over and the barista free again
// where it served.
TEST(Barista, ServesOneOrderInTwoLegs) {
    CafeScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Cafe& cafe = world.TheCafe();
    Barista& barista = world.TheBarista();
    NavAgent& agent = *barista.GetObject().GetComponent<NavAgent>();
    Animator& anim = *barista.GetObject().GetComponent<Animator>();
    world.LandBoxes(1);
    Box& box = *cafe.Boxes().back();
    Customer& customer = world.SeatedCustomer();
    ASSERT_TRUE(CafeScene::IsSeated(customer));
    // The customer orders as soon as it sits.
    world.Step();
    ASSERT_FALSE(barista.IsFree());
    ASSERT_EQ(barista.GetState(), Barista::State::Food);
    EXPECT_FLOAT_EQ(anim.GetFloat("Move"), Barista::kWalkMove);

    // Leg one: no portion is taken on the way, one on arrival within 0.5.
    ASSERT_GE(DistanceToDestination(barista), Barista::kFoodReach) << "starts away from the boxes";
    int frames = 0;
    while (box.FoodCount() == 3 && frames < 600) {
        EXPECT_GE(DistanceToDestination(barista), Barista::kFoodReach);
        world.Step();
        ++frames;
    }
    ASSERT_EQ(box.FoodCount(), 2);
    ASSERT_NE(barista.Food(), nullptr);
    EXPECT_EQ(barista.Food()->Parent(), barista.EquipPoint());
    EXPECT_FALSE(barista.Food()->GetObject().ActiveSelf()) << "hidden until the clip's Equip";
    EXPECT_FALSE(agent.Enabled());
    // The arrival test relies on this: a disabled agent's destination lies near nothing.
    EXPECT_EQ(agent.Destination(), NavAgent::kNowhere);
    EXPECT_FLOAT_EQ(anim.GetFloat("Move"), 0.0f);

    // The pick-up clip: Equip shows the food in the hand, Done sends the barista on. However
    // long it plays, no second portion is taken.
    world.StepUntil([&] { return barista.GetState() == Barista::State::Customer; }, 120);
    ASSERT_EQ(barista.GetState(), Barista::State::Customer);
    EXPECT_EQ(box.FoodCount(), 2);
    EXPECT_TRUE(barista.Food()->GetObject().ActiveSelf());
    EXPECT_EQ(barista.Food()->LocalPosition(), Vec3::Zero());
    EXPECT_TRUE(agent.Enabled());
    const Vec3 servePoint = cafe.SeatOf(customer)->Child(0).Position();

    // Leg two: to the serve point, then the hand-over clip.
    Ref<Transform> food(barista.Food());
    world.StepUntil([&] { return barista.GetState() == Barista::State::Wait; }, 600);
    ASSERT_EQ(barista.GetState(), Barista::State::Wait);
    EXPECT_EQ(box.FoodCount(), 2);
    EXPECT_FALSE(barista.IsFree()) << "free only at the Done after the hand-over";
    EXPECT_EQ(barista.WaitCustomer(), nullptr);
    EXPECT_EQ(CafeScene::Visit(customer).Food(), food.Get()) << "the food is the customer's";
    EXPECT_EQ(food->Parent(), customer.EquipPoint());
    const Vec3 served = barista.GetTransform().Position();
    EXPECT_NEAR(served.x, servePoint.x, 0.11f);
    EXPECT_NEAR(served.z, servePoint.z, 0.11f);
    world.StepUntil([&] { return barista.IsFree(); }, 120);
    EXPECT_TRUE(barista.IsFree());

    // After the hand-over it stays where it served.
    world.RunSeconds(2.0);
    EXPECT_LT(Distance(barista.GetTransform().Position(), served), 0.01f);
}

TEST(Barista, TheThirdPortionRemovesTheBoxAtThePickUp) {
    CafeScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Cafe& cafe = world.TheCafe();
    Barista& barista = world.TheBarista();
    world.LandBoxes(2);
    cafe.GetRandomFood();
    cafe.GetRandomFood();
    Ref<Transform> top(cafe.Boxes().back()->Transform());
    world.SeatedCustomer();
    world.StepUntil([&] { return !barista.IsFree(); }, 10);
    ASSERT_FALSE(barista.IsFree());
    world.StepUntil([&] { return barista.Food() != nullptr; }, 600);
    ASSERT_NE(barista.Food(), nullptr);
    EXPECT_EQ(cafe.BoxesCount(), 1);
    EXPECT_EQ(cafe.CurrentBoxes(), 1);
    world.Step();
    EXPECT_FALSE(top);
}

}  // namespace
}  // namespace pinfall::test
