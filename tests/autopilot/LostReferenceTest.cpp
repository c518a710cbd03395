// The shipped alley at play while something a component reaches through a reference is
// destroyed under it: the steps that reach it are skipped and the game plays on, where they
// used to dereference a destroyed object. (The autopilot stays out: it is no component, and
// what it reaches through a lost reference stops the run with the fault report: it plays
// only where it reaches none.)
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <variant>

#include "app/autopilot/Autopilot.h"
#include "autopilot/AlleyWorld.h"
#include "engine/core/HookPlace.h"
#include "platform/core/Object.h"
#include "support/CaseName.h"
#include "support/MissingTargetScope.h"
#include "support/Seeds.h"

namespace pinfall::test {
namespace {

struct LostCase {
    const char* component;   // the first of its class (a template, when `onTemplate`)
    const char* field;       // whose target is destroyed
    bool onTemplate;         // the copies made from then on lack the target
    double atSeconds;        // of play before the target goes
    bool autopilot = false;  // plays the player, to bring balls and reset pins

    friend void PrintTo(const LostCase& c, std::ostream* out) {
        *out << c.component << " " << c.field;
    }
};

// The object that `field` of `component` names.
Object* TargetOf(const Component& component, const std::string& field) {
    const FieldInfo* info = component.Type().FindField(field);
    if (info == nullptr) {
        return nullptr;
    }
    const FieldScalar value = info->get(component).at(0);
    if (const auto* object = std::get_if<Object*>(&value)) {
        return *object;
    }
    if (const auto* transform = std::get_if<Transform*>(&value); transform && *transform) {
        return &(*transform)->GetObject();
    }
    if (const auto* target = std::get_if<Component*>(&value); target && *target) {
        return &(*target)->GetObject();
    }
    return nullptr;
}

class LostReference : public testing::TestWithParam<std::tuple<LostCase, Seed>> {};

TEST_P(LostReference, TheStepsThatReachItAreSkippedAndTheGamePlaysOn) {
    const LostCase& c = std::get<0>(GetParam());
    AlleyWorld world(std::get<1>(GetParam()).value);
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.SetCash(2000.0f);  // lanes and the cafe bought early, so every lane part is in use
    world.Start();
    Autopilot pilot(world.scene);
    if (c.autopilot) {
        world.loop.SetPointerSource(&pilot);
    }
    world.RunSeconds(c.atSeconds);

    // Every one of the class (every lane, every customer template), so that the seed's
    // choice of lane or template meets one.
    int lost = 0;
    for (const auto& object : world.scene.Objects()) {
        if (object == nullptr || object->IsTemplate() != c.onTemplate) {
            continue;
        }
        for (const auto& owner : object->Components()) {
            if (owner->Type().name == c.component) {
                Object* target = TargetOf(*owner, c.field);
                ASSERT_NE(target, nullptr) << c.component << "." << c.field << " names nothing";
                world.scene.Destroy(*target);
                ++lost;
            }
        }
    }
    ASSERT_GT(lost, 0) << "no " << c.component;

    MissingTargetScope mode(MissingTargetMode::Skip);
    const std::uint64_t skippedBefore = HookPlace::SkippedCount();
    const double from = world.Now();
    world.RunSeconds(60.0);
    const std::string said = mode.Said();

    EXPECT_NEAR(world.Now(), from + 60.0, 0.1);
    EXPECT_GT(HookPlace::SkippedCount(), skippedBefore)
        << "nothing reached the lost target: the case shows nothing";
    EXPECT_NE(said.find("pinfall: skipped the rest of the "), std::string::npos) << said;
}

constexpr LostCase kLostCases[] = {
    {"Track", "_order", false, 20.0},
    {"Track", "_pointBall", false, 20.0},
    {"Track", "_pointResetPins", false, 20.0, true},
    {"BallContainer", "_itemTemplate", false, 5.0, true},
    {"Customer", "_skins", true, 1.0},
};

INSTANTIATE_TEST_SUITE_P(Alley, LostReference,
                         testing::Combine(testing::ValuesIn(kLostCases),
                                          testing::ValuesIn(kWholeGameSeeds)),
                         CaseName());

}  // namespace
}  // namespace pinfall::test
