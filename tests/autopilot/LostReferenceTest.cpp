// The shipped alley at play while something a component reaches through a reference is
// destroyed under it: the steps that reach it are skipped and the game plays on, where they
// used to dereference a destroyed object. (The autopilot stays out: it is no component, and
// what it reaches through a lost reference stops the run with the fault report: it plays
// only where it reaches none.)
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>

#include "app/autopilot/Autopilot.h"
#include "autopilot/AlleyWorld.h"
#include "engine/core/HookPlace.h"
#include "platform/core/Object.h"
#include "support/CaseName.h"
#include "support/MissingTargetScope.h"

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

class LostReference : public testing::TestWithParam<LostCase> {};

TEST_P(LostReference, TheStepsThatReachItAreSkippedAndTheGamePlaysOn) {
    const LostCase& c = GetParam();
    AlleyWorld world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.SetCash(2000.0f);  // lanes and the cafe bought early, so every lane part is in use
    world.Start();
    Autopilot pilot(world.scene);
    if (c.autopilot) {
        world.loop.SetPointerSource(&pilot);
    }
    world.RunSeconds(c.atSeconds);

    Component* owner = nullptr;
    for (const auto& object : world.scene.Objects()) {
        if (object == nullptr || object->IsTemplate() != c.onTemplate) {
            continue;
        }
        for (const auto& candidate : object->Components()) {
            if (candidate->Type().name == c.component) {
                owner = candidate.get();
                break;
            }
        }
        if (owner != nullptr) {
            break;
        }
    }
    ASSERT_NE(owner, nullptr) << "no " << c.component;
    Object* target = TargetOf(*owner, c.field);
    ASSERT_NE(target, nullptr) << c.component << "." << c.field << " names nothing";
    world.scene.Destroy(*target);

    MissingTargetScope mode(MissingTargetMode::Skip);
    const std::uint64_t skippedBefore = HookPlace::SkippedCount();
    const double from = world.Now();
    world.RunSeconds(90.0);
    const std::string said = mode.Said();

    EXPECT_NEAR(world.Now(), from + 90.0, 0.1);
    EXPECT_GT(HookPlace::SkippedCount(), skippedBefore)
        << "nothing reached the lost target: the case shows nothing";
    EXPECT_NE(said.find("pinfall: skipped the rest of the "), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Alley, LostReference,
                         testing::Values(LostCase{"Track", "_order", false, 20.0},
                                         LostCase{"Track", "_pointBall", false, 20.0},
                                         LostCase{"Track", "_pointResetPins", false, 20.0, true},
                                         LostCase{"BallContainer", "_itemTemplate", false, 5.0,
                                                  true},
                                         LostCase{"Customer", "_skins", true, 1.0}),
                         CaseName());

}  // namespace
}  // namespace pinfall::test
