/*
 * Checks the transform tree: how local values combine into world poses, how setting a world pose
 * is turned back into local values, and what reparenting keeps or changes. The tests build small
 * parent chains in a TestWorld, change one link and read the poses below it. One test compares the
 * world poses, which are kept between reads, with a reference worked out from local values alone.
 * Sibling order, aiming and the active state passed down from ancestors are covered as well.
 */
#include <gtest/gtest.h>

#include "support/TestWorld.h"

namespace pinfall::test {
namespace {

// Compares each axis on its own, so a failure names the axis that is off.
void ExpectNear(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
// A quaternion and its negation describe the same rotation, so the sign of the dot product is
// dropped. For unit quaternions the absolute value is 1 exactly when the rotations match.
void ExpectSameRotation(Quat a, Quat b) {
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, 1e-5f);
}

TEST(Transform, WorldPoseComposesThroughEveryParent) {
    TestWorld world;
    Object& a = world.scene.CreateObject("a");
    Object& b = world.scene.CreateObject("b", &a.GetTransform());
    Object& c = world.scene.CreateObject("c", &b.GetTransform());
    a.GetTransform().SetLocalPosition({10, 0, 0});
    a.GetTransform().SetLocalRotation(Quat::FromEuler(0, 90, 0));
    a.GetTransform().SetLocalScale({2, 2, 2});
    b.GetTransform().SetLocalPosition({0, 0, 1});  // 2 units along a's +z = world +x
    // b adds no turn or scale of its own, so this offset is only doubled by a and stays along
    // world +y, which puts c at {12, 2, 0}.
    c.GetTransform().SetLocalPosition({0, 1, 0});

    ExpectNear(b.GetTransform().Position(), {12, 0, 0});
    ExpectNear(c.GetTransform().Position(), {12, 2, 0});
    ExpectNear(c.GetTransform().Forward(), {1, 0, 0});
    EXPECT_EQ(&c.GetTransform().Root(), &a.GetTransform());

    // The world position has to be undone through both parents: 10 units back along world x is 5
    // along a's z after its scale of 2, and b already stands at z 1, so c's local position comes
    // out near {0, 0, -6}.
    c.GetTransform().SetPosition({0, 0, 0});
    ExpectNear(c.GetTransform().Position(), {0, 0, 0});
    ExpectNear(c.GetTransform().InverseTransformPoint(c.GetTransform().TransformPoint({1, 2, 3})),
               {1, 2, 3});
}

// Whatever sets a position in play, the local position stays within the range a level and a
// dump hold (the off-screen price icon of a long game once reached y 10155 and its dump was
// refused); a world position set far out under a parent is held in the parent's frame.
TEST(Transform, APositionSetPastTheLevelsRangeIsHeldAtItsEdge) {
    TestWorld world;
    Object& parent = world.scene.CreateObject("parent");
    Object& child = world.scene.CreateObject("child", &parent.GetTransform());
    parent.GetTransform().SetLocalPosition({0, 0, 2});
    // The limit holds for each axis separately: y is cut to 10000 and z to -10000, while x stays
    // 0.
    parent.GetTransform().SetLocalPosition({0, 10155.4f, -2e6f});
    EXPECT_EQ(parent.GetTransform().LocalPosition(), (Vec3{0, 10000, -10000}));
    // The parent is neither turned nor scaled, so the local position is the world position minus
    // {0, 10000, -10000}, which lands on the edge in y and z.
    child.GetTransform().SetPosition({9999.0f, 0, 0});
    EXPECT_EQ(child.GetTransform().LocalPosition(), (Vec3{9999, -10000, 10000}));
    child.GetTransform().SetLocalPosition({-10000.0f, 10000.0f, 0});  // the edges themselves
    EXPECT_EQ(child.GetTransform().LocalPosition(), (Vec3{-10000, 10000, 0}));
}

// World poses are kept between reads: each change above a transform read before must show in
// its next read. The reference walks the local values up the tree.
TEST(Transform, AWorldPoseReadBeforeFollowsEveryChangeAbove) {
    struct Chain {
        Object* a;
        Object* b;
        Object* c;
        Object* other;
    };
    struct Case {
        const char* change;
        // A plain function pointer, so the case lambdas can capture nothing and must reach the
        // world and the chain through their arguments.
        void (*apply)(TestWorld&, Chain&);
    };
    const Case cases[] = {
        {"top moved",
         [](TestWorld&, Chain& t) {
             t.a->GetTransform().SetLocalPosition({4, 5, 6});
         }},
        {"top turned",
         [](TestWorld&, Chain& t) {
             t.a->GetTransform().SetLocalRotation(Quat::FromEuler(10, 20, 30));
         }},
        {"top scaled",
         [](TestWorld&, Chain& t) {
             t.a->GetTransform().SetLocalScale({3, 1, 2});
         }},
        {"middle moved in world",
         [](TestWorld&, Chain& t) {
             // Setting b's world position rewrites its local one, and c below has to follow even
             // though c's own values are untouched.
             t.b->GetTransform().SetPosition({-1, 0, 7});
         }},
        {"middle under another parent",
         [](TestWorld&, Chain& t) {
             // With false the local pose stays as it was, so b and everything under it jump to a
             // new place in the world.
             t.b->GetTransform().SetParent(&t.other->GetTransform(), false);
         }},
        {"middle's new parent moved after the move",
         [](TestWorld&, Chain& t) {
             // The read of c between the two changes matters: it stores a pose that is right under
             // the new parent, so the turn that follows has to reach c through the new link.
             t.b->GetTransform().SetParent(&t.other->GetTransform(), false);
             (void)t.c->GetTransform().Position();
             t.other->GetTransform().SetLocalRotation(Quat::FromEuler(0, 45, 0));
         }},
        {"copy of the top, then the copy moved",
         [](TestWorld& world, Chain& t) {
             Object& copy = world.scene.Copy(*t.a);
             t.c = &copy.GetTransform().Child(0).Child(0).GetObject();
             (void)t.c->GetTransform().Position();
             copy.GetTransform().SetLocalPosition({0, 9, 0});
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.change);
        // Each case gets its own world, because the changes would otherwise pile up from one case
        // to the next.
        TestWorld world;
        Chain t{&world.scene.CreateObject("a"), nullptr, nullptr,
                &world.scene.CreateObject("other")};
        t.b = &world.scene.CreateObject("b", &t.a->GetTransform());
        t.c = &world.scene.CreateObject("c", &t.b->GetTransform());
        t.a->GetTransform().SetLocalPosition({10, 0, 0});
        t.a->GetTransform().SetLocalRotation(Quat::FromEuler(0, 90, 0));
        t.b->GetTransform().SetLocalPosition({0, 0, 1});
        t.b->GetTransform().SetLocalScale({2, 2, 2});
        t.c->GetTransform().SetLocalPosition({0, 1, 0});
        t.c->GetTransform().SetLocalRotation(Quat::FromEuler(0, 0, 30));
        t.other->GetTransform().SetLocalPosition({0, -3, 0});
        const Transform& c = t.c->GetTransform();
        (void)c.Position();
        (void)t.b->GetTransform().Rotation();

        // The two reads just above leave world poses stored, so a change above c that failed to
        // outdate them would show in the comparison below.
        test.apply(world, t);

        Vec3 position = c.LocalPosition();
        Quat rotation = c.LocalRotation();
        Vec3 scale = c.LocalScale();
        // Starts from c's local values and climbs to the root, reading local values only, so the
        // result cannot depend on any stored world pose.
        for (const Transform* up = c.Parent(); up != nullptr; up = up->Parent()) {
            // Each parent scales first, then turns, then moves. For "top moved", {0, 1, 0} becomes
            // {0, 2, 1} under b; a turns that to {1, 2, 0} and its new position makes it {5, 7,
            // 6}.
            position =
                up->LocalRotation() * Scale(up->LocalScale(), position) + up->LocalPosition();
            // The parent's rotation goes on the left, so it is applied after the child's; swapped,
            // the turns would combine in the wrong order.
            rotation = up->LocalRotation() * rotation;
            // Scales multiply axis by axis and ignore the rotations between them. For "top
            // scaled", {2, 2, 2} times {3, 1, 2} gives {6, 2, 4}.
            scale = Scale(up->LocalScale(), scale);
        }
        ExpectNear(c.Position(), position);
        ExpectSameRotation(c.Rotation(), rotation);
        ExpectNear(c.LossyScale(), scale);
    }
}

TEST(Transform, SetParentKeepsOrKeepsNotTheWorldPose) {
    TestWorld world;
    Object& parent = world.scene.CreateObject("parent");
    parent.GetTransform().SetLocalPosition({3, 1, -2});
    parent.GetTransform().SetLocalRotation(Quat::FromEuler(30, 45, 10));
    parent.GetTransform().SetLocalScale({2, 2, 2});
    Object& item = world.scene.CreateObject("item");
    item.GetTransform().SetLocalPosition({1, 2, 3});
    item.GetTransform().SetLocalRotation(Quat::FromEuler(0, 120, 0));

    // Keeping the world pose means new local values: under a parent scaled by 2 the item needs a
    // local scale of 0.5 for its world scale to stay 1.
    item.GetTransform().SetParent(&parent.GetTransform(), true);
    ExpectNear(item.GetTransform().Position(), {1, 2, 3});
    ExpectSameRotation(item.GetTransform().Rotation(), Quat::FromEuler(0, 120, 0));
    ExpectNear(item.GetTransform().LossyScale(), {1, 1, 1});

    item.GetTransform().SetParent(nullptr, true);
    ExpectNear(item.GetTransform().Position(), {1, 2, 3});
    ExpectNear(item.GetTransform().LocalScale(), {1, 1, 1});

    // Without keeping the pose, the same local numbers are now read in the parent's frame. The
    // item is then a child of parent, so the last line asks for a cycle, which must be refused.
    item.GetTransform().SetParent(&parent.GetTransform(), false);
    ExpectNear(item.GetTransform().LocalPosition(), {1, 2, 3});
    EXPECT_THROW(parent.GetTransform().SetParent(&item.GetTransform()), std::invalid_argument);
}

TEST(Transform, SiblingOrderAndChildrenByIndex) {
    TestWorld world;
    Object& shelf = world.scene.CreateObject("shelf");
    Object& a = world.scene.CreateObject("a", &shelf.GetTransform());
    Object& b = world.scene.CreateObject("b", &shelf.GetTransform());
    // b moves to index 0 and a, created before it, shifts to 1.
    b.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(&shelf.GetTransform().Child(0), &b.GetTransform());
    EXPECT_EQ(a.GetTransform().SiblingIndex(), 1u);
}

TEST(Transform, LookAtPointsForwardAtTheTarget) {
    TestWorld world;
    Object& arrow = world.scene.CreateObject("arrow");
    arrow.GetTransform().SetPosition({1, 0, 1});
    arrow.GetTransform().LookAt({1, 0, 5});
    ExpectNear(arrow.GetTransform().Forward(), {0, 0, 1});
    // The target lies straight along -x. That yaw is reported as 270 rather than -90, so code
    // comparing angles has to allow for the wrap.
    arrow.GetTransform().LookAt({-3, 0, 1});
    ExpectNear(arrow.GetTransform().Forward(), {-1, 0, 0});
    ExpectNear(arrow.GetTransform().Up(), {0, 1, 0});
    EXPECT_NEAR(arrow.GetTransform().EulerAngles().y, 270.0f, 1e-3f);
}

TEST(Transform, ActiveInHierarchyFollowsEveryAncestor) {
    TestWorld world;
    Object& area = world.scene.CreateObject("area");
    Object& lane = world.scene.CreateObject("lane", &area.GetTransform());
    world.Start();
    // Only area's own flag changes. lane keeps its flag and is inactive merely through its parent,
    // so taking it out from under area makes it active again.
    area.SetActive(false);
    EXPECT_TRUE(lane.ActiveSelf());
    EXPECT_FALSE(lane.ActiveInHierarchy());
    lane.GetTransform().SetParent(nullptr);
    EXPECT_TRUE(lane.ActiveInHierarchy());
}

}  // namespace
}  // namespace pinfall::test
