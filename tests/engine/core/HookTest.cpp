/*
 * Checks in which order a scene calls the hooks of its components, and which components the
 * lookups find, by comparing text logs with the exact sequence expected. Objects are built in a
 * TestWorld first, then Start brings the scene to life and Step advances it by frames. A Probe
 * writes its hooks to a log that ProbeLog::Take empties, so each check sees new entries only.
 * Small classes defined here cover the rest: one switches another object from inside its frame
 * hook, and others have only some of the per-frame hooks and write to a separate log.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "support/TestWorld.h"

namespace pinfall::test {
namespace {

using Log = std::vector<std::string>;

TEST(Hooks, LoadedSceneRunsCreationThenFirstFrameThenFrames) {
    // Declared before the world and so destroyed after it, which keeps Probe::log pointing at a
    // live vector while the components go away.
    ProbeLog log;
    TestWorld world;
    Object& a = world.scene.CreateObject("a");
    AddProbe(a, "a");
    Object& b = world.scene.CreateObject("b");
    AddProbe(b, "b");
    EXPECT_TRUE(log.Take().empty()) << "no hooks while the scene is being built";

    world.Start();
    // Creation and enable run as a pair for each object: a is already enabled when b is created.
    EXPECT_EQ(log.Take(), (Log{"a:Create", "a:Enable", "b:Create", "b:Enable"}));
    world.Step();
    // Each phase covers the whole scene before the next one begins, so b's first-frame hook comes
    // ahead of a's frame hook.
    EXPECT_EQ(log.Take(), (Log{"a:FirstFrame", "b:FirstFrame", "a:Frame", "b:Frame", "a:LateFrame",
                               "b:LateFrame"}));
    world.Step();
    EXPECT_EQ(log.Take(), (Log{"a:Frame", "b:Frame", "a:LateFrame", "b:LateFrame"}));
}

TEST(Hooks, InactiveObjectWaitsForItsFirstActivation) {
    ProbeLog log;
    TestWorld world;
    Object& area = world.scene.CreateObject("area");
    area.SetActive(false);
    Object& lane = world.scene.CreateObject("lane", &area.GetTransform());
    AddProbe(lane, "lane");
    world.Start();
    world.Step(3);
    // The lane's own flag is still on. Its inactive parent is enough to hold back even the
    // creation hook.
    EXPECT_TRUE(log.Take().empty());
    EXPECT_FALSE(lane.ActiveInHierarchy());

    area.SetActive(true);
    EXPECT_EQ(log.Take(), (Log{"lane:Create", "lane:Enable"}));
    world.Step();
    EXPECT_EQ(log.Take(), (Log{"lane:FirstFrame", "lane:Frame", "lane:LateFrame"}));

    area.SetActive(false);
    EXPECT_EQ(log.Take(), (Log{"lane:Disable"}));
    world.Step();
    EXPECT_TRUE(log.Take().empty());
    area.SetActive(true);
    world.Step();
    EXPECT_EQ(log.Take(), (Log{"lane:Enable", "lane:Frame", "lane:LateFrame"}))
        << "creation and first-frame hooks run once only";
}

// A component that switches another object on or off from its frame hook.
class Switcher : public Component {
    PINFALL_COMPONENT(Switcher)
  public:
    // Not owned. A test sets it between steps and the frame hook clears it, so each setting causes
    // one switch; while it is null the hook does nothing.
    Object* other = nullptr;
    bool activate = true;

  protected:
    void OnFrame() override {
        if (other != nullptr) {
            other->SetActive(activate);
            other = nullptr;
        }
    }
};
// The type is built on the first call, and later calls return the same object.
const ComponentType& Switcher::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<Switcher>("Switcher").Build();
    return type;
}

TEST(Hooks, ActivationDuringAFrameStartsOnTheNextFrame) {
    ProbeLog log;
    TestWorld world;
    Object& trigger = world.scene.CreateObject("trigger");
    Switcher& switcher = trigger.AddComponent<Switcher>();
    Object& later = world.scene.CreateObject("later");
    later.SetActive(false);
    AddProbe(later, "later");
    world.Start();
    // The switcher has no target yet, so this step only gets the trigger's own first frame out of
    // the way.
    world.Step();
    switcher.other = &later;
    world.Step();
    EXPECT_EQ(log.Take(), (Log{"later:Create", "later:Enable"}))
        << "activated mid-frame: no frame hooks until its first frame";
    world.Step();
    EXPECT_EQ(log.Take(), (Log{"later:FirstFrame", "later:Frame", "later:LateFrame"}));
}

TEST(Hooks, DeactivatedMidFrameMissesTheRestOfThatFrame) {
    ProbeLog log;
    TestWorld world;
    // Created before the victim so that its frame hook runs first. The other way round, the victim
    // would log its Frame before it was switched off.
    Object& trigger = world.scene.CreateObject("trigger");
    Switcher& switcher = trigger.AddComponent<Switcher>();
    switcher.activate = false;
    Object& victim = world.scene.CreateObject("victim");
    AddProbe(victim, "victim");
    world.Start();
    world.Step();
    // Drops the victim's creation, enable and first full frame, so the check below sees only the
    // frame of the switch.
    log.Take();
    switcher.other = &victim;
    world.Step();
    EXPECT_EQ(log.Take(), (Log{"victim:Disable"}));
}

TEST(Hooks, DisabledComponentGetsCreationButNoOtherHooks) {
    ProbeLog log;
    TestWorld world;
    Object& o = world.scene.CreateObject("o");
    Probe& p = AddProbe(o, "p");
    p.SetEnabled(false);
    world.Start();
    world.Step();
    // A disabled component on an active object still gets its creation hook, whereas an inactive
    // object holds that back too.
    EXPECT_EQ(log.Take(), (Log{"p:Create"}));
    EXPECT_EQ(world.scene.FindFirst<Probe>(), nullptr) << "searches skip disabled components";

    p.SetEnabled(true);
    world.Step();
    EXPECT_EQ(log.Take(), (Log{"p:Enable", "p:FirstFrame", "p:Frame", "p:LateFrame"}));
    EXPECT_EQ(world.scene.FindFirst<Probe>(), &p);
}

TEST(Hooks, ComponentAddedAtRunTimeJoinsAfterTheOthersInCreationOrder) {
    ProbeLog log;
    TestWorld world;
    Object& o = world.scene.CreateObject("o");
    AddProbe(o, "first");
    world.Start();
    world.Step();
    log.Take();
    AddProbe(o, "second");
    // The object is already running, so both hooks run inside AddComponent, before any further
    // step.
    EXPECT_EQ(log.Take(), (Log{"second:Create", "second:Enable"}));
    world.Step();
    // The newcomer's first-frame hook runs even before the older component's frame hook, because
    // the first-frame phase comes first for the whole scene. Within the later phases, creation
    // order decides.
    EXPECT_EQ(log.Take(), (Log{"second:FirstFrame", "first:Frame", "second:Frame",
                               "first:LateFrame", "second:LateFrame"}));
}

TEST(Hooks, LookupsOnObjectChildrenParentsAndScene) {
    TestWorld world;
    Object& root = world.scene.CreateObject("root");
    Object& child = world.scene.CreateObject("child", &root.GetTransform());
    Object& grandchild = world.scene.CreateObject("grandchild", &child.GetTransform());
    Probe& onRoot = AddProbe(root, "root");
    Probe& onGrandchild = AddProbe(grandchild, "grandchild");
    grandchild.SetTag("Finish");
    world.Start();

    // The upward search starts at the object itself, so the grandchild finds its own probe and not
    // the one on the root.
    EXPECT_EQ(grandchild.GetComponentInParent<Probe>(), &onGrandchild);
    EXPECT_EQ(child.GetComponentInParent<Probe>(), &onRoot);
    EXPECT_EQ(child.GetComponentInChildren<Probe>(), &onGrandchild);
    EXPECT_EQ(world.scene.FindAll<Probe>(), (std::vector<Probe*>{&onRoot, &onGrandchild}));
    EXPECT_EQ(world.scene.FindWithTag("Finish"), &grandchild);

    // This hides the grandchild too, though its own flag is untouched. The scene searches and the
    // plain child search now skip it; passing true to the child search brings it back.
    child.SetActive(false);
    EXPECT_EQ(world.scene.FindAll<Probe>(), (std::vector<Probe*>{&onRoot}));
    EXPECT_EQ(world.scene.FindWithTag("Finish"), nullptr);
    EXPECT_EQ(child.GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(child.GetComponentInChildren<Probe>(true), &onGrandchild);
}

TEST(Hooks, TemplatesNeverRunHooksButTheirCopiesDo) {
    ProbeLog log;
    TestWorld world;
    Object& ball = world.scene.CreateTemplate("ball");
    AddProbe(ball, "ball");
    world.Start();
    world.Step();
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(world.scene.FindFirst<Probe>(), nullptr);

    Object& copy = world.scene.Copy(ball);
    EXPECT_FALSE(copy.IsTemplate());
    EXPECT_TRUE(copy.ActiveInHierarchy());
    // AddProbe has already put nextLabel back to "probe", so the "ball" prefix shows that the copy
    // has its field values before its creation hook runs.
    EXPECT_EQ(log.Take(), (Log{"ball:Create", "ball:Enable"}));
}

// Classes with only some of the per-frame hooks, by their own body or a base's.
std::vector<std::string>* kindLog = nullptr;
// kindLog must be set before a hook of these classes runs, as it is used without a null check.
// Entries start with the object's name, as in "a:Frame", because these classes carry no label.
void WriteKind(const Component& c, const char* hook) {
    kindLog->push_back(c.GetObject().Name() + ":" + hook);
}
class FrameOnly : public Component {
    PINFALL_COMPONENT(FrameOnly)
  protected:
    void OnFrame() override { WriteKind(*this, "Frame"); }
};
class LateOnly : public Component {
    PINFALL_COMPONENT(LateOnly)
  protected:
    void OnLateFrame() override { WriteKind(*this, "LateFrame"); }
};
class NoFrameHooks : public Component {
    PINFALL_COMPONENT(NoFrameHooks)
};
// Its own table; the frame hook is its base's.
class FrameOnlyHeir : public FrameOnly {
    PINFALL_COMPONENT(FrameOnlyHeir)
};
const ComponentType& FrameOnly::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<FrameOnly>("FrameOnly").Build();
    return type;
}
const ComponentType& LateOnly::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<LateOnly>("LateOnly").Build();
    return type;
}
const ComponentType& NoFrameHooks::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<NoFrameHooks>("NoFrameHooks").Build();
    return type;
}
const ComponentType& FrameOnlyHeir::StaticType() {
    // Calling the base's StaticType here means the base type is built before this one, whichever
    // class is used first.
    static const ComponentType type =
        ComponentTypeBuilder<FrameOnlyHeir>("FrameOnlyHeir", &FrameOnly::StaticType()).Build();
    return type;
}

TEST(Hooks, EachClassGetsTheFrameHooksItHasInCreationOrder) {
    Log log;
    kindLog = &log;
    TestWorld world;
    world.scene.CreateObject("a").AddComponent<FrameOnly>();
    world.scene.CreateObject("b").AddComponent<LateOnly>();
    world.scene.CreateObject("c").AddComponent<NoFrameHooks>();
    FrameOnlyHeir& heir = world.scene.CreateObject("d").AddComponent<FrameOnlyHeir>();
    FrameOnly& joiner = world.scene.CreateObject("e").AddComponent<FrameOnly>();
    joiner.SetEnabled(false);
    world.Start();
    world.Step();
    // d comes before b, though b was created earlier, because frame hooks precede late ones. c has
    // neither hook, and e was disabled before the start.
    EXPECT_EQ(log, (Log{"a:Frame", "d:Frame", "b:LateFrame"}));

    // Out of the hooks and back: each comes back in its creation place.
    heir.SetEnabled(false);
    // Enabled here for the first time, yet it must run at the place its creation gave it.
    joiner.SetEnabled(true);
    log.clear();
    world.Step();
    EXPECT_EQ(log, (Log{"a:Frame", "e:Frame", "b:LateFrame"}));
    heir.SetEnabled(true);
    log.clear();
    world.Step();
    // The heir is back between a and e, although e was enabled before it returned.
    EXPECT_EQ(log, (Log{"a:Frame", "d:Frame", "e:Frame", "b:LateFrame"}));
    // The log is local to this test, so the shared pointer must not outlast it.
    kindLog = nullptr;
}

}  // namespace
}  // namespace pinfall::test
