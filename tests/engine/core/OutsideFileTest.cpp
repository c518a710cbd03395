/*
 * Checks the helpers for data from outside the program: quoting arbitrary bytes so they can be
 * shown in a message, reading a whole file under a size limit, and writing one with failures
 * reported. The file tests use real paths, among them a pipe, a directory and device files, so
 * they depend on a Unix-like system.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "engine/core/OutsideFile.h"
#include "engine/core/TextEcho.h"

namespace pinfall::test {
namespace {

TEST(TextEcho, EveryByteShowsAndTheLengthSaysWhenSomethingWasEscapedOrCut) {
    struct Case {
        // A std::string, since one case contains a zero byte that would end a C string.
        std::string text;
        std::string quoted;
    };
    // The count is the raw length, not the printed one: "tab\tline\n" has 3 + 1 + 4 + 1 = 9 bytes.
    // A backslash is doubled only when something else in the text is escaped, as the last two
    // cases show.
    for (const Case& c : {
             Case{"Ball", "\"Ball\""},
             Case{"Caf\xC3\xA9 \xE2\x80\xA6", "\"Caf\xC3\xA9 \xE2\x80\xA6\""},  // UTF-8 stays
             Case{std::string("a\0b", 3), "\"a\\x00b\" (3 bytes)"},
             Case{"tab\tline\n", "\"tab\\tline\\n\" (9 bytes)"},
             Case{"\x1b[2J", "\"\\x1b[2J\" (4 bytes)"},
             Case{"bad \xFF byte", "\"bad \\xff byte\" (10 bytes)"},
             Case{"\xC0\xAF", "\"\\xc0\\xaf\" (2 bytes)"},  // an overlong '/'
             Case{"back\\slash\x01", "\"back\\\\slash\\x01\" (11 bytes)"},
             Case{"back\\slash", "\"back\\slash\""},
         }) {
        EXPECT_EQ(TextEcho::Quoted(c.text), c.quoted);
    }
    // The text is cut after 3 bytes, but the count still gives all 8.
    EXPECT_EQ(TextEcho::Quoted("abcdefgh", 3), "\"abc\xE2\x80\xA6\" (8 bytes)");
    EXPECT_EQ(TextEcho::Named(std::string("x\0", 2)), "'x\\x00' (2 bytes)");
}

class OutsideFileTest : public ::testing::Test {
  protected:
    // The process id keeps test runs going on at the same time from sharing files.
    std::string Path(const std::string& name) const {
        return ::testing::TempDir() + "outside-" + std::to_string(getpid()) + "-" + name;
    }
};

TEST_F(OutsideFileTest, ReadsOnlyRegularFilesWithinTheLimit) {
    const std::string good = Path("good.txt");
    std::ofstream(good) << "twelve bytes";
    const std::string fifo = Path("fifo");
    ::unlink(fifo.c_str());
    // mkfifo fails on an existing path, hence the unlink before it. Nothing ever writes to this
    // pipe, so an ordinary blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    std::string text;
    std::string error;
    // The limit is inclusive: 12 bytes pass at 12 and are refused at 11 below.
    EXPECT_TRUE(OutsideFile::Read(good, 12, "the test file", text, error)) << error;
    EXPECT_EQ(text, "twelve bytes");

    struct Case {
        std::string path;
        std::size_t limit;
        std::string message;
    };
    for (const Case& c : {
             Case{good, 11, "the file is 12 bytes; the limit for the test file is 11 bytes"},
             Case{::testing::TempDir(), 100, "must be a regular file; this is a directory"},
             Case{fifo, 100, "must be a regular file; this is a pipe (FIFO)"},
             Case{"/dev/null", 100, "must be a regular file; this is a device"},
             Case{Path("missing"), 100, "cannot read the test file: no such file"},
         }) {
        error.clear();
        EXPECT_FALSE(OutsideFile::Read(c.path, c.limit, "the test file", text, error)) << c.path;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // The first case starts with the text of the good read still in place, so a failed read
        // has to clear it.
        EXPECT_TRUE(text.empty()) << c.path;
    }
    ::unlink(good.c_str());
    ::unlink(fifo.c_str());
}

TEST_F(OutsideFileTest, AWriteIsDoneOnlyWhenItReachedTheFileAndClosed) {
    const std::string path = Path("written.txt");
    std::string error;
    ASSERT_TRUE(OutsideFile::Write(path, "content", error)) << error;
    std::string back;
    ASSERT_TRUE(OutsideFile::Read(path, 100, "the written file", back, error)) << error;
    EXPECT_EQ(back, "content");

    // Opening /dev/full succeeds and the failure comes only when data is written out, which
    // buffering can delay until the flush or close.
    EXPECT_FALSE(OutsideFile::Write("/dev/full", "content", error));
    EXPECT_EQ(error, "/dev/full: writing failed: no space left on the device");
    EXPECT_FALSE(OutsideFile::Write(Path("no-such-folder/x.txt"), "content", error));
    EXPECT_NE(error.find("cannot be written: no such file"), std::string::npos) << error;
    ::unlink(path.c_str());
}

}  // namespace
}  // namespace pinfall::test
