#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pinfall {

// What the player or a script asked of the pinfall program.
struct CommandLine {
    enum class Mode { Window, Headless, CheckScene, Screenshot, BenchRender, Help };

    Mode mode = Mode::Window;
    std::optional<std::string> scenePath;  // --scene: a file instead of the embedded alley
    std::optional<std::string> inputPath;  // --input: a pointer timeline to replay
    std::optional<std::string> dumpPath;   // --dump: the live scene as JSON at the end
    // --save: the saved game a window or headless run continues from and keeps up to date.
    std::optional<std::string> savePath;
    std::optional<std::string> recordPath;  // --record: the window's input as a timeline
    std::optional<std::string> checkPath;   // --check-scene
    std::optional<std::string> screenshotPath;
    bool autopilot = false;                 // --autopilot: the game plays itself
    std::optional<std::string> reportPath;  // --report: the autopilot's balance report (JSON)
    std::optional<std::string> plotPath;    // --plot: its money-over-time plot (PNG)
    bool soak = false;                      // --soak: check the run's health every game minute
    std::optional<double> seconds;          // game seconds to run
    bool overlay = false;                   // --overlay: the statistics overlay (F3) from the start
    bool openSettings = false;              // --open-settings: a screenshot of the settings panel
    // --quality: "high" (shadow map and anti-aliasing), "medium" (floor shadows and
    // anti-aliasing), "low" (floor shadows only) or "auto" (high on a graphics card, low on
    // a software rasteriser).
    std::string quality = "auto";
    std::uint64_t seed = 1;
    int width = 540;
    int height = 960;
    int volume = 70;  // --volume: the window's sound, 0 (silent) to 100
    int music = 60;   // --music: the music's share of that sound, 0 (none) to 100

    // Reads the arguments; on a bad one returns false with `error` saying which and why.
    static bool Parse(const std::vector<std::string>& args, CommandLine& out, std::string& error);
    static const char* Usage();
};

}  // namespace pinfall
