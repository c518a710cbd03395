#include "engine/render/PointerRouter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/PointerTimeline.h"
#include "engine/input/TimelineRecorder.h"

namespace pinfall {
namespace {

// One frame's pointer as the game sees it after the router's events.
Pointer Frame(PointerRouter& router, Pointer& pointer) {
    // The pointer lives on from frame to frame, so last frame's press and release must be cleared
    // before Poll delivers new ones. Without this, the second frame of a drag would still report
    // WentDown.
    pointer.BeginFrame();
    router.Poll(0.0, pointer);
    // Returned by value, so a test's snapshot stays as it was when later frames change the
    // pointer.
    return pointer;
}

TEST(PointerRouter, MouseDragDrivesThePointer) {
    PointerRouter router;
    Pointer pointer;
    router.MouseDown({10, 20});
    Pointer p = Frame(router, pointer);
    EXPECT_TRUE(p.WentDown());
    EXPECT_TRUE(p.IsHeld());
    EXPECT_EQ(p.Position(), (Vec2{10, 20}));
    router.MouseMove({30, 40});
    p = Frame(router, pointer);
    EXPECT_FALSE(p.WentDown());
    EXPECT_TRUE(p.IsHeld());
    EXPECT_EQ(p.Position(), (Vec2{30, 40}));
    router.MouseUp({35, 45});
    p = Frame(router, pointer);
    EXPECT_TRUE(p.CameUp());
    EXPECT_FALSE(p.IsHeld());
    // Hovering with no button held moves nothing.
    router.MouseMove({100, 100});
    EXPECT_EQ(Frame(router, pointer).Position(), (Vec2{35, 45}));
}

// A press the claim takes (a button over the game) is never the game's: not its moves, not
// its release, and no other device's press while it is held; the next press is the game's.
TEST(PointerRouter, AClaimedPressNeverReachesTheGame) {
    PointerRouter router;
    Pointer pointer;
    std::vector<Vec2> claimed;
    router.SetPressClaim([&claimed](Vec2 at) {
        if (at.x < 400.0f) {
            return false;
        }
        claimed.push_back(at);
        return true;
    });
    for (const bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "a finger" : "the mouse");
        if (touch) {
            router.FingerDown(3, {450, 900}, 0.0);
            router.FingerMove(3, {100, 100});
        } else {
            router.MouseDown({450, 900});
            router.MouseMove({100, 100});
        }
        router.FingerDown(4, {200, 200}, 0.0);
        router.MouseDown({200, 200});
        EXPECT_FALSE(Frame(router, pointer).IsHeld());
        if (touch) {
            router.FingerUp(3, {100, 100}, 0.1);
        } else {
            router.MouseUp({100, 100});
        }
        const Pointer p = Frame(router, pointer);
        EXPECT_FALSE(p.CameUp());
        EXPECT_FALSE(p.IsHeld());
        router.FingerUp(4, {200, 200}, 0.1);
        router.MouseUp({200, 200});
    }
    EXPECT_EQ(claimed.size(), 2u);
    // Let go, the next press off the button is the game's again.
    router.MouseDown({200, 300});
    EXPECT_TRUE(Frame(router, pointer).WentDown());
}

TEST(PointerRouter, TouchAndMouseNeverFightOverThePointer) {
    PointerRouter router;
    Pointer pointer;
    // A finger holds the pointer: the mouse is ignored until the finger lifts.
    router.FingerDown(7, {50, 50}, 0.0);
    router.MouseDown({400, 400});
    router.MouseMove({410, 410});
    Pointer p = Frame(router, pointer);
    EXPECT_EQ(p.Position(), (Vec2{50, 50}));
    router.MouseUp({410, 410});
    p = Frame(router, pointer);
    EXPECT_TRUE(p.IsHeld()) << "the mouse's release must not end the finger's drag";
    router.FingerMove(7, {60, 70});
    router.FingerUp(7, {60, 70}, 1.0);
    p = Frame(router, pointer);
    EXPECT_TRUE(p.CameUp());
    EXPECT_EQ(p.Position(), (Vec2{60, 70}));

    // And the other way round: the mouse holds it, a touch is ignored.
    router.MouseDown({1, 1});
    // Finger 8's whole touch falls in the same frame as the mouse press, so neither its release
    // nor its position may leak into the result.
    router.FingerDown(8, {200, 200}, 2.0);
    router.FingerMove(8, {210, 210});
    router.FingerUp(8, {210, 210}, 2.1);
    p = Frame(router, pointer);
    EXPECT_TRUE(p.IsHeld());
    EXPECT_EQ(p.Position(), (Vec2{1, 1}));
}

TEST(PointerRouter, OnlyTheFirstFingerDrags) {
    PointerRouter router;
    Pointer pointer;
    router.FingerDown(1, {10, 10}, 0.0);
    router.FingerDown(2, {300, 300}, 0.05);
    router.FingerMove(2, {320, 320});
    // The second finger lifts while the first is still down, which must not end the first one's
    // hold at {10, 10}.
    router.FingerUp(2, {320, 320}, 0.8);
    const Pointer p = Frame(router, pointer);
    EXPECT_TRUE(p.IsHeld());
    EXPECT_EQ(p.Position(), (Vec2{10, 10}));
}

TEST(PointerRouter, QuickTapInOneFrameIsBothDownAndUp) {
    PointerRouter router;
    Pointer pointer;
    router.FingerDown(3, {5, 5}, 0.0);
    router.FingerUp(3, {5, 5}, 0.01);
    const Pointer p = Frame(router, pointer);
    EXPECT_TRUE(p.WentDown());
    EXPECT_TRUE(p.CameUp());
    EXPECT_FALSE(p.IsHeld());
}

TEST(PointerRouter, CancelLetsGoWhereThePointerIs) {
    PointerRouter router;
    Pointer pointer;
    router.MouseDown({10, 10});
    router.MouseMove({20, 25});
    // Delivers the press in a frame of its own, so the release seen next can come only from
    // Cancel, which takes no position.
    Frame(router, pointer);
    router.Cancel();
    const Pointer p = Frame(router, pointer);
    EXPECT_TRUE(p.CameUp());
    EXPECT_EQ(p.Position(), (Vec2{20, 25}));
    // A new press works afterwards.
    router.FingerDown(1, {3, 3}, 5.0);
    EXPECT_TRUE(Frame(router, pointer).WentDown());
}

TEST(PointerRouter, TwoFingerTapIsSpottedButNotADragOrASlowHold) {
    struct Case {
        const char* name;
        float drag;     // how far the second finger moves, pixels
        double liftAt;  // when both fingers lift, seconds
        bool tap;
    };
    const Case cases[] = {
        {"quick tap", 0.0f, 0.2, true},
        {"small wobble", 10.0f, 0.3, true},
        {"a drag", 80.0f, 0.2, false},
        {"held too long", 0.0f, 1.5, false},
    };
    for (const Case& c : cases) {
        PointerRouter router;
        router.FingerDown(1, {100, 100}, 0.0);
        router.FingerDown(2, {200, 100}, 0.02);
        // The cases bracket the limits without fixing them: 10 pixels (200 to 210) still counts as
        // a tap and 80 does not; 0.3 s does and 1.5 s does not.
        router.FingerMove(2, {200 + c.drag, 100});
        router.FingerUp(1, {100, 100}, c.liftAt);
        EXPECT_FALSE(router.TakeTwoFingerTap()) << c.name << ": one finger still down";
        router.FingerUp(2, {200 + c.drag, 100}, c.liftAt);
        EXPECT_EQ(router.TakeTwoFingerTap(), c.tap) << c.name;
        EXPECT_FALSE(router.TakeTwoFingerTap()) << c.name << ": reported once";
    }
    // One finger alone never toggles.
    PointerRouter router;
    router.FingerDown(1, {100, 100}, 0.0);
    router.FingerUp(1, {100, 100}, 0.1);
    EXPECT_FALSE(router.TakeTwoFingerTap());
}

using Key = SteeringDrag::Key;

TEST(PointerRouter, KeysOwnThePointerLikeADeviceOfTheirOwn) {
    PointerRouter router;
    router.SetSteering(nullptr, 100.0f);
    Pointer pointer;
    router.KeyDown(Key::Left);
    Pointer p = Frame(router, pointer);
    EXPECT_TRUE(p.WentDown());
    EXPECT_TRUE(p.IsSteered());
    // While the keys steer, the mouse and a finger are ignored.
    router.MouseDown({5, 5});
    router.FingerDown(1, {6, 6}, 0.0);
    p = Frame(router, pointer);
    EXPECT_LE(p.Position().x, 270.0f - 100.0f);
    EXPECT_EQ(p.PressPosition(), (Vec2{270, 480}));
    router.MouseUp({5, 5});
    router.FingerUp(1, {6, 6}, 0.1);
    router.KeyUp(Key::Left);
    EXPECT_TRUE(Frame(router, pointer).CameUp());

    // The mouse holds the pointer: a key waits, and takes over when the mouse lets go.
    router.MouseDown({40, 40});
    router.KeyDown(Key::W);
    p = Frame(router, pointer);
    EXPECT_FALSE(p.IsSteered());
    EXPECT_EQ(p.Position(), (Vec2{40, 40}));
    router.MouseUp({41, 41});
    p = Frame(router, pointer);
    EXPECT_TRUE(p.CameUp());
    EXPECT_TRUE(p.WentDown());
    EXPECT_TRUE(p.IsSteered());
    // Losing focus lets go of the keys as well.
    router.Cancel();
    EXPECT_TRUE(Frame(router, pointer).CameUp());
    EXPECT_FALSE(router.IsSteering());
}

// What the router records, replayed by a timeline at the recorded times, gives the game the
// same pointer in every frame: the mouse, a finger, keys, the stick and their hand-overs.
TEST(PointerRouter, ARecordingReplaysTheSamePointerFrameByFrame) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("pinfall-router-" + std::to_string(getpid()) + ".txt"))
                                 .string();
    TimelineRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(path, "router test", error)) << error;
    PointerRouter router;
    router.SetSteering(nullptr, 100.0f);
    router.SetRecorder(&recorder);
    // One entry a frame: what arrives from the window before it.
    const std::vector<std::function<void()>> inputs = {
        [&] {
            router.MouseDown({100, 100});
        },
        [&] {
            router.MouseMove({150, 90});
            router.KeyDown(Key::D);
        },
        [&] {
            router.MouseUp({150, 90});
        },
        [&] {
            router.KeyDown(Key::W);
            router.KeyDown(Key::W);
        },
        [&] {
            router.KeyUp(Key::D);
            router.KeyUp(Key::W);
            router.StickMoved({0.9f, -0.4f});
        },
        [&] {
            router.StickMoved({0.3f, 0.3f});
            router.StickMoved({0.5f, 0.1f});
        },
        [&] {
            router.StickMoved({});
            router.FingerDown(4, {300, 200}, 1.0);
        },
        [&] {
            router.FingerMove(4, {320, 210});
        },
        [&] { router.Cancel(); },
        [] {},
    };
    std::vector<Pointer> live;
    Pointer pointer;
    for (std::size_t frame = 0; frame < inputs.size(); ++frame) {
        inputs[frame]();
        const double now = 0.25 * static_cast<double>(frame + 1);
        recorder.Frame(0.25f);
        pointer.BeginFrame(now);
        router.Poll(now, pointer);
        live.push_back(pointer);
    }
    ASSERT_TRUE(recorder.Close(error)) << error;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(path);

    PointerTimeline timeline;
    ASSERT_TRUE(PointerTimeline::Parse(text.str(), timeline, error)) << error;
    timeline.SetSteering(nullptr, 100.0f, [](int, int) {});
    EXPECT_EQ(timeline.FrameSteps().size(), inputs.size());
    Pointer replayed;
    for (std::size_t frame = 0; frame < inputs.size(); ++frame) {
        const double now = 0.25 * static_cast<double>(frame + 1);
        replayed.BeginFrame(now);
        timeline.Poll(now, replayed);
        const Pointer& want = live[frame];
        SCOPED_TRACE("frame " + std::to_string(frame) + " of\n" + text.str());
        EXPECT_EQ(replayed.WentDown(), want.WentDown());
        EXPECT_EQ(replayed.CameUp(), want.CameUp());
        EXPECT_EQ(replayed.IsHeld(), want.IsHeld());
        EXPECT_EQ(replayed.IsSteered(), want.IsSteered());
        EXPECT_EQ(replayed.Position(), want.Position());
        EXPECT_EQ(replayed.PressPosition(), want.PressPosition());
    }
}

}  // namespace
}  // namespace pinfall
