/*
 * Tests when destroyed objects and components really go, and how a copied subtree is wired up.
 * Destroy leaves its target in place until the frame ends, so these tests call it, step the world,
 * and then look at references, hooks and the order of what is left. The copy tests check that
 * references inside the subtree lead into the copy while those leading out are kept, and that a
 * copy placed inside its own original does not take itself in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Probe.h"
#include "support/TestWorld.h"

namespace pinfall::test {
namespace {

TEST(Destruction, IsDeferredToTheEndOfTheFrameThenEveryRefReadsAbsent) {
    // Declared before the world, so it is destroyed after it.
    ProbeLog log;
    TestWorld world;
    Object& pile = world.scene.CreateObject("pile");
    Object& coin = world.scene.CreateObject("coin", &pile.GetTransform());
    Probe& probe = AddProbe(coin, "coin");
    world.Start();
    world.Step();

    Ref<Object> pileRef = &pile;
    Ref<Transform> coinTransform = &coin.GetTransform();
    Ref<Probe> probeRef = &probe;
    // Only the parent is named here. The coin is doomed as its child, which its reference and its
    // hooks show below.
    world.scene.Destroy(pile);
    EXPECT_TRUE(pileRef) << "still there until the frame ends";
    // Drops what the start and the first step wrote, so the next Take holds the destruction frame
    // alone.
    log.Take();
    world.Step();
    // The doomed coin still gets its frame and late-frame hooks in this step; the disable and
    // destroy hooks come after them.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"coin:Frame", "coin:LateFrame", "coin:Disable",
                                                    "coin:Destroy"}));
    EXPECT_FALSE(pileRef);
    EXPECT_FALSE(coinTransform);
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(world.scene.ObjectCount(), 0u);
}

TEST(Destruction, TheObjectsLeftKeepTheirOrderThroughBatchAfterBatch) {
    // Each batch moves up only the objects after its earliest doomed one; a later batch
    // must find the moved ones where they now stand.
    TestWorld world;
    // Plain pointers in creation order, so the index is the number in the name. A pointer dangles
    // once its object is gone, which is why no index appears in two batches.
    std::vector<Object*> made;
    for (int i = 0; i < 8; ++i) {
        made.push_back(&world.scene.CreateObject("o" + std::to_string(i)));
    }
    world.Start();
    auto names = [&] {
        std::string all;
        for (const auto& o : world.scene.Objects()) {
            all += o->Name() + " ";
        }
        return all;
    };
    // The first batch names 5 before 2, so the earliest place to close is not the first one asked
    // for: o3, o4, o6 and o7 move up from index 2. The second batch then dooms o6, which now
    // stands at index 4.
    const std::vector<std::vector<int>> batches = {{5, 2}, {6}, {0, 7}, {3}};
    const char* after[] = {"o0 o1 o3 o4 o6 o7 ", "o0 o1 o3 o4 o7 ", "o1 o3 o4 ", "o1 o4 "};
    for (std::size_t b = 0; b < batches.size(); ++b) {
        for (int i : batches[b]) {
            world.scene.Destroy(*made[i]);
        }
        world.Step();
        EXPECT_EQ(names(), after[b]) << "after batch " << b;
        world.scene.CreateObject("late");
        world.Step();
        // New objects go to the end of the list, so the last one is "late". Adding and removing it
        // must leave the others as they were before the next batch.
        world.scene.Destroy(*world.scene.Objects().back());
        world.Step();
        EXPECT_EQ(names(), after[b]);
    }
}

TEST(Destruction, OfOneComponentLeavesTheObject) {
    TestWorld world;
    Object& o = world.scene.CreateObject("o");
    Probe& a = AddProbe(o, "a");
    Probe& b = AddProbe(o, "b");
    world.Start();
    Ref<Probe> refA = &a;
    world.scene.Destroy(a);
    world.Step();
    EXPECT_FALSE(refA);
    // The search for a Probe now reaches b, so a alone was removed and the object kept the rest.
    EXPECT_EQ(o.GetComponent<Probe>(), &b);
}

TEST(Destruction, ChildDetachedFromADoomedParentSurvives) {
    TestWorld world;
    Object& hand = world.scene.CreateObject("hand");
    Object& ball = world.scene.CreateObject("ball", &hand.GetTransform());
    world.Start();
    Ref<Object> ballRef = &ball;
    world.scene.Destroy(hand);
    // The ball leaves after Destroy was called but before the frame ends. It survives because the
    // doomed children are settled at the end of the frame, not at the call.
    ball.GetTransform().SetParent(nullptr);
    world.Step();
    EXPECT_TRUE(ballRef);
    EXPECT_EQ(world.scene.Roots(), (std::vector<Object*>{&ball}));
}

TEST(Copy, RemapsReferencesInsideTheSubtreeAndKeepsThoseOutside) {
    TestWorld world;
    Object& outside = world.scene.CreateObject("outside");
    Object& customer = world.scene.CreateTemplate("customer");
    Object& hand = world.scene.CreateObject("hand", &customer.GetTransform());
    hand.GetTransform().SetLocalPosition({0, 1.2f, 0.3f});
    hand.SetTag("Hand");
    hand.SetLayer(3);
    Probe& body = AddProbe(customer, "body");
    Probe& handProbe = AddProbe(hand, "hand");
    body.target = &hand;
    body.targetTransform = &hand.GetTransform();
    body.partner = &handProbe;
    // One entry leads out of the subtree and one to its root, so a single list must come out with
    // one reference kept and one remapped.
    body.targets = {Ref<Object>(&outside), Ref<Object>(&customer)};
    body.speed = 3.5f;
    handProbe.target = &outside;
    handProbe.SetEnabled(false);
    world.Start();

    Object& copy = world.scene.Copy(customer, &outside.GetTransform());
    ASSERT_EQ(copy.GetTransform().ChildCount(), 1u);
    Object& copiedHand = copy.GetTransform().Child(0).GetObject();
    auto* copiedBody = copy.GetComponent<Probe>();
    auto* copiedHandProbe = copiedHand.GetComponent<Probe>();
    ASSERT_NE(copiedBody, nullptr);
    ASSERT_NE(copiedHandProbe, nullptr);

    EXPECT_EQ(copiedBody->target.Get(), &copiedHand);
    EXPECT_EQ(copiedBody->targetTransform.Get(), &copiedHand.GetTransform());
    EXPECT_EQ(copiedBody->partner.Get(), copiedHandProbe);
    EXPECT_EQ(copiedBody->targets[0].Get(), &outside);
    EXPECT_EQ(copiedBody->targets[1].Get(), &copy);
    EXPECT_EQ(copiedBody->speed, 3.5f);
    EXPECT_EQ(copiedHandProbe->target.Get(), &outside) << "a reference out of the subtree stays";
    EXPECT_FALSE(copiedHandProbe->Enabled());
    EXPECT_EQ(copiedHand.Tag(), "Hand");
    EXPECT_EQ(copiedHand.Layer(), 3);
    EXPECT_EQ(copiedHand.GetTransform().LocalPosition(), (Vec3{0, 1.2f, 0.3f}));
    EXPECT_EQ(copy.GetTransform().Parent(), &outside.GetTransform());
    EXPECT_TRUE(customer.IsTemplate()) << "the template stays a template";
    EXPECT_FALSE(copy.IsTemplate());
}

TEST(Copy, OfAPlacedObjectRunsItsHooksAtOnce) {
    ProbeLog log;
    TestWorld world;
    Object& original = world.scene.CreateObject("text");
    AddProbe(original, "text");
    world.Start();
    world.Step();
    // The copied probe writes under the same label as the original, so the original's lines have
    // to be cleared first.
    log.Take();
    world.scene.Copy(original);
    // No step lies between the copy and this check, so both hooks ran inside Copy.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"text:Create", "text:Enable"}));
}

// A copy placed inside its own original (a stack growing on itself) copies the original as
// it was, once.
TEST(Copy, PlacedInsideItsOwnOriginalCopiesTheOriginalAsItWas) {
    // Hangs the copy under the root, the middle and the end of the same chain of three. Each time
    // exactly three objects must be added; a copy that walked into its own new children would add
    // more.
    for (const char* place : {"stack", "middle", "top"}) {
        TestWorld world;
        Object& stack = world.scene.CreateObject("stack");
        Object& middle = world.scene.CreateObject("middle", &stack.GetTransform());
        Object& top = world.scene.CreateObject("top", &middle.GetTransform());
        AddProbe(top, "top");
        world.Start();
        Object& parent = std::string(place) == "stack"    ? stack
                         : std::string(place) == "middle" ? middle
                                                          : top;
        const std::size_t before = world.scene.ObjectCount();

        Object& copy = world.scene.Copy(stack, &parent.GetTransform());
        EXPECT_EQ(world.scene.ObjectCount(), before + 3) << place;
        EXPECT_EQ(copy.GetTransform().Parent(), &parent.GetTransform()) << place;
        ASSERT_EQ(copy.GetTransform().ChildCount(), 1u) << place;
        Object& copiedMiddle = copy.GetTransform().Child(0).GetObject();
        EXPECT_EQ(copiedMiddle.Name(), "middle") << place;
        ASSERT_EQ(copiedMiddle.GetTransform().ChildCount(), 1u) << place;
        // The probe sits on the lowest object, so finding it shows that the copy reached the full
        // depth.
        EXPECT_NE(copiedMiddle.GetTransform().Child(0).GetObject().GetComponent<Probe>(), nullptr)
            << place;
    }
}

}  // namespace
}  // namespace pinfall::test
