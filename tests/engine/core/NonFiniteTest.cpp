// NaN and infinity are caught where they first reach a transform: checked builds stop there
// naming the object, release builds keep the last good value and count the event.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/NonFinite.h"
#include "support/TestWorld.h"

namespace pinfall::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(NonFinite, TransformsRefuseNaNAndInfinityWhereTheyFirstAppear) {
    struct Case {
        const char* what;
        void (*set)(Transform&);
    };
    const Case cases[] = {
        {"position",
         [](Transform& t) {
             t.SetPosition({1, kNaN, 0});
         }},
        {"position",
         [](Transform& t) {
             t.SetLocalPosition({kInf, 0, 0});
         }},
        {"rotation",
         [](Transform& t) {
             t.SetRotation({kNaN, 0, 0, 1});
         }},
        {"scale",
         [](Transform& t) {
             t.SetLocalScale({1, -kInf, 1});
         }},
        // Finite values that overflow on the way through a parent of scale 1e-38.
        {"position",
         [](Transform& t) {
             t.SetPosition({3e38f, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        TestWorld world;
        Object& parent = world.scene.CreateObject("Tiny");
        parent.GetTransform().SetLocalScale({1e-38f, 1e-38f, 1e-38f});
        Object& ball = world.scene.CreateObject("Ball", &parent.GetTransform());
        Transform& t = ball.GetTransform();
        t.SetLocalPosition({1e-38f, 2e-38f, 3e-38f});
        if constexpr (NonFinite::kStops) {
            EXPECT_DEATH_IF_SUPPORTED(c.set(t), std::string("a NaN or infinite ") + c.what +
                                                    " was given to the object 'Ball'");
        } else {
            c.set(t);
            EXPECT_EQ(world.scene.NonFiniteCount(), 1u) << c.what;
            EXPECT_TRUE(NonFinite::IsFinite(t.LocalPosition())) << c.what;
            EXPECT_TRUE(NonFinite::IsFinite(t.LocalRotation())) << c.what;
            EXPECT_TRUE(NonFinite::IsFinite(t.LocalScale())) << c.what;
            EXPECT_FLOAT_EQ(t.LocalPosition().y, 2e-38f) << c.what;  // the last good value
        }
    }
}

}  // namespace
}  // namespace pinfall::test
