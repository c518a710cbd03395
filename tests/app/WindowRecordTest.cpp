// A window played with the mouse and the keys under a virtual display, its input recorded,
// then replayed headless: the replay ends in the window's own final dump, byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/ProgramRun.h"

namespace pinfall::test {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Run inside the virtual display: the window, then a player's hands through xdotool (a drag,
// keys held alone and together, a resize mid-walk), then Escape.
constexpr const char* kPlayScript = R"(
set -u
"$PINFALL" --record rec.txt --dump window.json > window.log 2>&1 &
game=$!
for i in $(seq 100); do
  w=$(xdotool search --name '^Pinfall$' 2>/dev/null | head -1)
  [ -n "$w" ] && break
  sleep 0.1
done
[ -n "$w" ] || { echo "no window appeared"; kill $game; exit 1; }
xdotool windowfocus --sync "$w"
sleep 0.4
xdotool mousemove --window "$w" 270 500 mousedown 1
sleep 0.2
xdotool mousemove --window "$w" 380 520
sleep 0.5
xdotool mouseup 1
sleep 0.2
xdotool keydown d
sleep 0.4
xdotool keydown w
sleep 0.3
xdotool windowsize "$w" 720 600
sleep 0.3
xdotool keyup d
sleep 0.3
xdotool keyup w
sleep 0.3
xdotool key Escape
wait $game
)";

TEST(WindowRecord, AReplayedRecordingEndsInTheWindowsOwnDump) {
    std::string output;
    ASSERT_EQ(RunShell("command -v xdotool", output), 0)
        << "xdotool is missing (scripts/packages.txt lists it): " << output;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pinfall-record-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "play.sh") << kPlayScript;
    output.clear();
    const int played =
        RunShell("cd " + folder.string() + " && PINFALL=" + PINFALL_EXE +
                     " ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" xvfb-run -a -s '-screen 0 "
                     "1280x1024x24' bash play.sh",
                 output);
    const std::string windowLog = ReadFile(folder / "window.log");
    ASSERT_EQ(played, 0) << output << windowLog;
    const std::string recording = ReadFile(folder / "rec.txt");
    // The recording holds what the test did, so the comparison below has something to show.
    for (const char* line : {" down ", " move ", " up ", " key-down d", " key-down w", " key-up w",
                             " size 540 960", " size 720 600", "frame "}) {
        EXPECT_NE(recording.find(line), std::string::npos) << "no '" << line << "' in\n"
                                                           << recording;
    }
    output.clear();
    const int replayed = RunShell("cd " + folder.string() + " && " + PINFALL_EXE +
                                      " --headless --input rec.txt --dump replay.json",
                                  output);
    ASSERT_EQ(replayed, 0) << output;
    const std::string window = ReadFile(folder / "window.json");
    const std::string replay = ReadFile(folder / "replay.json");
    ASSERT_FALSE(window.empty()) << windowLog;
    EXPECT_TRUE(window == replay) << "the replay's dump differs from the window's; recording:\n"
                                  << recording;
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace pinfall::test
