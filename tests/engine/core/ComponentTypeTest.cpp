/*
 * Tests the type description that a component class builds once, and the checks that are driven by
 * it. Holder declares field rules, operations, a needed sibling and the singleton rule; LoudHolder
 * derives from it, and Marker is the sibling. The tests read the description directly, run its
 * load check on live components, schedule operations in a stepped world, and check whole scenes
 * through separate catalogs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Catalog.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "support/TestWorld.h"

namespace pinfall::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A marker component a holder can require beside itself.
class Marker : public Component {
    PINFALL_COMPONENT(Marker)
};
const ComponentType& Marker::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<Marker>("Marker").Build();
    return type;
}

// Declares one field of each rule, two named operations and a required sibling.
class Holder : public Component {
    PINFALL_COMPONENT(Holder)
  public:
    // Counts the runs of Ring, so a test can tell one run from none or several.
    int rings = 0;
    void Ring() { ++rings; }
    void Quiet() {}
    // Has no entry in the type's table, so looking it up gives null and scheduling it throws.
    void NotAnOperation() {}

    Ref<Object> _target;
    std::vector<Ref<Transform>> _points;
    float _delay = 1.0f;
};
const ComponentType& Holder::StaticType() {
    // The order of the field lines is the order in fields, which the tests index: _target is 0,
    // _points is 1 and _delay is 2. The load check reports problems in that order too, with the
    // missing sibling last.
    static const ComponentType type = ComponentTypeBuilder<Holder>("Holder")
                                          .PINFALL_FIELD(_target, Required("what it watches"))
                                          .PINFALL_FIELD(_points, Required())
                                          .PINFALL_FIELD(_delay, InRange(0.0, 5.0))
                                          .PINFALL_OPERATION(Ring)
                                          .PINFALL_OPERATION(Quiet)
                                          .Needs<Marker>()
                                          .Singleton()
                                          .Build();
    return type;
}

// A subclass inherits the table and the checks, but not the singleton rule.
class LoudHolder : public Holder {
    PINFALL_COMPONENT(LoudHolder)
};
const ComponentType& LoudHolder::StaticType() {
    // Evaluating the base argument builds Holder's description first if nothing has asked for it
    // yet, so it does not matter which of the two a test uses first.
    static const ComponentType type =
        ComponentTypeBuilder<LoudHolder>("LoudHolder", &Holder::StaticType()).Build();
    return type;
}

// Asks the component for its own type, so a LoudHolder passed as a plain Component is still
// checked and named as a LoudHolder. An empty result means that nothing was missing.
std::vector<std::string> Checked(const Component& c) {
    std::vector<std::string> problems;
    c.Type().CheckLoaded(c, problems);
    return problems;
}

TEST(ComponentTypeTest, OneLineFieldsUseTheMemberNameAndCarryTheirRules) {
    const ComponentType& type = Holder::StaticType();
    ASSERT_EQ(type.fields.size(), 3u);
    EXPECT_EQ(type.fields[0].name, "_target");
    EXPECT_TRUE(type.fields[0].required);
    EXPECT_EQ(type.fields[0].requiredWhat, "what it watches");
    EXPECT_TRUE(type.fields[1].list);
    // A range does not make a field required; the two rules are separate.
    EXPECT_FALSE(type.fields[2].required);
    EXPECT_EQ(type.fields[2].limits.max, 5.0);
    EXPECT_EQ(type.FindOperation(&Holder::Ring), type.FindOperation("Ring"));
    EXPECT_EQ(type.FindOperation(&Holder::NotAnOperation), nullptr);
    EXPECT_EQ(LoudHolder::StaticType().fields.size(), 3u);
    EXPECT_TRUE(Holder::StaticType().singleton);
    EXPECT_FALSE(LoudHolder::StaticType().singleton);
}

TEST(ComponentTypeTest, TheLoaderCheckNamesEveryMissingReferenceAndSibling) {
    Scene scene;
    Object& object = scene.CreateObject("Bell");
    Holder& holder = object.AddComponent<Holder>();
    EXPECT_THAT(Checked(holder),
                ElementsAre("Holder on 'Bell': _target (what it watches) is not set",
                            "Holder on 'Bell': _points needs at least one entry",
                            "Holder on 'Bell': the object needs a Marker"));

    holder._target = &scene.CreateObject("Watched");
    // One set entry and one null: the list is no longer empty, so that rule passes and only the
    // unset entry is reported.
    holder._points = {&object.GetTransform(), nullptr};
    object.AddComponent<Marker>();
    EXPECT_THAT(Checked(holder), ElementsAre("Holder on 'Bell': _points holds an unset entry"));
    holder._points.pop_back();
    EXPECT_THAT(Checked(holder), IsEmpty());

    Object& loud = scene.CreateObject("Loud");
    // Looks for one line among several, because the inherited _target and _points are unset here
    // as well.
    EXPECT_THAT(Checked(loud.AddComponent<LoudHolder>()),
                testing::Contains(HasSubstr("LoudHolder on 'Loud': the object needs a Marker")));
}

TEST(ComponentTypeTest, OperationsAreScheduledAndCancelledThroughTheirMember) {
    TestWorld world;
    Holder& holder = world.scene.CreateObject("Bell").AddComponent<Holder>();
    world.Start();
    holder.Invoke(&Holder::Ring, 0.05f);
    holder.InvokeRepeating(&Holder::Quiet, 0.0f, 1.0f);
    EXPECT_TRUE(holder.IsInvoking(&Holder::Ring));
    // The member and the name reach the same pending call.
    EXPECT_TRUE(holder.IsInvoking("Ring"));
    // Six steps carry the world past 0.05 seconds. A count of one shows that a plain Invoke runs
    // once and is then no longer pending.
    world.Step(6);
    EXPECT_EQ(holder.rings, 1);
    EXPECT_FALSE(holder.IsInvoking(&Holder::Ring));
    holder.CancelInvoke(&Holder::Quiet);
    EXPECT_FALSE(holder.IsInvoking("Quiet"));
    // Both bad calls are refused when they are made, not when the delay has passed: an operation
    // missing from the table, and a repeat interval of zero.
    EXPECT_THROW(holder.Invoke(&Holder::NotAnOperation, 1.0f), std::invalid_argument);
    EXPECT_THROW(holder.InvokeRepeating(&Holder::Ring, 0.0f, 0.0f), std::invalid_argument);
}

TEST(ComponentTypeTest, EachCatalogKeepsItsOwnClassesAndChecksSingletons) {
    Catalog first;
    first.Register(Holder::StaticType());
    first.Register(Holder::StaticType());  // harmless
    first.Register(LoudHolder::StaticType());
    Catalog second;
    EXPECT_EQ(first.Find("Holder"), &Holder::StaticType());
    EXPECT_EQ(second.Find("Holder"), nullptr);

    Scene scene;
    std::vector<std::string> problems;
    first.CheckScene(scene, problems);
    EXPECT_THAT(problems, ElementsAre("the scene needs exactly one active Holder, found 0"));

    // A subclass counts as one of its singleton base; inactive and disabled ones do not.
    scene.CreateObject("a").AddComponent<LoudHolder>();
    // The count comes to one: a gives 1, while b is disabled and c sits on an inactive object, so
    // each gives 0.
    scene.CreateObject("b").AddComponent<Holder>().SetEnabled(false);
    Object& off = scene.CreateObject("c");
    off.AddComponent<Holder>();
    off.SetActive(false);
    problems.clear();
    first.CheckScene(scene, problems);
    EXPECT_THAT(problems, IsEmpty());
    problems.clear();
    // Nothing is registered in this catalog, so it knows of no singleton and has nothing to ask of
    // the same scene.
    second.CheckScene(scene, problems);
    EXPECT_THAT(problems, IsEmpty());

    // Supplies a second description under the name Holder. A catalog takes the same description
    // twice, as above, but throws when a different one claims a name already in use.
    struct Impostor {
        static const ComponentType& Type() {
            static const ComponentType type = ComponentTypeBuilder<Marker>("Holder").Build();
            return type;
        }
    };
    EXPECT_THROW(first.Register(Impostor::Type()), std::logic_error);
}

}  // namespace
}  // namespace pinfall::test
