// The settings panel: what each press does to the values and the panel, that its presses
// never reach the game, and that what it sets is kept with the save and used at the next start.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/SettingsPanel.h"
#include "engine/render/PointerRouter.h"
#include "support/CaseName.h"
#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

using Control = SettingsPanel::Control;

// The middle of a control's rectangle on a 540 x 960 screen, origin bottom-left, measured
// from the picture the panel draws at that size.
Vec2 Spot(Control control) {
    switch (control) {
        case Control::Gear:
            return {494.0f, 914.0f};
        case Control::EffectsDown:
            return {110.0f, 650.0f};
        case Control::EffectsUp:
            return {430.0f, 650.0f};
        case Control::MusicDown:
            return {110.0f, 565.0f};
        case Control::MusicUp:
            return {430.0f, 565.0f};
        case Control::QualityLow:
            return {118.0f, 435.0f};
        case Control::QualityMedium:
            return {219.0f, 435.0f};
        case Control::QualityHigh:
            return {320.0f, 435.0f};
        case Control::QualityAuto:
            return {421.0f, 435.0f};
        case Control::Resume:
            return {270.0f, 332.0f};
        case Control::Quit:
            return {270.0f, 246.0f};
        case Control::Backdrop:
            return {270.0f, 120.0f};
        case Control::None:
            break;
    }
    return {270.0f, 480.0f};
}

TEST(SettingsPanel, EachControlIsFoundWhereItIsDrawnAndOnlyWhileOpen) {
    SettingsPanel panel({70, 60, "auto"});
    panel.SetScreen(540, 960);
    EXPECT_EQ(panel.ControlAt(Spot(Control::Gear)), Control::Gear);
    EXPECT_EQ(panel.ControlAt(Spot(Control::Resume)), Control::None);
    EXPECT_EQ(panel.ControlAt({270.0f, 480.0f}), Control::None);
    panel.Open();
    for (const Control control :
         {Control::Gear, Control::EffectsDown, Control::EffectsUp, Control::MusicDown,
          Control::MusicUp, Control::QualityLow, Control::QualityMedium, Control::QualityHigh,
          Control::QualityAuto, Control::Resume, Control::Quit, Control::Backdrop}) {
        EXPECT_EQ(panel.ControlAt(Spot(control)), control)
            << "at " << Spot(control).x << ", " << Spot(control).y;
    }
    // The layout grows with the screen: at twice the size, twice as far from the origin.
    panel.SetScreen(1080, 1920);
    EXPECT_EQ(panel.ControlAt(Spot(Control::QualityHigh) * 2.0f), Control::QualityHigh);
    EXPECT_EQ(panel.ControlAt(Spot(Control::Gear) * 2.0f), Control::Gear);
}

// A run of presses from a closed panel at 70 / 60 / auto, and what it leaves.
struct PressCase {
    std::string name;
    std::vector<Control> presses;
    SaveGame::Settings settings;
    bool open;
    bool quit;
    bool changes = false;  // whether a press changed a value on the way
};

void PrintTo(const PressCase& c, std::ostream* out) {
    *out << c.name;
}

class SettingsPanelPresses : public testing::TestWithParam<PressCase> {};

TEST_P(SettingsPanelPresses, LeaveTheValuesAndThePanelAsAPlayerExpects) {
    const PressCase& c = GetParam();
    SettingsPanel panel({70, 60, "auto"});
    panel.SetScreen(540, 960);
    bool changed = false;
    for (const Control control : c.presses) {
        // Closed, only the gear is the panel's; open, every press is.
        const bool panels = panel.IsOpen() || control == Control::Gear;
        EXPECT_EQ(panel.Press(Spot(control)), panels);
        changed = panel.TakeSettingsChanged() || changed;
    }
    EXPECT_EQ(panel.Settings(), c.settings);
    EXPECT_EQ(changed, c.changes);
    EXPECT_EQ(panel.IsOpen(), c.open);
    EXPECT_EQ(panel.QuitAsked(), c.quit);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsPanelPresses,
    testing::Values(
        PressCase{"gear opens", {Control::Gear}, {70, 60, "auto"}, true, false},
        PressCase{
            "gear again closes", {Control::Gear, Control::Gear}, {70, 60, "auto"}, false, false},
        PressCase{
            "resume closes", {Control::Gear, Control::Resume}, {70, 60, "auto"}, false, false},
        PressCase{"effects down a step",
                  {Control::Gear, Control::EffectsDown},
                  {60, 60, "auto"},
                  true,
                  false,
                  true},
        PressCase{"effects stop at 100",
                  {Control::Gear, Control::EffectsUp, Control::EffectsUp, Control::EffectsUp,
                   Control::EffectsUp},
                  {100, 60, "auto"},
                  true,
                  false,
                  true},
        PressCase{"music stops at 0",
                  {Control::Gear, Control::MusicDown, Control::MusicDown, Control::MusicDown,
                   Control::MusicDown, Control::MusicDown, Control::MusicDown, Control::MusicDown},
                  {70, 0, "auto"},
                  true,
                  false,
                  true},
        PressCase{"music up then effects down",
                  {Control::Gear, Control::MusicUp, Control::EffectsDown},
                  {60, 70, "auto"},
                  true,
                  false,
                  true},
        PressCase{"each quality",
                  {Control::Gear, Control::QualityLow},
                  {70, 60, "low"},
                  true,
                  false,
                  true},
        PressCase{"medium",
                  {Control::Gear, Control::QualityMedium},
                  {70, 60, "medium"},
                  true,
                  false,
                  true},
        PressCase{"high then auto again",
                  {Control::Gear, Control::QualityHigh, Control::QualityAuto},
                  {70, 60, "auto"},
                  true,
                  false,
                  true},
        PressCase{"the backdrop does nothing",
                  {Control::Gear, Control::Backdrop},
                  {70, 60, "auto"},
                  true,
                  false},
        PressCase{"closed, its buttons are the game's",
                  {Control::None, Control::EffectsDown},
                  {70, 60, "auto"},
                  false,
                  false},
        PressCase{"quit", {Control::Gear, Control::Quit}, {70, 60, "auto"}, true, true}),
    CaseName());

TEST(SettingsPanel, ClosedButtonsAreNotThePanels) {
    SettingsPanel panel({70, 60, "auto"});
    panel.SetScreen(540, 960);
    EXPECT_FALSE(panel.Press(Spot(Control::EffectsDown)));
    EXPECT_FALSE(panel.Press(Spot(Control::Quit)));
    EXPECT_FALSE(panel.QuitAsked());
    EXPECT_TRUE(panel.Press(Spot(Control::Gear)));
    EXPECT_TRUE(panel.TakeOpened());
    EXPECT_FALSE(panel.TakeOpened());
}

// What a drag does to the player of the carrying scene with the panel between the window's
// events and the game, as the window wires them: the distance walked.
float WalkedByDrag(Vec2 from, Vec2 to) {
    GameTestScene world;
    EXPECT_TRUE(world.loaded) << world.Problems();
    PointerRouter router;
    SettingsPanel panel({70, 60, "auto"});
    panel.SetScreen(540, 960);
    panel.Attach(router);
    world.loop.SetPointerSource(&router);
    world.Start();
    world.Step(5);
    const Vec3 start = world.PlayerTransform().Position();
    router.MouseDown(from);
    world.Step();
    for (int i = 1; i <= 10; ++i) {
        router.MouseMove(from + (to - from) * (static_cast<float>(i) / 10.0f));
        world.Step();
    }
    world.Step(60);
    router.MouseUp(to);
    world.Step();
    const Vec3 moved = world.PlayerTransform().Position() - start;
    return std::sqrt(moved.x * moved.x + moved.z * moved.z);
}

TEST(SettingsPanel, ADragFromTheGearNeverWalksThePlayer) {
    const Vec2 gear = Spot(Control::Gear);
    // The same drag started beside the gear walks: the test would see a walk.
    EXPECT_GT(WalkedByDrag(gear - Vec2{0.0f, 100.0f}, gear - Vec2{200.0f, 300.0f}), 1.0f);
    EXPECT_EQ(WalkedByDrag(gear, gear - Vec2{200.0f, 200.0f}), 0.0f);
}

TEST(SettingsPanel, TheRouterIgnoresTheClaimedPressUntilItLetsGo) {
    PointerRouter router;
    SettingsPanel panel({70, 60, "auto"});
    panel.SetScreen(540, 960);
    panel.Attach(router);
    Pointer pointer;
    router.FingerDown(1, Spot(Control::Gear), 0.0);
    router.FingerMove(1, {100.0f, 100.0f});
    router.Poll(0.0, pointer);
    EXPECT_FALSE(pointer.IsHeld());
    EXPECT_TRUE(panel.IsOpen());
    router.FingerUp(1, {100.0f, 100.0f}, 0.1);
    router.Poll(0.1, pointer);
    EXPECT_FALSE(pointer.CameUp());
    // Resumed, a press off the gear is the game's again.
    ASSERT_TRUE(panel.Press(Spot(Control::Resume)));
    router.MouseDown({270.0f, 480.0f});
    router.Poll(0.2, pointer);
    EXPECT_TRUE(pointer.IsHeld());
}

int RunShell(const std::string& command, std::string& output) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, n);
    }
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Run inside the virtual display: the window with --save, its gear and panel clicked in
// window coordinates (origin top-left) as CLICKS lists them ("x,y ..."), the last one Quit.
constexpr const char* kClickScript = R"(
set -u
"$PINFALL" --save save.json "$@" > window.log 2>&1 &
game=$!
for i in $(seq 100); do
  w=$(xdotool search --name '^Pinfall$' 2>/dev/null | head -1)
  [ -n "$w" ] && break
  sleep 0.1
done
[ -n "$w" ] || { echo "no window appeared"; kill $game; exit 1; }
xdotool windowfocus --sync "$w"
sleep 0.4
for spot in $CLICKS; do
  xdotool mousemove --window "$w" ${spot%,*} ${spot#*,} click 1
  sleep 0.25
done
for i in $(seq 50); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
kill -0 $game 2>/dev/null && { echo "Quit did not end the game"; kill $game; exit 1; }
wait $game
)";

// A window spot of a control: the bottom-left spot flipped to the top-left origin.
std::string Click(Control control) {
    const Vec2 at = Spot(control);
    return std::to_string(static_cast<int>(at.x)) + "," +
           std::to_string(960 - static_cast<int>(at.y));
}

TEST(SettingsPanel, WhatItSetsIsSavedAndTheNextStartUsesIt) {
    std::string output;
    ASSERT_EQ(RunShell("command -v xdotool", output), 0)
        << "xdotool is missing (scripts/packages.txt lists it): " << output;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pinfall-settings-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "clicks.sh") << kClickScript;
    const auto play = [&](const std::vector<Control>& controls) {
        std::string clicks;
        for (const Control control : controls) {
            clicks += Click(control) + " ";
        }
        std::string log;
        const int status = RunShell(
            "cd " + folder.string() + " && PINFALL=" + PINFALL_EXE + " CLICKS='" + clicks +
                "' ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" xvfb-run -a -s '-screen 0 "
                "1280x1024x24' bash clicks.sh",
            log);
        std::ifstream in(folder / "save.json");
        const nlohmann::json save = nlohmann::json::parse(in, nullptr, false);
        EXPECT_EQ(status, 0) << log;
        return save.is_object() ? save.value("settings", nlohmann::json()) : nlohmann::json();
    };
    // A new save starts from the command line's values (70 and 60, auto).
    EXPECT_EQ(play({Control::Gear, Control::EffectsDown, Control::QualityLow, Control::Quit}),
              (nlohmann::json{{"effectsVolume", 60}, {"musicVolume", 60}, {"quality", "low"}}));
    // The next start takes them from the save: a step down from 60, and low kept.
    EXPECT_EQ(play({Control::Gear, Control::EffectsDown, Control::MusicUp, Control::Quit}),
              (nlohmann::json{{"effectsVolume", 50}, {"musicVolume", 70}, {"quality", "low"}}));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace pinfall::test
