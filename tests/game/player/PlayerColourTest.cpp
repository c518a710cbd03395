#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/core/Material.h"
#include "platform/ui/MeshRenderer.h"
#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

// A colour in CIE L*a*b* (D65), where a distance of about 2 is the smallest a viewer sees
// and 25 or more reads as another colour at a glance.
struct Lab {
    double l = 0.0;
    double a = 0.0;
    double b = 0.0;
};

Lab ToLab(const Color& c) {
    const auto linear = [](double u) {
        return u <= 0.04045 ? u / 12.92 : std::pow((u + 0.055) / 1.055, 2.4);
    };
    const double r = linear(c.r);
    const double g = linear(c.g);
    const double b = linear(c.b);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

double DeltaE(const Color& p, const Color& q) {
    const Lab a = ToLab(p);
    const Lab b = ToLab(q);
    return std::sqrt((a.l - b.l) * (a.l - b.l) + (a.a - b.a) * (a.a - b.a) +
                     (a.b - b.b) * (a.b - b.b));
}

// Every material a figure's own drawing wears: its visual and its children's, down the tree.
void CollectWorn(const Transform& figure, std::vector<const Material*>& worn) {
    if (const auto* visual = figure.GetObject().GetComponent<MeshRenderer>();
        visual != nullptr && visual->GetMaterial() != nullptr) {
        worn.push_back(visual->GetMaterial());
    }
    for (const Transform* child : figure.Children()) {
        CollectWorn(*child, worn);
    }
}

// The shipped alley: the player's figure stands out from every customer, helper and member
// of staff (every other figure, placed or a template), whatever they wear.
TEST(PlayerColour, NoOtherFigureWearsAColourNearThePlayers) {
    GameTestScene world(ReadFixture("../../assets/scenes/alley.json"), true);
    ASSERT_TRUE(world.loaded) << world.Problems();
    const MeshRenderer* body = world.Named("Player").GetComponent<MeshRenderer>();
    ASSERT_TRUE(body != nullptr && body->GetMaterial() != nullptr);
    const Color player = body->GetMaterial()->color;

    std::size_t figures = 0;
    for (const auto& object : world.scene.Objects()) {
        if (object == nullptr || object->GetComponent<Animator>() == nullptr ||
            object->GetComponent<Player>() != nullptr) {
            continue;
        }
        ++figures;
        std::vector<const Material*> worn;
        CollectWorn(object->GetTransform(), worn);
        for (const Material* material : worn) {
            EXPECT_GE(DeltaE(player, material->color), 25.0)
                << object->Name() << " wears " << material->name;
        }
    }
    EXPECT_GE(figures, 6u) << "three customers, two helpers, the barista and the cashier";
}

}  // namespace
}  // namespace pinfall::test
