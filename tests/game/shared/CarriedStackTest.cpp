/*
 * Checks the carried stack on its own, without a player or shelves. Push and the pop calls change
 * only the stack's records, and positions change when RelayColumn runs, so a caller has to relay
 * after a pop to close the gap. An item's height is its index in the column times the step of 0.6.
 */
#include <gtest/gtest.h>

#include "game/shared/CarriedStack.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace pinfall::test {
namespace {

class CarriedStackTest : public ::testing::Test {
  protected:
    Transform& Item(const char* name) {
        Transform& item = scene.CreateObject(name).GetTransform();
        // Heights are local positions, so the items share one parent, as they do in the player's
        // hand.
        item.SetParent(&hand, false);
        return item;
    }
    Scene scene;
    // Must stay below the scene, since members are initialized in the order they are declared.
    Transform& hand = scene.CreateObject("Hand").GetTransform();
    CarriedStack stack{0.6f};
};

TEST_F(CarriedStackTest, PlacesItemsInOneColumnInTheOrderTaken) {
    Transform& ball = Item("ball");
    Transform& box = Item("box");
    EXPECT_EQ(stack.Push(PickableType::Ball, ball), 0u);
    EXPECT_EQ(stack.Push(PickableType::Box, box), 1u);
    stack.RelayColumn();
    EXPECT_EQ(ball.LocalPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(box.LocalPosition(), (Vec3{0, 0.6f, 0}));
    // A slot can be asked for before it is filled: only two items are held here.
    EXPECT_EQ(stack.SlotPosition(3).y, 0.6f * 3);
}

TEST_F(CarriedStackTest, HandsOverTheTopOfAKindAndTheRestDropIntoPlace) {
    // Ball, box, ball: a box hand-over takes the middle one and the upper ball drops.
    Transform& lower = Item("lower");
    Transform& box = Item("box");
    Transform& upper = Item("upper");
    stack.Push(PickableType::Ball, lower);
    stack.Push(PickableType::Box, box);
    stack.Push(PickableType::Ball, upper);
    stack.RelayColumn();

    // The column stood at 0, 0.6 and 1.2, and the middle item leaves from between the two balls.
    EXPECT_EQ(stack.PopKind(PickableType::Box), &box);
    EXPECT_EQ(upper.LocalPosition().y, 1.2f) << "nothing moves before the column is relaid";
    stack.RelayColumn();
    EXPECT_FLOAT_EQ(upper.LocalPosition().y, 0.6f);
    // A kind that is not held gives null and removes nothing, as the count below shows.
    EXPECT_EQ(stack.PopKind(PickableType::Box), nullptr);
    EXPECT_EQ(stack.Count(), 2u);
    // Last in, first out within a kind.
    EXPECT_EQ(stack.PopKind(PickableType::Ball), &upper);
    EXPECT_EQ(stack.OfKind(PickableType::Ball).size(), 1u);
}

TEST_F(CarriedStackTest, TheLastTakenGoesFirstWhateverItsKind) {
    Transform& ball = Item("ball");
    Transform& box = Item("box");
    stack.Push(PickableType::Ball, ball);
    stack.Push(PickableType::Box, box);
    EXPECT_EQ(stack.PopLast(), &box);
    // Taking by order has to clear the record by kind as well, or a later PopKind could give out
    // the same box again.
    EXPECT_TRUE(stack.OfKind(PickableType::Box).empty());
    EXPECT_EQ(stack.PopLast(), &ball);
    EXPECT_TRUE(stack.Empty());
    // An empty stack answers with null.
    EXPECT_EQ(stack.PopLast(), nullptr);
}

}  // namespace
}  // namespace pinfall::test
