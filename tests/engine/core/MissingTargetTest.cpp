// A component whose reference loses its target while the game plays: reaching through it
// never touches the destroyed object. A release build skips just that step and plays on,
// saying so once; a debug build stops with the place of the fault.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/HookPlace.h"
#include "platform/core/ComponentType.h"
#include "platform/core/MissingTarget.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "support/CaseName.h"
#include "support/MissingTargetScope.h"
#include "support/TestWorld.h"

namespace pinfall::test {
namespace {

// Which kind of step reaches the leader.
enum class StepKind { FrameHook, LateFrameHook, DelayedCall, Routine };

// Walks to its leader's place once a step, in the kind of step it is told.
class Follower : public Component {
    PINFALL_COMPONENT(Follower)
  public:
    // The reference under test. The fixture sets it before the world starts and later destroys
    // what it points to.
    Ref<Transform> leader;
    StepKind kind = StepKind::FrameHook;
    int begun = 0;    // steps that set out for the leader
    int arrived = 0;  // steps that read the leader's place
    RoutineHandle walk;

    void Follow() {
        // Counted before the reach and again after it, so a step that throws in between leaves
        // begun one ahead of arrived. The position stays as it was too, because the argument is
        // evaluated before SetPosition is entered.
        ++begun;
        GetTransform().SetPosition(leader->Position());
        ++arrived;
    }

  protected:
    void OnFirstFrame() override {
        if (kind == StepKind::DelayedCall) {
            // The period is half of kHeadlessFrameSeconds, so more than one call can fall due in a
            // frame. The tests below therefore ask for at least so many steps, not an exact
            // number.
            InvokeRepeating(&Follower::Follow, 0.0f, kHeadlessFrameSeconds / 2.0f);
        } else if (kind == StepKind::Routine) {
            walk = StartRoutine(Walk());
        }
    }
    void OnFrame() override {
        // The hooks run for every follower whatever its kind, so each checks whether the step is
        // its own; otherwise one follower would walk in several kinds of step.
        if (kind == StepKind::FrameHook) {
            Follow();
        }
    }
    void OnLateFrame() override {
        if (kind == StepKind::LateFrameHook) {
            Follow();
        }
    }

  private:
    Routine Walk() {
        for (;;) {
            Follow();
            // Hands control back until the next frame; without it the loop would never end. An
            // exception from Follow leaves the loop and with it the routine.
            co_await NextFrame{};
        }
    }
};

const ComponentType& Follower::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<Follower>("Follower")
                                          .PINFALL_FIELD(leader)
                                          .PINFALL_OPERATION(Follow)
                                          .Build();
    return type;
}

TEST(MissingTarget, OnlyReachingThroughAnAbsentReferenceThrows) {
    TestWorld world;
    Object& leader = world.scene.CreateObject("Leader");
    // The two ways to reach nothing: this one is never given a target, while the next has one and
    // loses it.
    Ref<Transform> unset;
    Ref<Transform> ref(&leader.GetTransform());
    EXPECT_EQ(ref->Position(), leader.GetTransform().Position());
    world.Start();
    world.scene.Destroy(leader);
    // Destruction takes effect at the end of a frame, so the reference becomes absent only after
    // this step.
    world.Step();
    for (const Ref<Transform>* absent : {&unset, &ref}) {
        // Asking whether there is a target must work on an absent reference without throwing; only
        // reaching through it may throw.
        EXPECT_FALSE(*absent);
        EXPECT_EQ(absent->Get(), nullptr);
    }
    try {
        (void)ref->Position();
        // ADD_FAILURE lets the test go on to the unset reference, where FAIL would return from it.
        ADD_FAILURE() << "reaching through a destroyed target did not throw";
    } catch (const MissingTarget& e) {
        EXPECT_STREQ(e.what(),
                     "a reference to a Transform reaches nothing: its target was destroyed");
    }
    try {
        (void)(*unset).Position();
        ADD_FAILURE() << "reaching through an unset reference did not throw";
    } catch (const MissingTarget& e) {
        // The two messages differ in their ending, so a report tells a forgotten assignment from a
        // target that went away.
        EXPECT_STREQ(e.what(), "a reference to a Transform reaches nothing: it was never set");
    }
}

struct LostLeaderCase {
    StepKind kind;
    const char* hook;  // as the reports name it

    // GoogleTest finds this when it prints a parameter, so a case shows as its hook's name and not
    // as raw bytes.
    friend void PrintTo(const LostLeaderCase& c, std::ostream* out) { *out << c.hook; }
};

// Two followers; the leader of one is destroyed after a few frames.
class LostLeader : public testing::TestWithParam<LostLeaderCase> {
  protected:
    void SetUp() override {
        Object& leader = world.scene.CreateObject("Leader");
        Object& keeper = world.scene.CreateObject("Keeper");
        lost = &world.scene.CreateObject("Lost").AddComponent<Follower>();
        kept = &world.scene.CreateObject("Kept").AddComponent<Follower>();
        lost->leader = &leader.GetTransform();
        kept->leader = &keeper.GetTransform();
        // Must be set before the world starts running, because the first-frame hook reads it once
        // to decide whether to start a repeating call or a routine.
        lost->kind = kept->kind = GetParam().kind;
        // Away from the origin, so that standing at the leader's place proves that the follower
        // moved there.
        leader.GetTransform().SetPosition({1.0f, 0.0f, 2.0f});
        world.Start();
        world.Step(3);
        // Without a step that arrived, the later checks that no more arrive would hold for a
        // follower that never walked at all.
        ASSERT_GT(lost->arrived, 0);
        ASSERT_EQ(lost->GetTransform().Position(), (Vec3{1.0f, 0.0f, 2.0f}));
        world.scene.Destroy(leader);
        world.Step();  // gone at the end of this frame
        // Taken after the frame that removed the leader, so whatever the counters gain from here
        // on was tried without a target.
        begun = lost->begun;
        arrived = lost->arrived;
    }

    TestWorld world;
    Follower* lost = nullptr;
    Follower* kept = nullptr;
    int begun = 0;
    int arrived = 0;
};

TEST_P(LostLeader, AReleaseBuildSkipsTheStepSaysSoOnceAndPlaysOn) {
    MissingTargetScope mode(MissingTargetMode::Skip);
    // The count belongs to the process and not to this world, so earlier cases may have raised it;
    // only the difference is compared.
    const std::uint64_t skippedBefore = HookPlace::SkippedCount();
    const int keptBefore = kept->arrived;
    world.Step(5);
    const std::string said = mode.Said();

    EXPECT_EQ(lost->arrived, arrived);
    EXPECT_EQ(lost->GetTransform().Position(), (Vec3{1.0f, 0.0f, 2.0f}));
    // The follower whose leader is still there must lose no step because of the other one.
    EXPECT_GE(kept->arrived, keptBefore + 5);
    if (GetParam().kind == StepKind::Routine) {
        // A routine's step cannot be resumed after it threw: the routine ends.
        EXPECT_EQ(lost->begun, begun + 1);
        EXPECT_EQ(HookPlace::SkippedCount(), skippedBefore + 1);
    } else {
        EXPECT_GE(lost->begun, begun + 5);
        // Each attempt counts as one skipped step. With the frame hook, five frames raise begun
        // and the skipped count by five each, while only one line is printed.
        EXPECT_EQ(HookPlace::SkippedCount(), skippedBefore + (lost->begun - begun));
    }
    const std::string line = std::string("pinfall: skipped the rest of the ") + GetParam().hook +
                             " of Follower on 'Lost' at game time ";
    // Position 0 means that the output begins with this line, so nothing was said before it.
    EXPECT_EQ(said.find(line), 0u) << said;
    EXPECT_NE(said.find(": a reference to a Transform reaches nothing: its target was destroyed"),
              std::string::npos)
        << said;
    // The first newline must also be the last character, which makes it exactly one line. With no
    // output both sides would wrap to the same value, so it is the check of the line's beginning
    // that demands a message.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "said more than once:\n" << said;
}

TEST_P(LostLeader, ADebugBuildStopsNamingTheObjectComponentAndStep) {
    MissingTargetScope mode(MissingTargetMode::Stop);
    try {
        world.Step();
        FAIL() << "the run went on past the missing target";
    } catch (const MissingTarget& e) {
        EXPECT_STREQ(e.what(),
                     "a reference to a Transform reaches nothing: its target was destroyed");
        // Looked up inside the handler, while the exception is still the current one.
        const HookPlace::Place* place = HookPlace::Of(std::current_exception());
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->objectName, "Lost");
        EXPECT_EQ(place->componentName, "Follower");
        EXPECT_EQ(place->hook, GetParam().hook);
    }
    // The exception came out of the reach itself, before the step could finish.
    EXPECT_EQ(lost->arrived, arrived);
    // In this mode the exception carries the news, so nothing is printed as well.
    EXPECT_EQ(mode.Said(), "");
}

// Both tests run for each of the four kinds of step, eight runs in all. The text is what the
// reports are expected to call that step.
INSTANTIATE_TEST_SUITE_P(Steps, LostLeader,
                         testing::Values(LostLeaderCase{StepKind::FrameHook, "frame hook"},
                                         LostLeaderCase{StepKind::LateFrameHook, "late-frame hook"},
                                         LostLeaderCase{StepKind::DelayedCall,
                                                        "delayed call 'Follow'"},
                                         LostLeaderCase{StepKind::Routine, "frame routine"}),
                         CaseName());

}  // namespace
}  // namespace pinfall::test
