// Broken outside input, one row per kind of fault: each is refused with a message that says
// where and what (exit 2), never with an abort, a hang or a silent success.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/ProgramRun.h"

namespace {

using pinfall::test::ProgramRun;

// Runs the pinfall program with `args`, stopped after a minute, and collects what it printed.
ProgramRun Pinfall(const std::string& args) {
    return pinfall::test::RunShell("timeout 60 " + std::string(PINFALL_EXE) + " " + args);
}

std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "broken-input-" + std::to_string(getpid()) + "-" + name;
}

std::string Write(const std::string& name, const std::string& text) {
    const std::string path = TempPath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string ShippedAlley() {
    std::ifstream in(std::string(PINFALL_SOURCE_DIR) + "/assets/scenes/alley.json");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The shipped alley with `from` replaced by `to` (which must be in it exactly once).
std::string Alley(const std::string& from, const std::string& to) {
    std::string text = ShippedAlley();
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

struct Row {
    std::string fault;               // what is wrong, for the failure message
    std::string args;                // the command line after the program name
    int status;                      // 2: refused; 3: stopped while playing with the fault report
    std::vector<std::string> words;  // what the message must say
};

void Check(const Row& row) {
    const ProgramRun run = Pinfall(row.args);
    EXPECT_EQ(run.status, row.status) << row.fault << "\n" << run.output;
    for (const std::string& word : row.words) {
        EXPECT_NE(run.output.find(word), std::string::npos)
            << row.fault << ": no '" << word << "' in\n"
            << run.output;
    }
    EXPECT_EQ(run.output.find("wrote"), std::string::npos) << row.fault;
}

TEST(BrokenInput, OutsideFilesAreRefusedWithWhatTheyAre) {
    const std::string fifo = TempPath("fifo");
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Past the timeline limit without writing 64 MiB: a sparse file.
    const std::string huge = Write("huge.txt", "");
    ASSERT_EQ(::truncate(huge.c_str(), 64 * 1024 * 1024 + 1), 0);
    const std::string dir = ::testing::TempDir();
    const std::string run = "--headless --seconds 0.1 ";
    for (const Row& row : std::vector<Row>{
             {"a directory as timeline",
              run + "--input " + dir,
              2,
              {"the input timeline must be a regular file; this is a directory"}},
             {"a device as timeline", run + "--input /dev/zero", 2, {"this is a device"}},
             {"a FIFO as timeline (no writer: must not block)",
              run + "--input " + fifo,
              2,
              {"this is a pipe (FIFO)"}},
             {"a timeline past its size limit",
              run + "--input " + huge,
              2,
              {"67108865 bytes", "the limit for the input timeline is 64 MiB"}},
             {"a timeline value that is no float",
              run + "--input " + Write("far.txt", "0.1 down 1e39 5\n"),
              2,
              {"line 1: the position '1e39 5' is not two numbers of pixels"}},
             {"a directory as scene",
              run + "--scene " + dir,
              2,
              {"a scene file must be a regular file; this is a directory"}},
             {"a FIFO as scene", "--check-scene " + fifo, 2, {"this is a pipe (FIFO)"}},
             {"a dump that cannot be written",
              run + "--dump /dev/full",
              2,
              {"/dev/full: writing failed: no space left on the device"}},
         }) {
        Check(row);
    }
    ::unlink(fifo.c_str());
    ::unlink(huge.c_str());
}

TEST(BrokenInput, ABadByteInAnEchoedTextHidesNothing) {
    // A NUL and an escape character (written as JSON escapes) in two keys: both problems are
    // reported, each byte shown.
    std::string scene = ShippedAlley();
    const std::string bin = R"("name": "Trash bin")";
    scene.replace(scene.find(bin), bin.size(), bin + R"(, "b\u0000d": 1)");
    const std::string count = R"("_maxCount": "maxCount")";
    scene.replace(scene.find(count), count.size(), count + R"(, "x\u001by": 2)");
    Check({"a NUL and an escape character in keys",
           "--check-scene " + Write("bytes.json", scene),
           2,
           {"b\\x00d", "x\\x1by"}});
}

// Faults that once showed only in play (a hang, an abort, a run without a player) are load
// faults now: `--check-scene` refuses the level, and so does a run, before the first frame.
// tests/scene/BrokenSceneTest.cpp has the table of every kind; these are the whole program.
TEST(BrokenInput, ALevelThatChecksAsBrokenDoesNotStartEither) {
    struct Level {
        std::string fault;
        std::string file;
        std::string words;
    };
    for (const Level& level : std::vector<Level>{
             {"a shelf whose item template is the player",
              Write("template-player.json",
                    Alley(R"("_itemTemplate": "ballTemplate")", R"("_itemTemplate": "player")")),
              "_itemTemplate: 'Player' is a placed object"},
             {"walkable ground far out of range",
              Write("far-floor.json", Alley(R"("position": [11.0, -0.5, 9.6])",
                                            R"("position": [10000000, -0.5, 9.6])")),
              "expected a number from -10000 to 10000, found the number 10000000"},
             {"walkable ground over more tiles than the mesh holds",
              Write("wide-floor.json", Alley(R"("NavSurface": {"size": [28, 1, 31.2]})",
                                             R"("NavSurface": {"size": [900, 1, 900]})")),
              "the mesh holds at most 4096 tiles"},
         }) {
        Check({level.fault + " (checked)", "--check-scene " + level.file, 2, {level.words}});
        Check({level.fault + " (run)",
               "--headless --seconds 1 --scene " + level.file,
               2,
               {"pinfall: the scene does not load:", level.words}});
    }
}

}  // namespace
