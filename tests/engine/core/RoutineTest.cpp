/*
 * Drives routines through a TestWorld a frame at a time and reads back what they recorded. Mover's
 * routines append to steps or frames as they run, so a test can tell how far a routine got and
 * when. The fixture puts a Mover on an object, starts the world and runs one frame before the test
 * body. From there the tests start, stop, deactivate or destroy, and compare the scheduler's count
 * of live routines.
 */
#include <gtest/gtest.h>

#include "engine/core/Scheduler.h"
#include "platform/core/ComponentType.h"
#include "support/TestWorld.h"

namespace pinfall::test {
namespace {

// A component whose routines record how far they got.
class Mover : public Component {
    PINFALL_COMPONENT(Mover)
  public:
    std::vector<int> steps;
    std::vector<std::uint64_t> frames;
    Ref<Object> moved;

    // Records the step number before each wait and -1 after the last one, so -1 proves the routine
    // ran to its end. With n = 3 the start records 0, and the third frame after it records -1.
    Routine CountFrames(int n) {
        for (int i = 0; i < n; ++i) {
            steps.push_back(i);
            co_await NextFrame{};
        }
        steps.push_back(-1);
    }
    Routine WaitGame(double seconds) {
        co_await Seconds{seconds};
        frames.push_back(GetScene().GetTime().frameCount);
    }
    Routine WaitReal(double seconds) {
        co_await RealSeconds{seconds};
        frames.push_back(GetScene().GetTime().frameCount);
    }
    Routine Inner() {
        steps.push_back(10);
        co_await NextFrame{};
        steps.push_back(11);
    }
    Routine Outer() {
        steps.push_back(1);
        co_await Inner();
        steps.push_back(2);
    }
    // Moves another object every frame, forever.
    Routine Push(Object* other) {
        // Has no end of its own, so stopping it is up to the owner or the test. The raw pointer
        // must stay valid as long as the routine runs.
        for (;;) {
            other->GetTransform().SetLocalPosition(other->GetTransform().LocalPosition() +
                                                   Vec3{1, 0, 0});
            co_await NextFrame{};
        }
    }
    Routine StopSelf() {
        steps.push_back(1);
        co_await NextFrame{};
        // Stops the routine from within its own body. The wait that follows is never resumed, so 2
        // must not appear in steps.
        StopRoutine(self);
        co_await NextFrame{};
        steps.push_back(2);
    }
    // Handle that StopSelf passes to StopRoutine. The test can fill it in after StartRoutine
    // returns, because the first step ends at NextFrame before the handle is read.
    RoutineHandle self;
};
const ComponentType& Mover::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<Mover>("Mover").Build();
    return type;
}

class RoutineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        object = &world.scene.CreateObject("mover");
        mover = &object->AddComponent<Mover>();
        world.Start();
        world.Step();
    }
    TestWorld world;
    Object* object = nullptr;
    Mover* mover = nullptr;
};

TEST_F(RoutineTest, FirstStepRunsAtOnceThenOneStepAFrame) {
    RoutineHandle h = mover->StartRoutine(mover->CountFrames(3));
    EXPECT_EQ(mover->steps, (std::vector<int>{0}));
    world.Step();
    EXPECT_EQ(mover->steps, (std::vector<int>{0, 1}));
    world.Step(2);
    EXPECT_EQ(mover->steps, (std::vector<int>{0, 1, 2, -1}));
    EXPECT_FALSE(mover->IsRoutineRunning(h));
}

TEST_F(RoutineTest, SecondsSumFrameDeltasAndRealSecondsIgnoreTheTimeScale) {
    std::uint64_t start = world.scene.GetTime().frameCount;
    mover->StartRoutine(mover->WaitGame(1.0));
    mover->StartRoutine(mover->WaitReal(1.0));
    // Set after both waits have begun but before any frame passes. A frame then adds 1/120 s of
    // game time and 1/60 s of real time, so WaitReal finishes first and its frame count lands in
    // frames[0] although it was started second.
    world.scene.GetTime().timeScale = 0.5f;
    world.Step(130);
    ASSERT_EQ(mover->frames.size(), 2u);
    EXPECT_EQ(mover->frames[0] - start, 60u) << "real seconds: 60 frames of 1/60 s";
    EXPECT_EQ(mover->frames[1] - start, 120u) << "game seconds at half speed: 120 frames";
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEndFirst) {
    mover->StartRoutine(mover->Outer());
    // The inner routine's first step runs within the same start, so 10 is there before any frame.
    // When it ends, the outer one goes on in that same frame, which gives 11 and 2 together.
    EXPECT_EQ(mover->steps, (std::vector<int>{1, 10}));
    world.Step();
    EXPECT_EQ(mover->steps, (std::vector<int>{1, 10, 11, 2}));
}

TEST_F(RoutineTest, StoppedByHandleOrByItselfItNeverResumes) {
    RoutineHandle h = mover->StartRoutine(mover->CountFrames(100));
    mover->StopRoutine(h);
    world.Step(3);
    EXPECT_EQ(mover->steps, (std::vector<int>{0}));

    mover->steps.clear();
    mover->self = mover->StartRoutine(mover->StopSelf());
    world.Step(3);
    EXPECT_EQ(mover->steps, (std::vector<int>{1}));
    EXPECT_EQ(world.scene.GetScheduler().RoutineCount(), 0u);
}

TEST_F(RoutineTest, EndsWhenItsOwnerIsDeactivatedOrDestroyed) {
    Object& ball = world.scene.CreateObject("ball");
    mover->StartRoutine(mover->Push(&ball));
    world.Step(2);
    object->SetActive(false);
    // Read after the deactivation, so the exact comparison below fails if the routine moves the
    // ball even once more.
    float x = ball.GetTransform().LocalPosition().x;
    world.Step(2);
    EXPECT_EQ(ball.GetTransform().LocalPosition().x, x);

    object->SetActive(true);
    // A new routine is started so that Destroy has a running one to end.
    mover->StartRoutine(mover->Push(&ball));
    world.scene.Destroy(*object);
    world.Step(3);  // under the sanitizer, any touch of the freed mover would be caught
    EXPECT_EQ(world.scene.GetScheduler().RoutineCount(), 0u);
}

// A component keeps its first few routines' handles inside itself and the rest on the heap;
// stopping one, or all, must find each wherever it is kept.
TEST_F(RoutineTest, ManyRoutinesOfOneOwnerStopOneByOneOrAllTogether) {
    std::vector<RoutineHandle> handles;
    for (int i = 0; i < 7; ++i) {
        handles.push_back(mover->StartRoutine(mover->CountFrames(100)));
    }
    Scheduler& scheduler = world.scene.GetScheduler();
    ASSERT_EQ(scheduler.RoutineCount(), 7u);
    for (std::size_t stopped : {1u, 6u, 0u}) {  // inside, past the inside room, the first
        mover->StopRoutine(handles[stopped]);
        EXPECT_FALSE(mover->IsRoutineRunning(handles[stopped])) << stopped;
    }
    for (std::size_t running : {2u, 3u, 4u, 5u}) {
        EXPECT_TRUE(mover->IsRoutineRunning(handles[running])) << running;
    }
    EXPECT_EQ(scheduler.RoutineCount(), 4u);
    // Added after three removals: the list must take a new handle while it has gaps behind it,
    // giving 4 + 1 running.
    handles.push_back(mover->StartRoutine(mover->CountFrames(100)));
    world.Step();
    EXPECT_EQ(scheduler.RoutineCount(), 5u);

    mover->StopAllRoutines();
    EXPECT_EQ(scheduler.RoutineCount(), 0u);
    for (RoutineHandle h : handles) {
        EXPECT_FALSE(mover->IsRoutineRunning(h));
    }
    // Emptied so that a single step by any stopped routine would show.
    mover->steps.clear();
    world.Step(2);
    EXPECT_TRUE(mover->steps.empty());
}

}  // namespace
}  // namespace pinfall::test
