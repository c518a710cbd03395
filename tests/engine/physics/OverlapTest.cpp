// Overlap queries as lanes, sources and bowlers use them: layer masks, rotation, what is
// out of the world, the order of the results, and colliders that move.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsFixture.h"

namespace pinfall::test {
namespace {

std::vector<std::string> Names(std::span<Collider* const> found) {
    std::vector<std::string> names;
    for (const Collider* c : found) {
        names.push_back(c->GetObject().Name());
    }
    return names;
}

using Names_ = std::vector<std::string>;

// One collider of each kind around the origin, on the carriers' layer (3), the sources'
// layer (6) and the default layer, plus one disabled and one on an inactive object.
class OverlapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        world.AddBox("carrierBox", {0.0f, 0.0f, 0.0f}, {0.4f, 0.4f, 0.4f}, 3);
        Object& shelf = world.scene.CreateObject("shelfSphere");
        shelf.SetLayer(6);
        shelf.GetTransform().SetPosition({0.6f, 0.0f, 0.0f});
        shelf.AddComponent<SphereCollider>().SetRadius(0.2f);
        Object& figure = world.scene.CreateObject("defaultCapsule");
        figure.GetTransform().SetPosition({0.0f, 0.0f, 0.6f});
        auto& capsule = figure.AddComponent<CapsuleCollider>();
        capsule.SetRadius(0.2f);
        capsule.SetHeight(1.0f);
        Object& carrier = world.scene.CreateObject("carrierCylinder");
        carrier.SetLayer(3);
        carrier.GetTransform().SetPosition({-0.6f, 0.0f, 0.0f});
        disabled = &carrier.AddComponent<CylinderCollider>();
        disabled->SetRadius(0.2f);
        disabled->SetEnabled(false);
        inactive =
            &world.AddBox("inactiveBox", {0.0f, 0.0f, -0.6f}, {0.4f, 0.4f, 0.4f}, 6).GetObject();
        inactive->SetActive(false);
        world.Start();
    }

    PhysicsTestWorld world;
    CylinderCollider* disabled = nullptr;
    Object* inactive = nullptr;
};

TEST_F(OverlapTest, MaskSelectsLayersAndOnlyCollidersInTheWorldAreFound) {
    struct Case {
        std::uint32_t mask;
        Names_ expected;
    };
    const Case cases[] = {
        {LayerMaskOf(3), {"carrierBox"}},
        {64, {"shelfSphere"}},
        {8 | 64, {"carrierBox", "shelfSphere"}},
        {kAllLayers, {"carrierBox", "shelfSphere", "defaultCapsule"}},
        {LayerMaskOf(5), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Names(world.physics.OverlapBox({}, {1, 1, 1}, Quat::Identity(), c.mask)),
                  c.expected)
            << "box, mask " << c.mask;
        EXPECT_EQ(Names(world.physics.OverlapSphere({}, 1.0f, c.mask)), c.expected)
            << "sphere, mask " << c.mask;
    }

    disabled->SetEnabled(true);
    inactive->SetActive(true);
    EXPECT_EQ(Names(world.physics.OverlapBox({}, {1, 1, 1}, Quat::Identity(), 8 | 64)),
              (Names_{"carrierBox", "shelfSphere", "carrierCylinder", "inactiveBox"}));
    disabled->SetEnabled(false);
    inactive->SetActive(false);
    EXPECT_EQ(Names(world.physics.OverlapBox({}, {1, 1, 1}, Quat::Identity(), 8 | 64)),
              (Names_{"carrierBox", "shelfSphere"}));
}

TEST_F(OverlapTest, TouchingCountsAndNearMissesDoNot) {
    // The shelf sphere spans x 0.4 to 0.8.
    EXPECT_EQ(Names(world.physics.OverlapSphere({1.0f, 0, 0}, 0.21f, 64)), Names_{"shelfSphere"});
    EXPECT_EQ(Names(world.physics.OverlapSphere({1.0f, 0, 0}, 0.19f, 64)), Names_{});
    // A query box wholly inside a collider finds it.
    EXPECT_EQ(Names(world.physics.OverlapBox({}, {0.05f, 0.05f, 0.05f}, Quat::Identity(), 8)),
              Names_{"carrierBox"});
}

TEST(OverlapRotationTest, QueryAndColliderRotationsAreHonoured) {
    PhysicsTestWorld world;
    world.AddBox("ahead", {0.0f, 0.0f, 1.5f}, {0.2f, 0.2f, 0.2f});
    world.AddBox("aside", {1.5f, 0.0f, 0.0f}, {0.2f, 0.2f, 0.2f});
    // A long plank along x, turned to lie along z.
    BoxCollider& plank = world.AddBox("plank", {0.0f, 2.0f, 0.0f}, {4.0f, 0.1f, 0.1f});
    plank.GetTransform().SetRotation(Quat::FromEuler(0, 90, 0));
    world.Start();

    const Vec3 longAlongX{2.0f, 0.1f, 0.1f};
    EXPECT_EQ(Names(world.physics.OverlapBox({}, longAlongX, Quat::Identity())), Names_{"aside"});
    EXPECT_EQ(Names(world.physics.OverlapBox({}, longAlongX, Quat::FromEuler(0, 90, 0))),
              Names_{"ahead"});
    EXPECT_EQ(Names(world.physics.OverlapSphere({0.0f, 2.0f, 1.8f}, 0.1f)), Names_{"plank"});
    EXPECT_EQ(Names(world.physics.OverlapSphere({1.8f, 2.0f, 0.0f}, 0.1f)), Names_{});

    Bounds bounds = plank.WorldBounds();
    EXPECT_NEAR(bounds.extents.x, 0.05f, 1e-5f);
    EXPECT_NEAR(bounds.extents.z, 2.0f, 1e-5f);
    EXPECT_NEAR(bounds.center.y, 2.0f, 1e-5f);
}

TEST(OverlapRotationTest, TurnedShapesAreTestedByTheirOwnSurfaces) {
    PhysicsTestWorld world;
    // A crate turned 45 degrees: its axis-aligned bounds reach 0.71 from its centre, its
    // faces only 0.5 along the diagonals.
    BoxCollider& crate = world.AddBox("crate", {}, {1, 1, 1});
    crate.GetTransform().SetRotation(Quat::FromEuler(0, 45, 0));
    // A figure leaning over, its capsule set off along its own up axis.
    Object& figure = world.scene.CreateObject("figure");
    figure.GetTransform().SetPosition({5.0f, 0.0f, 0.0f});
    figure.GetTransform().SetRotation(Quat::FromEuler(0, 0, -90));
    auto& capsule = figure.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.2f);
    capsule.SetHeight(1.0f);
    capsule.SetCenter({0.0f, 1.0f, 0.0f});
    world.Start();

    const Quat straight = Quat::Identity();
    const Vec3 small{0.1f, 0.1f, 0.1f};
    // Inside the crate's bounds near their corner, yet clear of the crate.
    EXPECT_EQ(Names(world.physics.OverlapBox({0.55f, 0, 0.55f}, small, straight)), Names_{});
    EXPECT_EQ(Names(world.physics.OverlapSphere({0.55f, 0, 0.55f}, 0.1f)), Names_{});
    // Against its turned edge on the x axis.
    EXPECT_EQ(Names(world.physics.OverlapBox({0.8f, 0, 0}, small, straight)), Names_{"crate"});
    EXPECT_EQ(Names(world.physics.OverlapBox({0.82f, 0, 0}, small, straight)), Names_{});

    // The capsule's core runs along the turned up axis from its set-off centre; its far end
    // cap reaches 1.5 from the object along that axis.
    const Vec3 up = figure.GetTransform().Up();
    const Vec3 end = Vec3{5.0f, 0.0f, 0.0f} + up * 1.5f;
    EXPECT_EQ(Names(world.physics.OverlapSphere(end + up * 0.05f, 0.06f)), Names_{"figure"});
    EXPECT_EQ(Names(world.physics.OverlapSphere(end + up * 0.05f, 0.04f)), Names_{});
    EXPECT_EQ(
        Names(world.physics.OverlapBox(end + up * 0.15f, small, figure.GetTransform().Rotation())),
        Names_{});
    EXPECT_EQ(Names(world.physics.OverlapSphere({5.0f, 1.0f, 0.0f}, 0.1f)), Names_{});
}

TEST(OverlapCompoundTest, EachColliderOfATurnedBodyIsFoundWhereItStands) {
    PhysicsTestWorld world;
    Object& cart = world.scene.CreateObject("cart");
    cart.GetTransform().SetPosition({0.0f, 1.0f, 0.0f});
    cart.GetTransform().SetRotation(Quat::FromEuler(0, 90, 0));
    auto& front = cart.AddComponent<BoxCollider>();
    front.SetSize({0.4f, 0.4f, 0.4f});
    front.SetCenter({1.0f, 0.0f, 0.0f});
    auto& back = cart.AddComponent<SphereCollider>();
    back.SetRadius(0.2f);
    back.SetCenter({-1.0f, 0.0f, 0.0f});
    cart.AddComponent<Rigidbody>().SetKinematic(true);
    world.Start();
    world.Step();
    ASSERT_NE(front.AttachedRigidbody(), nullptr);

    // Turned a quarter: the colliders stand off along z, not where their centres say.
    EXPECT_EQ(Names(world.physics.OverlapSphere({1.0f, 1.0f, 0.0f}, 0.1f)), Names_{});
    EXPECT_EQ(Names(world.physics.OverlapSphere(front.WorldCenter(), 0.05f)), Names_{"cart"});
    std::span<Collider* const> found = world.physics.OverlapSphere(back.WorldCenter(), 0.05f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], &back);
    // One query over the whole cart lists both, in creation order.
    found = world.physics.OverlapBox({0.0f, 1.0f, 0.0f}, {0.3f, 0.3f, 1.5f}, Quat::Identity());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], &front);
    EXPECT_EQ(found[1], &back);
}

TEST(OverlapOrderTest, ResultsComeInCreationOrderOfTheColliders) {
    PhysicsTestWorld world;
    // Placed in a shuffled order along x, so that space and creation order differ.
    const int places[] = {7, 2, 9, 0, 5, 3, 8, 1, 6, 4};
    std::vector<std::string> created;
    for (int place : places) {
        std::string name = "c" + std::to_string(place);
        world.AddBox(name, {static_cast<float>(place) * 0.5f, 0, 0}, {0.2f, 0.2f, 0.2f});
        created.push_back(name);
    }
    world.Start();
    EXPECT_EQ(Names(world.physics.OverlapBox({2.25f, 0, 0}, {3, 1, 1}, Quat::Identity())), created);
    // A collider enabled later keeps its place by creation, not by when it entered.
    Collider& first = *world.scene.Objects().front()->GetComponent<Collider>();
    first.SetEnabled(false);
    first.SetEnabled(true);
    EXPECT_EQ(Names(world.physics.OverlapBox({2.25f, 0, 0}, {3, 1, 1}, Quat::Identity())), created);
}

TEST(OverlapMovingTest, CarrierFollowsItsObjectAndBodiesAreFoundWhereTheyLie) {
    PhysicsTestWorld world;
    BoxCollider& resetBox = world.AddBox("resetBox", {3.0f, 0.5f, 0.0f}, {1, 1, 1});
    resetBox.SetIsTrigger(true);
    Object& carrier = world.scene.CreateObject("player");
    carrier.SetLayer(3);
    auto& capsule = carrier.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.3f);
    capsule.SetHeight(1.8f);
    capsule.SetCenter({0.0f, 0.9f, 0.0f});
    world.AddFloor();
    Rigidbody& pin = world.AddPin(-0.5f, 0.0f);
    pin.GetObject().SetLayer(6);
    world.Start();

    // Walking toward the reset box, one step a frame; the lane asks in its frame hook.
    const Bounds box = resetBox.WorldBounds();
    for (int frame = 0; frame <= 30; ++frame) {
        carrier.GetTransform().SetPosition({0.1f * static_cast<float>(frame), 0.0f, 0.0f});
        std::span<Collider* const> found =
            world.physics.OverlapBox(box.center, box.extents, Quat::Identity(), 8);
        bool inside = 0.1f * static_cast<float>(frame) + 0.3f >= 2.5f;
        EXPECT_EQ(found.size(), inside ? 1u : 0u) << "frame " << frame;
        world.Step();
    }
    EXPECT_NEAR(capsule.WorldCenter().y, 0.9f, 1e-5f);

    // A body is found where the simulation put it, by its own collider.
    pin.GetTransform().SetPosition({-0.5f, 1.5f, 0.0f});
    world.Step(90);
    EXPECT_EQ(world.physics.OverlapSphere({-0.5f, 1.5f, 0}, 0.1f, 64).size(), 0u);
    ASSERT_LT(pin.GetTransform().Position().y, 0.2f);
    std::span<Collider* const> found =
        world.physics.OverlapSphere(pin.GetTransform().Position(), 0.01f, 64);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->AttachedRigidbody(), &pin);
}

TEST(OverlapMovingTest, QueriesInOneFrameSeeEveryMoveBetweenThem) {
    // Queries bring up to date only the colliders whose objects were told of a move; a move
    // of the carrier's parent, of the carrier itself or a new parent between two queries in
    // the same frame must still be seen.
    PhysicsTestWorld world;
    Object& figure = world.scene.CreateObject("figure");
    Object& hand = world.scene.CreateObject("hand");
    hand.GetTransform().SetParent(&figure.GetTransform(), false);
    hand.SetLayer(3);
    hand.AddComponent<SphereCollider>().SetRadius(0.2f);
    Object& shelf = world.scene.CreateObject("shelf");
    shelf.GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
    world.Start();
    world.Step(2);  // the hand has moved once: it is among the colliders that follow
    figure.GetTransform().SetPosition({0.5f, 0.0f, 0.0f});
    world.Step();

    auto handAt = [&](Vec3 where) {
        return world.physics.OverlapSphere(where, 0.05f, 8).size() == 1;
    };
    EXPECT_TRUE(handAt({0.5f, 0, 0}));
    EXPECT_TRUE(handAt({0.5f, 0, 0}));  // nothing moved: the same answer
    figure.GetTransform().SetPosition({3.0f, 0.0f, 0.0f});
    EXPECT_FALSE(handAt({0.5f, 0, 0}));
    EXPECT_TRUE(handAt({3.0f, 0, 0}));
    hand.GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    EXPECT_TRUE(handAt({3.0f, 1.0f, 0}));
    hand.GetTransform().SetParent(&shelf.GetTransform(), false);
    EXPECT_TRUE(handAt({10.0f, 1.0f, 0}));
}

TEST(OverlapMovingTest, EveryColliderOfAnObjectFollowsItThroughRemovalAndGrowth) {
    // Colliders that share an object share its transform's word of a move; one leaving the
    // world must not cut the others off from it, and a new size is honoured at once.
    PhysicsTestWorld world;
    Object& figure = world.scene.CreateObject("figure");
    figure.SetLayer(3);
    auto& left = figure.AddComponent<SphereCollider>();
    left.SetRadius(0.1f);
    left.SetCenter({-0.5f, 0.0f, 0.0f});
    auto& right = figure.AddComponent<SphereCollider>();
    right.SetRadius(0.1f);
    right.SetCenter({0.5f, 0.0f, 0.0f});
    world.Start();
    auto foundAt = [&](float x) {
        return world.physics.OverlapSphere({x, 0.0f, 0.0f}, 0.01f, 8).size();
    };

    figure.GetTransform().SetPosition({2.0f, 0.0f, 0.0f});
    EXPECT_EQ(foundAt(1.5f), 1u);
    EXPECT_EQ(foundAt(2.5f), 1u);
    for (SphereCollider* gone : {&right, &left}) {
        gone->SetEnabled(false);
        SphereCollider& kept = gone == &right ? left : right;
        figure.GetTransform().SetPosition({4.0f, 0.0f, 0.0f});
        EXPECT_EQ(foundAt(4.0f + kept.Center().x), 1u) << "the one left follows";
        EXPECT_EQ(foundAt(4.0f + gone->Center().x), 0u);
        gone->SetEnabled(true);
        figure.GetTransform().SetPosition({2.0f, 0.0f, 0.0f});
        EXPECT_EQ(foundAt(1.5f), 1u) << "back in the world, both follow again";
        EXPECT_EQ(foundAt(2.5f), 1u);
    }

    // Twice the size: the centres move out to 1 from the middle, the radii grow to 0.2.
    figure.GetTransform().SetLocalScale({2.0f, 2.0f, 2.0f});
    EXPECT_EQ(foundAt(1.5f), 0u);
    EXPECT_EQ(foundAt(0.85f), 1u);
    EXPECT_EQ(foundAt(3.15f), 1u);
    world.Step();
    EXPECT_EQ(foundAt(3.15f), 1u);
}

TEST(OverlapMovingTest, DeepTaggedColliderEndsABallRun) {
    PhysicsTestWorld world;
    world.AddFloor(10.0f);
    BoxCollider& deep = world.AddBox("pit", {0.0f, -0.5f, 6.0f}, {2.0f, 1.0f, 2.0f}, 6);
    deep.GetObject().SetTag("Deep");
    deep.SetIsTrigger(true);
    SphereCollider& ball = world.AddBallCollider({0.0f, kBallRadius, 0.0f});
    world.Start();
    world.Throw(ball, {0.0f, 0.0f, 6.0f});
    const StepOutcome reached = world.StepUntil(
        [&] {
            std::span<Collider* const> found =
                world.physics.OverlapSphere(ball.GetTransform().Position(), 0.2f, 64);
            return !found.empty() && found[0]->CompareTag("Deep");
        },
        120);
    EXPECT_TRUE(reached) << reached;
    // The trigger never stopped the ball: it rolls on into it (a ball thrown without spin
    // keeps 5/7 of its speed once it rolls).
    EXPECT_GT(ball.AttachedRigidbody()->Velocity().z, 0.6f * 6.0f);
}

}  // namespace
}  // namespace pinfall::test
