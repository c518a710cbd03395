/*
 * Checks pointer input that is scripted in time: down, move and up events that take effect as the
 * scene steps, and the text form they are parsed from.
 */
#include <gtest/gtest.h>

#include "engine/input/PointerTimeline.h"
#include "support/TestWorld.h"

namespace pinfall::test {
namespace {

TEST(Pointer, DownAndUpLastOneFrameEachWhileHeldLastsBetween) {
    TestWorld world;
    world.pointer.Add(0.05, PointerTimeline::Action::Down, {100, 200});
    world.pointer.Add(0.10, PointerTimeline::Action::Move, {150, 200});
    world.pointer.Add(0.20, PointerTimeline::Action::Up, {160, 210});
    world.Start();
    std::string frames;
    for (int i = 0; i < 16; ++i) {
        world.Step();
        const Pointer& p = world.scene.GetPointer();
        // Down is tested before up, and up before held, so each frame adds exactly one letter even
        // if more than one of them is true.
        frames += p.WentDown() ? 'D' : (p.CameUp() ? 'U' : (p.IsHeld() ? 'h' : '.'));
    }
    // Down at 0.05 s is frame 3; up at 0.2 s is frame 12.
    EXPECT_EQ(frames, "..DhhhhhhhhU....");
    // The up event's own position counts, and it remains after the release.
    EXPECT_EQ(world.scene.GetPointer().Position(), (Vec2{160, 210}));
}

TEST(Pointer, TimelineParsesAndReportsBadLinesByNumber) {
    PointerTimeline timeline;
    std::string error;
    ASSERT_TRUE(
        PointerTimeline::Parse("# drag right\n0.5 down 270 300\n\n0.6 move 370 300 # far\n"
                               "1.0 up 370 300\n",
                               timeline, error))
        << error;
    // The comment line and the blank line add no events, and the comment after the move is
    // ignored.
    EXPECT_EQ(timeline.Events().size(), 3u);

    struct Case {
        const char* text;
        const char* error;
    };
    // Besides malformed lines, the parser refuses a position that is not a number, a negative
    // time, and a time earlier than the one before it.
    for (Case c : {Case{"0.5 down 1 2\nx down 1 2\n", "line 2: the time 'x'"},
                   Case{"0.5 press 1 2\n", "line 1: unknown action 'press'"},
                   Case{"0.5 down 1\n", "line 1: expected 'TIME down|move|up X Y'"},
                   Case{"0.5 down 1 nan\n", "line 1: the position '1 nan'"},
                   Case{"1.0 down 1 2\n0.5 up 1 2\n", "line 2: the time 0.5 is earlier"},
                   Case{"-1 down 1 2\n", "line 1: the time '-1'"}}) {
        PointerTimeline t;
        std::string e;
        EXPECT_FALSE(PointerTimeline::Parse(c.text, t, e)) << c.text;
        // Searching backwards from position 0 can match only at the start, so the message must
        // begin with the expected text but may continue after it.
        EXPECT_EQ(e.rfind(c.error, 0), 0u) << "got: " << e;
    }
}

}  // namespace
}  // namespace pinfall::test
