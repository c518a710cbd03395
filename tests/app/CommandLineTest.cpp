/*
 * Checks the game from outside: every test builds a command line, runs the built program in a
 * shell and judges it by its exit status and by fragments of what it printed. A run that is
 * carried out must end with status 0, a refused one with status 2 and a message naming the cause.
 * Tests that need an input file write it first and pass its path in the arguments; the later ones
 * also read back files the program wrote. The tests have no variables in common, only the
 * temporary folder, where a file written under a used name replaces the old one.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/ProgramRun.h"

namespace {

using pinfall::test::ProgramRun;

// Runs the pinfall program with `args` and collects what it printed.
ProgramRun Pinfall(const std::string& args) {
    // The shell splits `args` into words, so one string can hold several options; a path with a
    // space in it would arrive as two arguments.
    return pinfall::test::RunShell(std::string(PINFALL_EXE) + " " + args);
}

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
// before the path is handed to a run. TempDir() ends in a separator, so `name` is appended
// directly.
std::string WriteTemp(const std::string& name, const std::string& text) {
    std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

TEST(CommandLine, HeadlessRunReportsFramesAndGameSeconds) {
    ProgramRun run = Pinfall("--headless --seconds 1.5 --seed 3");
    EXPECT_EQ(run.status, 0) << run.output;
    // 1.5 s at 60 frames a second is 90 frames. The text stops before the wall time, which differs
    // from run to run.
    EXPECT_NE(run.output.find("frames 90, game seconds 1.500, wall seconds "), std::string::npos)
        << run.output;
}

TEST(CommandLine, HeadlessRunCountsTheSoundsAWindowWouldHavePlayed) {
    // At the start the player stands at the ball shelf and takes three balls; nothing else
    // happens in the first second and a half.
    ProgramRun run = Pinfall("--headless --seconds 1.5 --seed 3");
    EXPECT_EQ(run.status, 0) << run.output;
    // The leading newline ties the match to the start of a line. The text ends before the
    // door-swing count, so any number of those passes.
    EXPECT_NE(run.output.find("\nsounds pick-up 3, rack-clunk 0, pin-clatter 0, strike-cheer 0, "
                              "cash-ching 0, zone-fanfare 0, door-swing "),
              std::string::npos)
        << run.output;
}

TEST(CommandLine, BadArgumentsSayWhatIsWrongAndExitTwo) {
    struct Case {
        const char* args;
        const char* message;
    };
    // Each message is a fragment of what must be printed, so some rows leave out the end of a
    // sentence that another row checks, as the range after "whole number". The row with -1 shows
    // that a word starting with a dash is still taken as the option's value.
    for (Case c :
         {Case{"--bogus", "unknown argument '--bogus'"},
          Case{"--headless", "--headless needs --seconds S"},
          Case{"--headless --seconds -2", "--seconds '-2' is not a number"},
          Case{"--headless --seconds 1 --seed x", "--seed 'x' is not a whole number"},
          Case{"--seconds", "--seconds needs a value"},
          Case{"--screenshot a.png --size 10", "--size '10' is not WIDTHxHEIGHT"},
          Case{"--input t.txt", "--input works only with --headless or --screenshot"},
          Case{"--volume 101", "--volume '101' is not a whole number from 0 to 100"},
          Case{"--volume -1", "--volume '-1' is not a whole number"},
          Case{"--volume", "--volume needs a value"},
          Case{"--volume 7.5", "--volume '7.5' is not a whole number"},
          Case{"--volume loud", "--volume 'loud' is not a whole number"},
          Case{"--headless --seconds 1 --volume 50", "--volume works only in the window"},
          Case{"--music 101", "--music '101' is not a whole number from 0 to 100"},
          Case{"--music quiet", "--music 'quiet' is not a whole number"},
          Case{"--volume 50 --music", "--music needs a value"},
          Case{"--screenshot a.png --music 50", "--music works only in the window"},
          Case{"--headless --seconds 1 --report r.json", "--report, --plot and --soak work only"},
          Case{"--autopilot --plot p.png", "--report, --plot and --soak work only"},
          Case{"--headless --autopilot --seconds 1 --input t.txt", "cannot replay --input"},
          Case{"--check-scene a.json --autopilot", "--autopilot works only with"},
          Case{"--headless --autopilot --seconds 1 --report", "--report needs a value"},
          Case{"--headless --seconds 1 --save", "--save needs a value"},
          Case{"--screenshot a.png --save s.json", "--save works only in the window or with"},
          Case{"--headless --seconds 1 --record r.txt", "--record works only in the window"},
          Case{"--autopilot --record r.txt", "--record works only in the window"},
          Case{"--record", "--record needs a value"},
          Case{"--screenshot a.png --dump d.json", "--dump works only with --headless or in"}}) {
        ProgramRun run = Pinfall(c.args);
        // EXPECT rather than ASSERT, so one failing row does not hide the rows after it; the
        // arguments are printed to tell which row it was.
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << "\n" << run.output;
        EXPECT_NE(run.output.find("usage:"), std::string::npos) << c.args;
    }
    ProgramRun help = Pinfall("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--headless --seconds S"), std::string::npos);
}

// A recording plays its own frames, all of them, or up to --seconds and on at the fixed step.
TEST(CommandLine, ARecordingPlaysItsFramesAtTheirOwnSteps) {
    // These steps are sums of powers of two, so they add up exactly and a limit of 0.25 falls
    // right on the end of the first frame.
    const std::string recording = WriteTemp("frames.txt", "frame 0.25\nframe 0.125\nframe 0.125\n");
    struct Case {
        const char* seconds;
        const char* report;
    };
    // With no limit the three frames give 0.25 + 0.125 + 0.125 = 0.5 s. A limit of 1 leaves 0.5 s
    // after them, which is 30 more frames at 1/60 s, so 33 in all.
    for (Case c : {Case{"", "frames 3, game seconds 0.500,"},
                   Case{"--seconds 0.25", "frames 1, game seconds 0.250,"},
                   Case{"--seconds 1", "frames 33, game seconds 1.000,"}}) {
        ProgramRun run = Pinfall("--headless --input " + recording + " " + c.seconds);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.report), std::string::npos) << c.seconds << "\n" << run.output;
    }
}

TEST(CommandLine, MalformedTimelineLineIsReportedWithItsNumber) {
    // The first line is well formed, so the reported 2 proves that lines are counted from 1 and
    // that good ones count too.
    std::string path = WriteTemp("bad-timeline.txt", "0.1 down 10 10\n0.2 wiggle 10 10\n");
    ProgramRun run = Pinfall("--headless --seconds 1 --input " + path);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("line 2: unknown action 'wiggle'"), std::string::npos) << run.output;

    // A plain timeline has no frames of its own to play: the run needs a length.
    ProgramRun unbounded = Pinfall("--headless --input " + WriteTemp("walk.txt", "0.1 down 1 1\n"));
    EXPECT_EQ(unbounded.status, 2);
    EXPECT_NE(unbounded.output.find("--headless needs --seconds S"), std::string::npos)
        << unbounded.output;

    // The length is given here so that the refusal can come only from the file.
    ProgramRun missing = Pinfall("--headless --seconds 1 --input /nonexistent/timeline.txt");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("cannot read"), std::string::npos) << missing.output;
}

}  // namespace

namespace {

// Reads characters unformatted, so white space is kept. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(CommandLine, SameSeedSceneAndTimelineRepeatFrameForFrame) {
    // Walk right and up for a while, then let go: the run touches the player, the shelf's
    // random materials and the navigation mesh.
    std::string timeline = WriteTemp("walk.txt",
                                     "0.5 down 270 300\n0.6 move 370 300\n2.0 move 300 420\n"
                                     "3.0 up 300 420\n");
    std::string first = ::testing::TempDir() + "first.json";
    std::string second = ::testing::TempDir() + "second.json";
    std::string other = ::testing::TempDir() + "other.json";
    for (const std::string& dump : {first, second}) {
        ProgramRun run =
            Pinfall("--headless --seconds 6 --seed 5 --input " + timeline + " --dump " + dump);
        // ASSERT, because comparing dumps means nothing once a run has failed.
        ASSERT_EQ(run.status, 0) << run.output;
    }
    // Same seed and length but no timeline, so the input is the only thing that can make this dump
    // differ.
    ProgramRun still = Pinfall("--headless --seconds 6 --seed 5 --dump " + other);
    ASSERT_EQ(still.status, 0) << still.output;
    // Two unreadable dumps would both read as empty and compare equal; this rules that out.
    EXPECT_FALSE(ReadAll(first).empty());
    EXPECT_EQ(ReadAll(first), ReadAll(second));
    EXPECT_NE(ReadAll(first), ReadAll(other)) << "the timeline moved the player";

    ProgramRun reload = Pinfall("--check-scene " + first);
    EXPECT_EQ(reload.status, 0) << reload.output;
    // The whole output is compared, so any extra line printed beside the ok fails too.
    EXPECT_EQ(reload.output, "ok\n");
}

}  // namespace

namespace {

// The autopilot's run prints its table, writes the report and the plot, and passes its own
// soak checks over a few game minutes of the shipped alley.
TEST(CommandLine, AutopilotRunWritesItsReportAndPlot) {
    const std::string report = ::testing::TempDir() + "autopilot-report.json";
    const std::string plot = ::testing::TempDir() + "autopilot-plot.png";
    ProgramRun run = Pinfall("--headless --autopilot --soak --seconds 180 --seed 2 --report " +
                             report + " --plot " + plot);
    EXPECT_EQ(run.status, 0) << run.output;
    // 180 s is shown as minutes and seconds, 3:00.
    EXPECT_NE(run.output.find("balance: seed 2, 3:00 of game time"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("money check  ok"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("soak: ok"), std::string::npos) << run.output;
    std::ifstream json(report);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(json)),
                           std::istreambuf_iterator<char>());
    // A plain text search, so it also depends on the report putting one space after each colon.
    EXPECT_NE(text.find("\"name\": \"Zone lane 2\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"money_check\": \"ok\""), std::string::npos) << text;
    std::ifstream png(plot, std::ios::binary);
    // Zeroed so that a missing or short file leaves bytes that cannot match.
    char magic[4] = {};
    png.read(magic, 4);
    // A PNG file starts with a non-ASCII byte followed by these three letters, hence the offset of
    // 1. The explicit length is needed because the array has no terminator.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

}  // namespace
