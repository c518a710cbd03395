/*
 * Checks scripted pointer input from its text form to what a scene sees in each frame. Parse turns
 * lines into timed events and frame steps, TimelineRecorder writes such lines, and a round trip
 * through a real file must lose nothing. The tests that play a timeline step a TestWorld and write
 * one character per frame, so that the length and place of a press can be read from a string.
 * Events have to be added before the world is stepped past their times.
 */
#include <gtest/gtest.h>

#include "engine/input/PointerTimeline.h"
#include "engine/input/TimelineRecorder.h"
#include "support/TestWorld.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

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
        // The order of the tests matters: a frame in which the pointer went down or came up shows
        // as D or U, and h is left for the held frames between them.
        frames += p.WentDown() ? 'D' : (p.CameUp() ? 'U' : (p.IsHeld() ? 'h' : '.'));
    }
    // Down at 0.05 s is frame 3; up at 0.2 s is frame 12.
    EXPECT_EQ(frames, "..DhhhhhhhhU....");
    // After the release the pointer stays where it came up.
    EXPECT_EQ(world.scene.GetPointer().Position(), (Vec2{160, 210}));
}

TEST(Pointer, TimelineParsesAndReportsBadLinesByNumber) {
    PointerTimeline timeline;
    std::string error;
    // The comment line, the empty line and the trailing comment must add nothing, so five lines
    // give three events.
    ASSERT_TRUE(
        PointerTimeline::Parse("# drag right\n0.5 down 270 300\n\n0.6 move 370 300 # far\n"
                               "1.0 up 370 300\n",
                               timeline, error))
        << error;
    EXPECT_EQ(timeline.Events().size(), 3u);

    struct Case {
        const char* text;
        const char* error;
    };
    for (Case c : {Case{"0.5 down 1 2\nx down 1 2\n", "line 2: the time 'x'"},
                   Case{"0.5 press 1 2\n", "line 1: unknown action 'press'"},
                   Case{"0.5 down 1\n", "line 1: expected 'TIME down|move|up X Y'"},
                   Case{"0.5 down 1 nan\n", "line 1: the position '1 nan'"},
                   Case{"1.0 down 1 2\n0.5 up 1 2\n", "line 2: the time 0.5 is earlier"},
                   Case{"-1 down 1 2\n", "line 1: the time '-1'"},
                   Case{"0.5 key-down q\n", "line 1: unknown key 'q'"},
                   Case{"0.5 key-up\n", "line 1: expected 'TIME key-down|key-up KEY'"},
                   Case{"0.5 stick 1.5 0\n", "line 1: the stick's tilt '1.5 0'"},
                   Case{"0.5 stick 0\n", "line 1: expected 'TIME stick X Y'"},
                   Case{"0 size 540 0\n", "line 1: the size '540 0'"},
                   Case{"0 size 54.5 960\n", "line 1: the size '54.5 960'"},
                   Case{"frame\n", "line 1: expected 'frame SECONDS'"},
                   Case{"frame 0.1\nframe -0.1\n", "line 2: the frame step '-0.1'"},
                   Case{"frame 2\n", "line 1: the frame step '2'"},
                   Case{"0.5\n", "line 1: expected 'TIME down|move|up X Y'"}}) {
        // A new timeline and message for each case, so nothing left by one bad text can affect the
        // next.
        PointerTimeline t;
        std::string e;
        EXPECT_FALSE(PointerTimeline::Parse(c.text, t, e)) << c.text;
        // Searching backwards from position 0 can match only at the very beginning, so this asks
        // whether the message starts with the expected text; its ending may vary.
        EXPECT_EQ(e.rfind(c.error, 0), 0u) << "got: " << e;
    }
}

// What a window records reads back as the same events, to the bit, and the same frame steps.
TEST(Pointer, ARecordingReadsBackToTheBit) {
    // The process number keeps test processes that run at the same time from writing to one file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("pinfall-record-" + std::to_string(getpid()) + ".txt"))
                                 .string();
    // A double with no short decimal form, so it survives only if the recorder writes enough
    // digits.
    const double late = 1.0 / 3.0 + 1234.5678;
    {
        TimelineRecorder recorder;
        std::string error;
        // The header has two lines on purpose: if the second were not written as a comment too,
        // Parse would refuse the file.
        ASSERT_TRUE(recorder.Open(path, "a test\nof two lines", error)) << error;
        recorder.Frame(0.016712345f);
        recorder.Size(0.016712345, 1080, 1920);
        recorder.Pointer(0.1, PointerTimeline::Action::Down, {270.5f, 1.0f / 3.0f});
        recorder.Key(0.2, SteeringDrag::Key::Left, true);
        recorder.Stick(0.3, {-0.123456789f, 1.0f});
        recorder.Frame(1.0f / 3.0f);
        recorder.Key(late, SteeringDrag::Key::Left, false);
        // Closed before the file is read, so that what was recorded has reached it.
        ASSERT_TRUE(recorder.Close(error)) << error;
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // Removed before the contents are checked, so a failure there leaves no file behind; the text
    // is already in memory.
    std::filesystem::remove(path);
    PointerTimeline timeline;
    std::string error;
    ASSERT_TRUE(PointerTimeline::Parse(text.str(), timeline, error)) << error << "\n" << text.str();
    // Frame steps are kept in a list of their own, so seven recorded calls come back as two steps
    // and five events.
    ASSERT_EQ(timeline.FrameSteps(), (std::vector<float>{0.016712345f, 1.0f / 3.0f}));
    const auto& events = timeline.Events();
    // An ASSERT, because the lines below index the events and would read past the end of a shorter
    // list.
    ASSERT_EQ(events.size(), 5u) << text.str();
    EXPECT_EQ(events[0].action, PointerTimeline::Action::Size);
    EXPECT_EQ(events[0].width, 1080);
    EXPECT_EQ(events[0].height, 1920);
    EXPECT_EQ(events[1].position, (Vec2{270.5f, 1.0f / 3.0f}));
    EXPECT_EQ(events[2].key, SteeringDrag::Key::Left);
    EXPECT_EQ(events[3].position, (Vec2{-0.123456789f, 1.0f}));
    // Exact equality is meant: the nearest other double would be a failed round trip.
    EXPECT_EQ(events[4].time, late);
    EXPECT_EQ(events[4].action, PointerTimeline::Action::KeyUp);
}

TEST(Pointer, ARecordingThatCannotBeWrittenSaysWhy) {
    TimelineRecorder recorder;
    std::string error;
    EXPECT_FALSE(recorder.Open("/nonexistent-folder/rec.txt", "", error));
    EXPECT_NE(error.find("/nonexistent-folder/rec.txt"), std::string::npos) << error;
    // A full disk: the writes fail at the flush, the close says why.
    TimelineRecorder full;
    // On Linux this device opens normally and refuses every write with ENOSPC, so opening must
    // succeed and the fault can show only later.
    ASSERT_TRUE(full.Open("/dev/full", "header", error)) << error;
    full.Frame(0.1f);
    // Pushes the buffered text out, so the write has already failed when Close is asked for the
    // outcome.
    full.Flush();
    EXPECT_FALSE(full.Close(error));
    EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
}

// Key lines steer the same drag a window's keys do, on the screen's centre.
TEST(Pointer, KeyLinesSteerADragFromTheScreensCentre) {
    TestWorld world;
    world.pointer.SetSteering(nullptr, 100.0f, nullptr);
    // The form of Add that takes a time, an action and a position has no place for a key, so the
    // event is built by hand.
    PointerTimeline::Event down{0.05, PointerTimeline::Action::KeyDown, {}};
    down.key = SteeringDrag::Key::D;
    // Copied after the key is set, so that the release names the same key as the press.
    PointerTimeline::Event up = down;
    up.time = 0.2;
    up.action = PointerTimeline::Action::KeyUp;
    world.pointer.Add(down);
    world.pointer.Add(up);
    world.Start();
    std::string frames;
    for (int i = 0; i < 14; ++i) {
        world.Step();
        const Pointer& p = world.scene.GetPointer();
        frames += p.WentDown() ? 'D' : (p.CameUp() ? 'U' : (p.IsHeld() ? 'h' : '.'));
        // The sixth frame, three after the press in the third, with the key still held. By then
        // the drag must have moved at least 100 to the right of its starting point.
        if (i == 5) {
            EXPECT_TRUE(p.IsSteered());
            EXPECT_EQ(p.PressPosition(), (Vec2{270, 480}));
            EXPECT_GE(p.Position().x - 270.0f, 100.0f);
        }
    }
    // The same frames as for a real press at 0.05 s and release at 0.2 s: down in frame 3, up in
    // frame 12.
    EXPECT_EQ(frames, "..DhhhhhhhhU..");
}

}  // namespace
}  // namespace pinfall::test
