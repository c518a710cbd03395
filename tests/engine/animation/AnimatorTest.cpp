/*
 * Checks how an animator plays the states of a JSON controller: which transitions it takes, when
 * clip events call operations on the figure's components, what the load-time check reports and
 * where the hand point goes. Controllers are put as text into an in-memory asset store under a
 * path, and an animator is given that path. Starting and stepping the world then moves the clips
 * on, and the events show up as counts and times in a small test component. The load-time check is
 * called directly, without the world having to run. The final test feeds the controllers from the
 * assets folder through the same store.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/FigureRig.h"
#include "engine/animation/MemoryAssetStore.h"
#include "platform/animation/Animator.h"
#include "platform/core/ComponentType.h"
#include "platform/ui/MeshRenderer.h"
#include "support/TestWorld.h"

namespace pinfall {
namespace {

// A figure's behaviour with operations for clips to call.
class Figure : public Component {
    PINFALL_COMPONENT(Figure)
  public:
    // The count goes up before the callback runs, so a callback already sees its own grab counted.
    // The time noted is the scene's, not the clip's, so a test has to subtract the moment it set
    // the trigger.
    void Grab() {
        ++grabs;
        if (onGrab) {
            onGrab();
        }
        grabTimes.push_back(GetScene().GetTime().time);
    }
    // Switches off the figure's own object while its animator is still in the middle of handing
    // out events.
    void Vanish() { GetObject().SetActive(false); }
    int grabs = 0;
    std::function<void()> onGrab;
    std::vector<double> grabTimes;
};

// The strings given here are what a controller's "operation" must match exactly: "Grab" is found,
// "Grabb" is not. The type is built once, on first use.
const ComponentType& Figure::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<Figure>("AnimTestFigure")
                                          .Operation("Grab", &Figure::Grab)
                                          .Operation("Vanish", &Figure::Vanish)
                                          .Build();
    return type;
}

// Idle loops; "Take" (a trigger) plays a one-shot clip whose event grabs at 0.3 s and that
// returns to Idle at its end; "Speed" above 0.5 walks, below 0.2 stops.
constexpr const char* kFigureController = R"({
  "parameters": [
    {"name": "Speed", "type": "float"},
    {"name": "Loaded", "type": "bool"},
    {"name": "Take", "type": "trigger"}
  ],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "length": 1.0},
    {"name": "Walk", "length": 0.5, "loop": true},
    {"name": "Take", "length": 0.6, "loop": false, "pose": "PickUp", "events": [{"time": 0.3, "operation": "Grab"}]}
  ],
  "transitions": [
    {"from": "Idle", "to": "Take", "conditions": [{"parameter": "Take"}]},
    {"from": "Take", "to": "Idle", "onClipEnd": true},
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Speed", "greater": 0.5}]},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Speed", "less": 0.2}]}
  ]
})";

// Each test gets a fresh world with the store and the animation system in place, and the figure
// controller already stored. Further controllers are put into the store by the test before it
// makes the figure that uses them.
class AnimatorTest : public ::testing::Test {
  protected:
    AnimatorTest() {
        store = &world.AddService<test::MemoryAssetStore>();
        world.AddService<AnimationSystem>();
        store->Put("animation/figure.json", kFigureController);
    }

    // A figure object with its behaviour first and the animator after it.
    Animator& MakeFigure(const std::string& controller = "animation/figure.json") {
        // The object's name matters: the load-time check quotes 'Bowler' when an operation is
        // missing, and a test looks for it.
        Object& object = world.scene.CreateObject("Bowler");
        // Each call overwrites this pointer, so a test with two figures must keep the first one
        // itself.
        figure = &object.AddComponent<Figure>();
        Animator& animator = object.AddComponent<Animator>();
        animator.SetControllerPath(controller);
        return animator;
    }

    // Collects what the load-time check says about one animator, one string per problem; an empty
    // list means it found none.
    std::vector<std::string> Problems(const Animator& animator) {
        std::vector<std::string> problems;
        Animator::StaticType().CheckLoaded(animator, problems);
        return problems;
    }

    test::TestWorld world;
    test::MemoryAssetStore* store = nullptr;
    Figure* figure = nullptr;
};

TEST_F(AnimatorTest, OneShotEventFiresOnceAtItsTimeAndTheClipEndReturnsToIdle) {
    Animator& animator = MakeFigure();
    world.Start();
    world.Step();
    EXPECT_EQ(animator.StateName(), "Idle");

    animator.SetTrigger("Take");
    // Taken before the step that leaves Idle, so the grab may come up to a frame later than 0.3 s
    // after it. The tolerance below allows for that frame.
    double triggeredAt = world.Now();
    world.Step();
    EXPECT_EQ(animator.StateName(), "Take");
    EXPECT_FALSE(animator.IsTriggerSet("Take")) << "the transition consumes its trigger";

    // The two runs bracket the event: after 0.25 s the clip is short of 0.3 s, and after 0.35 s it
    // is past it but still short of its end at 0.6 s.
    world.RunSeconds(0.25);
    EXPECT_EQ(figure->grabs, 0);
    world.RunSeconds(0.1);
    ASSERT_EQ(figure->grabs, 1);
    // The frame after the trigger starts the clip, so 0.3 s of clip ends in that frame + 0.3.
    EXPECT_NEAR(figure->grabTimes[0] - triggeredAt, 0.3, kHeadlessFrameSeconds + 1e-6);

    world.RunSeconds(0.3);  // past the clip's end: back to Idle, no second grab
    EXPECT_EQ(animator.StateName(), "Idle");
    // Long enough for Idle's one-second clip to go round twice, which would show a trigger left
    // set or an event fired late.
    world.RunSeconds(2.0);
    EXPECT_EQ(figure->grabs, 1);
    EXPECT_EQ(animator.StateName(), "Idle") << "no trigger is left to replay the clip";
}

TEST_F(AnimatorTest, LoopingClipFiresItsEventOncePerLoopEvenAcrossLongFrames) {
    // No "loop" key is given, and the clip is still expected to go round: looping is the default.
    // The event at time 0 has to fire at the very start and again at each wrap.
    store->Put("animation/loop.json", R"({
      "defaultState": "Spin",
      "states": [{"name": "Spin", "length": 0.5, "pose": "Strike",
                  "events": [{"time": 0.0, "operation": "Grab"}, {"time": 0.25, "operation": "Grab"}]}]
    })");
    Animator& animator = MakeFigure("animation/loop.json");
    world.Start();
    // Steps the animator directly, so that a single step spans more than two loops. 1.2 s less two
    // loops of 0.5 s leaves a clip time of 0.2 s, which is 0.4 of the clip; the next event, at
    // 1.25 s, is not reached.
    animator.Step(1.2f);  // 0 .. 1.2 s: events at 0, .25, .5, .75, 1.0
    EXPECT_EQ(figure->grabs, 5);
    EXPECT_EQ(animator.CompletedLoops(), 2);
    EXPECT_NEAR(animator.ClipTime(), 0.2f, 1e-5f);
    EXPECT_NEAR(animator.NormalizedTime(), 0.4f, 1e-5f);
}

TEST_F(AnimatorTest, FloatThresholdsAndBoolsDriveTransitions) {
    Animator& animator = MakeFigure();
    world.Start();
    struct Case {
        float speed;
        const char* expected;
    };
    // Walks above 0.5, stops below 0.2, and keeps its state in between.
    const Case cases[] = {{0.5f, "Idle"}, {0.51f, "Walk"}, {0.3f, "Walk"},
                          {0.2f, "Walk"}, {0.19f, "Idle"}, {0.3f, "Idle"}};
    // One animator goes through the cases in order, so each starts in the state the last one left.
    // That is why 0.3 gives Walk after 0.51 but Idle after 0.19. The limits themselves change
    // nothing: 0.5 does not start the walk and 0.2 does not stop it.
    for (const Case& c : cases) {
        animator.SetFloat("Speed", c.speed);
        world.Step();
        EXPECT_EQ(animator.StateName(), c.expected) << "Speed " << c.speed;
        EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), c.speed);
    }
    animator.SetBool("Loaded", true);
    EXPECT_TRUE(animator.GetBool("Loaded"));
    // Values come in the order the file lists the parameters: Speed as it was last set, Loaded as
    // 1 for true, Take as 0 for a trigger that is not set.
    EXPECT_EQ(animator.ParameterValues(), (std::vector<float>{0.3f, 1.0f, 0.0f}));
}

TEST_F(AnimatorTest, AnUnusedTriggerWaitsForItsTransition) {
    Animator& animator = MakeFigure();
    world.Start();
    animator.SetFloat("Speed", 1.0f);
    world.Step();
    ASSERT_EQ(animator.StateName(), "Walk");
    animator.SetTrigger("Take");  // Walk has no way to Take
    world.Step(5);
    EXPECT_TRUE(animator.IsTriggerSet("Take"));
    // Zero is below 0.2, which opens the way out of Walk, and not above 0.5, so once in Idle only
    // the waiting trigger has a transition to take.
    animator.SetFloat("Speed", 0.0f);
    world.Step(2);  // Walk -> Idle, then Idle -> Take
    EXPECT_EQ(animator.StateName(), "Take");
    EXPECT_FALSE(animator.IsTriggerSet("Take"));
}

TEST_F(AnimatorTest, UnknownOrMistypedParameterNamesThrowWithTheName) {
    Animator& animator = MakeFigure();
    world.Start();
    try {
        animator.SetFloat("Sped", 1.0f);
        // Reached only if the call above did not throw; without it a missing exception would pass
        // unnoticed.
        FAIL() << "no throw";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("'Sped'"), std::string::npos) << error.what();
    }
    // Both names exist but with another type: Speed is a float set as a trigger, and Take is a
    // trigger read as a bool.
    EXPECT_THROW(animator.SetTrigger("Speed"), std::invalid_argument);
    EXPECT_THROW(animator.GetBool("Take"), std::invalid_argument);
}

TEST_F(AnimatorTest, LoadTimeCheckReportsEachProblemOnOneLine) {
    store->Put("animation/typo.json", R"({
      "defaultState": "A",
      "states": [{"name": "A", "pose": "Idle", "length": 1, "events": [
        {"time": 0.1, "operation": "Grab"}, {"time": 0.2, "operation": "Grabb"}]}]
    })");
    store->Put("animation/broken.json", "{\"states\": [\n  {\"name\": \"A\",, }]}");
    store->Put("animation/bad.json", R"({
      "defaultState": "Nowhere",
      "states": [{"name": "A", "pose": "Idle", "length": 0, "lopp": true}],
      "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "Missing"}]}]
    })");
    store->Put("animation/poses.json", R"({
      "parameters": [{"name": "Loaded", "type": "bool"}],
      "defaultState": "Idle",
      "states": [{"name": "Idle", "length": 1, "pose": "Dance"},
                 {"name": "Wave", "length": 1},
                 {"name": "Walk", "length": 1, "stride": "Loaded"}]
    })");
    // Each fault in the third state's swing must give one problem and no more. The key at 0.8
    // follows one at 1.5, yet only its lunge of 2 is expected to be reported: the out-of-range
    // time before it must not cause a second complaint about order.
    store->Put("animation/swings.json", R"({
      "defaultState": "Idle",
      "states": [{"name": "Idle", "length": 1, "swing": [{"time": 0, "arm": 0}]},
                 {"name": "Bowl", "length": 1, "pose": "Throw"},
                 {"name": "Throw", "length": 1, "swing": [
                   {"time": 0.5, "arm": 0}, {"time": 0.5, "arm": 10}, {"time": 1.5, "arm": 0},
                   {"time": 0.8, "arm": 0, "lunge": 2}, {"time": 0.9, "arm": 0, "lean": 5, "bend": 1}]}]
    })");
    struct Case {
        std::string controller;
        // Parts of the messages in the order the check reports them, since they are compared by
        // index. A change in the order of checking breaks this even when the same problems are
        // found.
        std::vector<std::string> expectedParts;  // one problem line per entry
    };
    const std::vector<Case> cases = {
        {"animation/figure.json", {}},
        {"animation/typo.json", {"'Grabb', which no component of 'Bowler' has"}},
        {"", {"no controller set"}},
        {"animation/absent.json", {"animation/absent.json: no such animation controller"}},
        {"animation/broken.json", {"malformed JSON at line 2"}},
        {"animation/bad.json",
         {"states[0]: unknown key \"lopp\"", "states[0].length: expected a clip length above 0",
          "defaultState: no state named \"Nowhere\"",
          "transitions[0].conditions[0].parameter: no parameter named \"Missing\""}},
        {"animation/poses.json",
         {"animation/poses.json: states[0].pose: unknown pose \"Dance\"; expected one of \"Idle\"",
          "states[1]: the state \"Wave\" is not named after a pose",
          "states[2].stride: expected the name of a float parameter, found \"Loaded\""}},
        {"animation/swings.json",
         {"states[0].swing: only a state drawn as \"Throw\" swings the arm",
          "states[1]: a state drawn as \"Throw\" needs \"swing\"",
          "states[2].swing[1].time: expected a time after the key before it",
          "states[2].swing[2].time: expected a share of the clip from 0 to 1",
          "states[2].swing[3].lunge: expected 0 to 1", "states[2].swing[4]: unknown key \"bend\""}},
    };
    for (const Case& c : cases) {
        Animator& animator = MakeFigure(c.controller);
        std::vector<std::string> problems = Problems(animator);
        // The counts must match before the loop below uses one index for both lists. The lambda
        // runs only on failure, to list all the problems found.
        ASSERT_EQ(problems.size(), c.expectedParts.size()) << c.controller << ": " << [&] {
            std::string all;
            for (const auto& p : problems) {
                all += "\n" + p;
            }
            return all;
        }();
        for (std::size_t i = 0; i < problems.size(); ++i) {
            EXPECT_NE(problems[i].find(c.expectedParts[i]), std::string::npos) << problems[i];
            EXPECT_EQ(problems[i].find('\n'), std::string::npos) << problems[i];
        }
    }
}

TEST_F(AnimatorTest, EachStateGivesItsPoseAndItsStrideFromTheFile) {
    store->Put("animation/cheer.json", R"({
      "parameters": [{"name": "Speed", "type": "float"}, {"name": "Cheer", "type": "trigger"}],
      "defaultState": "Walk",
      "states": [{"name": "Walk", "length": 1, "stride": "Speed"},
                 {"name": "Celebrate", "length": 1, "pose": "Strike"}],
      "transitions": [{"from": "Walk", "to": "Celebrate", "conditions": [{"parameter": "Cheer"}]}]
    })");
    Animator& animator = MakeFigure("animation/cheer.json");
    world.Start();
    // Walk names Speed as its stride and gives no pose, so it is drawn by its own name. Celebrate
    // is not named after a pose and has to give one.
    animator.SetFloat("Speed", 0.4f);
    world.Step();
    EXPECT_EQ(animator.Pose(), FigurePose::Walk);
    EXPECT_FLOAT_EQ(animator.Stride(), 0.4f);
    animator.SetFloat("Speed", 3.0f);
    // Read with no step in between: the stride follows the parameter at once and is capped, 3.0
    // giving 1.0.
    EXPECT_FLOAT_EQ(animator.Stride(), 1.0f) << "a stride is at most a full one";
    animator.SetTrigger("Cheer");
    world.Step();
    EXPECT_EQ(animator.StateName(), "Celebrate");
    EXPECT_EQ(animator.Pose(), FigurePose::Strike);
    EXPECT_FLOAT_EQ(animator.Stride(), 0.0f) << "a state without a stride stands";
}

TEST_F(AnimatorTest, AnEventWithoutItsOperationThrowsAtRunTime) {
    store->Put("animation/typo.json", R"({
      "defaultState": "A",
      "states": [{"name": "A", "pose": "Idle", "length": 1, "events": [{"time": 0.1, "operation": "Grabb"}]}]
    })");
    MakeFigure("animation/typo.json");
    world.Start();
    // The event is due at 0.1 s, so it falls within the run, and the exception must come out
    // through the world's stepping to the caller.
    EXPECT_THROW(world.RunSeconds(0.2), std::runtime_error);
}

TEST_F(AnimatorTest, AnEventThatDeactivatesItsFigureLeavesTheOthersStepping) {
    store->Put("animation/vanish.json", R"({
      "defaultState": "A",
      "states": [{"name": "A", "pose": "Idle", "length": 1, "events": [{"time": 0.1, "operation": "Vanish"},
                                                        {"time": 0.2, "operation": "Grab"}]}]
    })");
    Animator& vanishing = MakeFigure("animation/vanish.json");
    // Kept here because the next MakeFigure call points the fixture's field at the second figure.
    Figure* vanishingFigure = figure;
    Animator& other = MakeFigure();
    auto& system = world.scene.Service<AnimationSystem>();
    world.Start();
    EXPECT_EQ(system.ActiveCount(), 2u);
    world.RunSeconds(0.5);
    EXPECT_EQ(system.ActiveCount(), 1u);
    EXPECT_EQ(vanishingFigure->grabs, 0) << "the rest of the clip stops with its figure";
    // A full 0.5 s of clip shows that this figure missed no frame, not even the one in which the
    // other dropped out of the active ones.
    EXPECT_NEAR(other.ClipTime(), 0.5f, 1e-4f);
    float frozen = vanishing.ClipTime();
    world.RunSeconds(0.5);
    EXPECT_EQ(vanishing.ClipTime(), frozen);
    vanishing.GetObject().SetActive(true);
    world.Step();
    EXPECT_EQ(system.ActiveCount(), 2u);
    // The clip carries on from where it stopped, near 0.1 s. Had it started again from zero, one
    // frame would not have brought it past that point.
    EXPECT_GT(vanishing.ClipTime(), frozen);
}

TEST_F(AnimatorTest, CopiesOfAFigureShareTheControllerButNotTheState) {
    Animator& original = MakeFigure();
    world.Start();
    original.SetFloat("Speed", 1.0f);
    world.Step();
    Object& copy = world.scene.Copy(original.GetObject());
    Animator& copied = *copy.GetComponent<Animator>();
    EXPECT_EQ(copied.ControllerPath(), "animation/figure.json");
    // The original was stepped with Speed at 1, above the 0.5 needed to walk, while the copy
    // starts in the default state. Comparing the addresses shows that both use one controller
    // object.
    EXPECT_EQ(copied.StateName(), "Idle");
    EXPECT_EQ(&copied.Controller(), &original.Controller());
}

// A figure's hand point goes where the figure's right hand is drawn through a swing, scaled
// to the figure's height and carried by its placing; an event of the swing finds it at the
// hand as at the event's own time; outside the swing it rests where the scene put it.
TEST_F(AnimatorTest, TheHandPointRidesTheSwingAndRestsOutsideIt) {
    store->Put("animation/bowler.json", R"({
      "parameters": [{"name": "Bowl", "type": "trigger"}],
      "defaultState": "Idle",
      "states": [{"name": "Idle", "length": 1.0},
                 {"name": "Bowl", "length": 1.0, "loop": false, "pose": "Throw",
                  "swing": [{"time": 0, "arm": 10}, {"time": 0.4, "arm": -50, "lean": 20, "lunge": 0.5},
                            {"time": 0.6, "arm": 40, "out": 10, "lean": 40, "lunge": 1},
                            {"time": 1, "arm": 120, "lean": 30}],
                  "events": [{"time": 0.6, "operation": "Grab"}]}],
      "transitions": [{"from": "Idle", "to": "Bowl", "conditions": [{"parameter": "Bowl"}]},
                      {"from": "Bowl", "to": "Idle", "onClipEnd": true}]
    })");
    Animator& animator = MakeFigure("animation/bowler.json");
    Object& bowler = animator.GetObject();
    // The height of 2 is what the factor 2 in drawnHand below stands for; change one and the other
    // must follow. The offset and the quarter turn make a hand point that ignores the figure's
    // placing miss its mark.
    bowler.AddComponent<MeshRenderer>().SetSize({0.5f, 2.0f, 0.5f});
    bowler.GetTransform().SetPosition({3.0f, 0.0f, 1.0f});
    bowler.GetTransform().SetRotation(Quat::FromEuler(0.0f, 90.0f, 0.0f));
    Object& handObject = world.scene.CreateObject("Hand point");
    Transform& hand = handObject.GetTransform();
    hand.SetParent(&bowler.GetTransform(), false);
    const Vec3 rest{0.3f, 0.4f, 0.35f};
    hand.SetLocalPosition(rest);
    animator.SetHand(&hand);
    // Works out the expected place apart from the hand point: it poses the rig at the given share
    // of the clip, scales the hand to the figure's height and carries it into the world.
    const auto drawnHand = [&](float normalizedTime) {
        FigureState state = animator.Figure();
        state.normalizedTime = normalizedTime;
        const Vec3 own = FigureRig::Hand(FigureRig::Pose(state), 1.0f) * 2.0f;
        return TransformPoint(bowler.GetTransform().LocalToWorld(), own);
    };
    Vec3 handAtGrab;
    Vec3 drawnAtGrab;
    // Both places are taken inside the event, since the hand moves on afterwards. The clip lasts 1
    // s, so the event at 0.6 s stands at share 0.6, even if the frame itself ends a little later.
    figure->onGrab = [&] {
        handAtGrab = hand.Position();
        drawnAtGrab = drawnHand(0.6f);
    };
    world.Start();
    world.Step();
    EXPECT_EQ(hand.LocalPosition(), rest);

    animator.SetTrigger("Bowl");
    int swingFrames = 0;
    world.Step();
    // Ends when the clip's end takes the figure back to Idle. The frame count checked afterwards
    // makes sure that the loop compared the hand through nearly the whole second and did not end
    // early.
    while (animator.StateName() == "Bowl") {
        ++swingFrames;
        EXPECT_LT(Distance(hand.Position(), drawnHand(animator.NormalizedTime())), 1e-4f)
            << "at " << animator.NormalizedTime();
        world.Step();
    }
    EXPECT_GE(swingFrames, 55);
    ASSERT_EQ(figure->grabs, 1);
    EXPECT_LT(Distance(handAtGrab, drawnAtGrab), 1e-4f);
    // An exact comparison: the resting place has to be put back as it was, not worked out again
    // from the pose.
    EXPECT_EQ(hand.LocalPosition(), rest);

    // A hand point must hang under its figure.
    EXPECT_TRUE(Problems(animator).empty());
    Object& outside = world.scene.CreateObject("Loose hand");
    Animator& stray = MakeFigure("animation/bowler.json");
    stray.SetHand(&outside.GetTransform());
    const std::vector<std::string> strayProblems = Problems(stray);
    ASSERT_EQ(strayProblems.size(), 1u);
    EXPECT_NE(strayProblems[0].find("'Loose hand' (field \"hand\") is not under the figure"),
              std::string::npos)
        << strayProblems[0];
}

// The shipped controllers parse, and the player's picks idle, walk and carry.
TEST(ShippedControllers, AllParseAndThePlayerChoosesIdleWalkAndCarry) {
    test::TestWorld world;
    auto& store = world.AddService<test::MemoryAssetStore>();
    world.AddService<AnimationSystem>();
    const std::filesystem::path folder = std::filesystem::path(PINFALL_SOURCE_DIR) / "assets";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "animation")) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        // Stored under the same form of path that an animator is given, as in
        // "animation/player.json" below.
        std::string path = "animation/" + entry.path().filename().string();
        std::vector<std::string> problems;
        EXPECT_NE(AnimatorController::Parse(text.str(), path, problems), nullptr)
            << (problems.empty() ? path : problems.front());
        store.Put(path, text.str());
        ++files;
    }
    // With an empty folder the loop above would check nothing and still pass.
    EXPECT_GE(files, 1);

    Object& player = world.scene.CreateObject("Player");
    Animator& animator = player.AddComponent<Animator>();
    animator.SetControllerPath("animation/player.json");
    world.Start();
    struct Case {
        float move;
        bool withBall;
        const char* expected;
    };
    const Case cases[] = {{0.0f, false, "Idle"}, {0.8f, false, "Walk"}, {0.8f, true, "Carry"},
                          {0.0f, true, "Carry"}, {0.0f, false, "Idle"}, {0.5f, true, "Carry"},
                          {0.5f, false, "Walk"}};
    // The cases run in order on one animator, with a single step each, so every change has to be
    // made within that step. From Idle, for example, setting Move to 0.5 and WithBall together
    // must give Carry, not Walk first. With the ball the figure carries whether it moves or
    // stands.
    for (const Case& c : cases) {
        animator.SetFloat("Move", c.move);
        animator.SetBool("WithBall", c.withBall);
        world.Step();
        EXPECT_EQ(animator.StateName(), c.expected) << c.move << " " << c.withBall;
    }
}

}  // namespace
}  // namespace pinfall
