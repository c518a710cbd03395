// The program's pictures of played moments: `--screenshot` after a scripted walk, drawn
// under a virtual display, compared with the same run replayed headless in this process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/PngFile.h"
#include "platform/ui/Camera.h"
#include "support/GameTestScene.h"
#include "support/ProgramRun.h"

namespace pinfall::test {
namespace {

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("pinfall-app-" + std::to_string(getpid()) + "-" + name))
        .string();
}

// A walk to the right for a second, then standing: the same for both runs.
constexpr const char* kWalk = "0.50 down 270 300\n0.55 move 370 300\n1.50 up 370 300\n";
constexpr double kSeconds = 2.0;

// Whether the player's magenta shirt shows within `radius` pixels of `at` (from the bottom).
bool ShirtNear(const RgbaImage& image, Vec3 at, int radius) {
    const int cx = static_cast<int>(at.x);
    const int cy = image.height - 1 - static_cast<int>(at.y);
    for (int y = std::max(0, cy - radius); y <= std::min(image.height - 1, cy + radius); ++y) {
        for (int x = std::max(0, cx - radius); x <= std::min(image.width - 1, cx + radius); ++x) {
            const std::uint8_t* p = image.At(x, y);
            if (p[0] > 120 && p[0] > p[1] + 70 && p[2] > p[1] + 30 && p[0] > p[2] + 20) {
                return true;
            }
        }
    }
    return false;
}

TEST(ScreenshotCommand, DrawsThePlayedMomentWithTheFigureWhereTheCameraProjectsIt) {
    const std::string timeline = TempPath("walk.txt");
    const std::string png = TempPath("walk.png");
    std::ofstream(timeline) << kWalk;
    std::string output;
    // The GL driver and the X libraries keep allocations of their own to the end: a sanitizer
    // build checks the drawing program for every error but those leaks.
    const int status = RunShell(
        "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" xvfb-run -a -s '-screen 0 1280x1024x24' " +
            std::string(PINFALL_EXE) + " --screenshot " + png + " --input " + timeline +
            " --seconds 2",
        output);
    ASSERT_EQ(status, 0) << output;
    RgbaImage image;
    std::string error;
    ASSERT_TRUE(PngFile::Read(png, image, error)) << error;
    std::filesystem::remove(png);
    std::filesystem::remove(timeline);

    // The same run, headless: where did the figure get to, and where does the camera see it?
    GameTestScene world(ReadFixture("../../assets/scenes/alley.json"), true);
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    PointerTimeline::Parse(kWalk, world.pointer, error);
    const Vec3 start = world.PlayerTransform().Position();
    world.RunSeconds(kSeconds);
    const Vec3 figure = world.PlayerTransform().Position();
    ASSERT_GT(figure.x, start.x + 2.0f) << "the timeline walks the figure to the right";
    const Camera& camera = *Camera::Main(world.scene);
    const Vec3 chest = camera.WorldToScreenPoint(figure + Vec3{0, 1.1f, 0});
    const Vec3 before = camera.WorldToScreenPoint(start + Vec3{0, 1.1f, 0});
    EXPECT_TRUE(ShirtNear(image, chest, 8)) << "no figure at " << chest.x << "," << chest.y;
    // Where the figure started is no longer magenta (the camera follows, so it is elsewhere).
    EXPECT_FALSE(ShirtNear(image, before, 4))
        << "still a figure at " << before.x << "," << before.y;
}

TEST(ScreenshotCommand, WithoutADisplayItNamesTheHeadlessCommand) {
    std::string output;
    const int status = RunShell(
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " + std::string(PINFALL_EXE),
        output);
    EXPECT_EQ(status, 2) << output;
    EXPECT_NE(output.find("--headless --seconds 60"), std::string::npos) << output;
    EXPECT_NE(output.find("./play --headless"), std::string::npos) << output;
    EXPECT_EQ(output.find("xvfb-run"), std::string::npos) << "not for a headless run: " << output;
}

}  // namespace
}  // namespace pinfall::test
