#include "app/WindowRun.h"
#include "app/WindowSound.h"

#include <epoxy/gl.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "app/SaveGame.h"
#include "scene/EmbeddedAssetStore.h"
#endif

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Console.h"
#include "app/HeadlessRun.h"
#include "app/RunFault.h"
#include "app/SaveKeeper.h"
#include "app/SceneCommands.h"
#include "app/SettingsPanel.h"
#include "app/autopilot/Autopilot.h"
#include "engine/input/PointerTimeline.h"
#include "engine/input/TimelineRecorder.h"
#include "engine/render/FramePacer.h"
#include "engine/render/FrameTimer.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/PngFile.h"
#include "engine/render/PointerRouter.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlWindowBackend.h"
#include "game/player/Player.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Scene.h"
#include "platform/ui/Screen.h"

namespace pinfall {

namespace {

// The moment the render benchmark draws, in game seconds: long enough for the eight-lane
// hall to fill with customers. And the untimed draws of it before the timed ones.
constexpr double kRenderBenchMomentSeconds = 150.0;
constexpr int kRenderBenchWarmUpDraws = 30;

// Says there is no display and names commands that work without one, with this program's
// own path (./play passes its arguments on, so `./play --headless ...` works as well).
void PrintNoDisplay(bool forPicture) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        // A path below the current folder is shortened and one outside it stays absolute:
        // /opt/game/build/pinfall becomes build/pinfall when run from /opt/game, but is kept whole
        // from /tmp, where the relative form would begin by climbing out.
        const std::filesystem::path relative =
            std::filesystem::proximate(self, std::filesystem::current_path(error), error);
        if (!error && !relative.empty() && *relative.begin() != "..") {
            self = relative;
        }
    }
    const std::string program = error || self.empty() ? "pinfall" : self.string();
    std::fprintf(stderr,
                 "pinfall: no display to open a window on. Without one, the game runs "
                 "headless: `%s --headless --seconds 60` (or `./play --headless --seconds 60` "
                 "from the source folder).\n",
                 program.c_str());
    if (forPicture) {
        std::fprintf(stderr,
                     "pinfall: drawing needs a display; a virtual one does: "
                     "`xvfb-run -a %s --screenshot shot.png`\n",
                     program.c_str());
    }
}

// high: the shadow map and multisampling; medium: floor shadows and multisampling; low:
// floor shadows alone; auto: high on a graphics card, low on a software rasteriser. The
// command line has checked the name.
RenderQuality QualityNamed(const std::string& name) {
    RenderQuality quality;
    quality.shadows = name == "auto"   ? RenderQuality::Shadows::Auto
                      : name == "high" ? RenderQuality::Shadows::Map
                                       : RenderQuality::Shadows::Floor;
    quality.samples = name == "auto" ? 0 : (name == "low" ? 1 : 4);
    return quality;
}

// The window, the GL context and the renderer, opened together.
struct Window {
    // Declared before the renderer because members are destroyed in reverse order: the renderer
    // goes first, while the backend that opened the GL context still exists.
    SdlWindowBackend backend;
    std::unique_ptr<Renderer> renderer;
};

// Opens the window and the renderer; prints why not and gives the exit code on failure.
bool OpenWindow(Window& window, const CommandLine& command, int width, int height, bool visible,
                int& exitCode) {
    // An invisible window is for drawing pictures (screenshots, the benchmark).
    const bool forPicture = !visible;
    WindowBackend::Options options;
    options.width = width;
    options.height = height;
    options.visible = visible;
    options.resizable = visible;
    std::string error;
    bool noDisplay = false;
    if (!window.backend.Open(options, error, noDisplay)) {
        if (noDisplay) {
            PrintNoDisplay(forPicture);
        } else {
            std::fprintf(stderr, "pinfall: %s\n", error.c_str());
        }
        exitCode = 2;
        return false;
    }
    window.renderer = Renderer::Create(window.backend.ShaderVersionLine(), error);
    if (window.renderer == nullptr) {
        std::fprintf(stderr, "pinfall: %s\n", error.c_str());
        exitCode = 1;
        return false;
    }
    window.renderer->SetQuality(QualityNamed(command.quality));
    return true;
}

Screen& ScreenOf(Scene& scene) {
    Screen* screen = scene.FindService<Screen>();
    if (screen == nullptr) {
        // Every scene gets one from the engine set-up; a run without it is a wiring fault.
        throw std::logic_error("the scene has no Screen service; install the engine services");
    }
    return *screen;
}

// Seconds since this process started, from the kernel's records.
double SecondsSinceProcessStart() {
    std::ifstream statFile("/proc/self/stat");
    std::ifstream uptimeFile("/proc/uptime");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    double uptime = 0.0;
    uptimeFile >> uptime;
    // Field 22 (start time in clock ticks) counts from after the command name's ')'.
    const std::size_t close = stat.rfind(')');
    // The search runs from the end because the command name may itself hold spaces or a ')'. A
    // missing ')' or an unread uptime gives -1.
    if (close == std::string::npos || uptime <= 0.0) {
        return -1.0;
    }
    // Skipping the ')' and the space after it puts field 3 first in the stream, which is why the
    // loop counts from 3; after 20 reads, field holds number 22.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    // Both times count from boot: with an uptime of 2501.2 s, a start at 250000 ticks and 100
    // ticks a second, the result is 2501.2 - 2500 = 1.2 s.
    return uptime - std::stod(field) / ticks;
}

// Resident memory in megabytes.
double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The kernel gives the figure in kB, and stod skips the leading spaces and stops at the
        // unit: 51200 kB gives 50.0. Without such a line the result is -1.
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return -1.0;
}

// Picks the nearest rank without interpolating, and takes the vector by value because it sorts it.
// Five values at 0.5 give 0.5 * 4 + 0.5 = 2.5, cut to index 2, the middle one; at 0.99 they give
// 4.46, cut to 4, the largest. An empty list gives 0.
double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const auto index =
        static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// What a window run keeps from one frame to the next. In the browser it lives on the heap
// after main returns, for the page calls a frame at a time.
struct WindowPlay {
    WindowPlay(const CommandLine& options, Scene& playing, std::unique_ptr<Window> opened,
               SoundMap soundMap, std::unique_ptr<SaveKeeper> keeper)
        : save(std::move(keeper)),
          window(std::move(opened)),
          scene(playing),
          screen(ScreenOf(playing)),
          loop(playing),
          pacer(window->backend.Now()),
          sounds(std::move(soundMap)),
          sound(playing, sounds, options.volume, options.music),
          overlay(options.overlay),
          panel({options.volume, options.music, options.quality}) {
        WindowBackend& backend = window->backend;
        screen.SetSize(backend.DrawableWidth(), backend.DrawableHeight());
        panel.SetScreen(backend.DrawableWidth(), backend.DrawableHeight());
        panel.Attach(pointer);
        window->renderer->SetScreenPanel(&panel.Look());
        loop.SetPointerSource(&pointer);
        pointer.SetSteering(&screen, Player::kFullDragPixels);
        // With --autopilot the game plays itself; the mouse and touches are still read, unused.
        if (options.autopilot) {
            autopilot = std::make_unique<Autopilot>(playing);
            loop.SetPointerSource(autopilot.get());
        }
        window->renderer->SetTouchGuides(true, Player::kFullDragPixels);
    }

    // What the settings panel set, heard, drawn and kept with the save from now on.
    void ApplySettings() {
        const SaveGame::Settings& settings = panel.Settings();
        sound.SetVolumes(settings.effectsVolume, settings.musicVolume);
        window->renderer->SetQuality(QualityNamed(settings.quality));
        if (save != nullptr) {
            save->SetSettings(settings);
        }
    }

    // Opens the --record file, if asked for, and has the router write into it; false (having
    // said why) when it cannot be written.
    bool StartRecording(const CommandLine& options) {
        if (!options.recordPath) {
            return true;
        }
        std::string header = "pinfall recording, seed " + std::to_string(options.seed) +
                             (options.scenePath ? ", scene " + *options.scenePath : "") +
                             "\nreplay: pinfall --headless --input FILE --seed " +
                             std::to_string(options.seed) +
                             (options.scenePath ? " --scene " + *options.scenePath : "");
        std::string error;
        if (!recorder.Open(*options.recordPath, header, error)) {
            Console::Line(stderr, "pinfall: " + error);
            return false;
        }
        pointer.SetRecorder(&recorder);
        return true;
    }

    // The scene itself where the run must keep it alive (the browser's), gone last.
    std::unique_ptr<Scene> ownedScene;
    std::unique_ptr<SaveKeeper> save;  // --save, or null
    std::unique_ptr<Window> window;
    Scene& scene;
    Screen& screen;
    FrameTimer timer;
    FrameLoop loop;
    PointerRouter pointer;
    TimelineRecorder recorder;
    std::unique_ptr<Autopilot> autopilot;
    FramePacer pacer;
    // What the game's events sound like; the sound below reads it for as long as it plays.
    SoundMap sounds;
    WindowSound sound;
    bool overlay;
    SettingsPanel panel;
    bool wasPaused = false;
    std::vector<std::string> overlayLines;
    double overlayRefresh = 0.0;
    // When the next frame is due, on the backend's clock (the browser's calls come at the
    // display's rate, which may be faster than the game's).
    double nextFrameDue = 0.0;
};

// What the loop does once a frame is over: stop, wait for an event (paused), or sleep
// until the next frame is due. The browser paces frames itself and only heeds `quit`.
struct FrameOutcome {
    bool quit = false;
    int waitForEventsMilliseconds = 0;
    double sleepSeconds = 0.0;
};

// One turn of the window loop: the events, then (unless paused) a step of the game, its
// sound and its picture.
FrameOutcome PlayFrame(WindowPlay& play) {
    WindowBackend& backend = play.window->backend;
    WindowEvents events;
    backend.PumpEvents(play.pointer, events);
    FrameOutcome outcome;
    if (events.quit || play.panel.QuitAsked()) {
        if (play.save != nullptr) {
            play.save->Save();
        }
        outcome.quit = true;
        return outcome;
    }
    if (events.toggleOverlay) {
        play.overlay = !play.overlay;
        play.overlayRefresh = 0.0;
    }
    if (events.resized) {
        play.screen.SetSize(backend.DrawableWidth(), backend.DrawableHeight());
        play.panel.SetScreen(backend.DrawableWidth(), backend.DrawableHeight());
    }
    if (events.toggleMute) {
        play.sound.ToggleMute();
    }
    if (play.panel.TakeOpened()) {
        play.pointer.Cancel();
    }
    if (play.panel.TakeSettingsChanged()) {
        play.ApplySettings();
    }
    const bool panelChanged = play.panel.TakeLookChanged();
    if (backend.IsPaused() || play.panel.IsOpen()) {
        // Time stands still; keep the picture up without using the processor, drawn again
        // only when the window needs it.
        play.sound.SetPaused(true);
        if (!play.wasPaused || events.resized || events.exposed || panelChanged) {
            play.window->renderer->Draw(play.scene, backend.DrawableWidth(),
                                        backend.DrawableHeight(), nullptr,
                                        backend.IsPaused() ? "Paused" : "");
            backend.Present();
        }
        play.wasPaused = true;
        outcome.waitForEventsMilliseconds = 100;
        return outcome;
    }
    if (play.wasPaused) {
        play.wasPaused = false;
        play.sound.SetPaused(false);
        play.pacer.Restart(backend.Now());
    }

    Scene& scene = play.scene;
    Renderer& renderer = *play.window->renderer;
    play.timer.BeginFrame();
    const float step = play.pacer.NextDelta(backend.Now());
    if (play.recorder.IsOpen()) {
        play.recorder.Frame(step);
    }
    play.loop.Step(step);
    if (play.save != nullptr) {
        play.save->AfterFrame();
    }
    play.sound.AfterFrame();
    play.timer.EndLogic(play.loop.LastStageTimes());
    if (play.overlay && backend.Now() >= play.overlayRefresh) {
        play.timer.OverlayLines(scene, renderer.Stats(), play.overlayLines);
        play.overlayRefresh = backend.Now() + 0.5;
    }
    renderer.Draw(scene, backend.DrawableWidth(), backend.DrawableHeight(),
                  play.overlay ? &play.overlayLines : nullptr);
    backend.Present();
    play.timer.EndDrawing();
    outcome.sleepSeconds = play.pacer.WaitBefore(backend.Now(), scene.GetTime().targetFrameRate);
    return outcome;
}

#ifdef __EMSCRIPTEN__
// The run the page plays, for the queries it exports; null until the first frame is set up.
WindowPlay* gBrowserPlay = nullptr;

// The browser's frame callback. Nothing above it catches: a fault ends the run here with
// the same report as natively, and the page is told. The scene is left as the fault left
// it, as a native run leaves it to the exit.
void BrowserFrame(void* state) {
    auto* play = static_cast<WindowPlay*>(state);
    // A 120 Hz display calls twice per frame the game asks for: the calls that come well
    // before the next frame is due are skipped, so the game plays at its own rate as
    // natively; a call a little early (the display's jitter) plays.
    constexpr double kEarlyCallSeconds = 0.004;
    WindowBackend& backend = play->window->backend;
    if (backend.Now() < play->nextFrameDue - kEarlyCallSeconds) {
        return;
    }
    try {
        const FrameOutcome outcome = PlayFrame(*play);
        if (outcome.quit) {
            emscripten_cancel_main_loop();
        }
        play->nextFrameDue = backend.Now() + outcome.sleepSeconds;
    } catch (...) {
        RunFault::Report(play->scene, std::current_exception());
        // A game that hit a fault is not saved over the last good save, as natively.
        play->save.reset();
        emscripten_cancel_main_loop();
        EM_ASM({
            if (Module.onGameFault) {
                Module.onGameFault();
            }
        });
    }
}
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
// What the page (and its tests) may ask of the run it plays.
extern "C" {

// Whether a run is set up to play frames (false when main stopped before, saying why).
EMSCRIPTEN_KEEPALIVE int pinfall_running() {
    return gBrowserPlay != nullptr ? 1 : 0;
}

// Frames played so far; 0 before the first.
EMSCRIPTEN_KEEPALIVE double pinfall_frame_count() {
    return gBrowserPlay == nullptr ? 0.0
                                   : static_cast<double>(gBrowserPlay->scene.GetTime().frameCount);
}

// Where the player stands on the floor, x and z; 0 without a player.
EMSCRIPTEN_KEEPALIVE float pinfall_player_x() {
    const Player* player =
        gBrowserPlay == nullptr ? nullptr : gBrowserPlay->scene.FindFirst<Player>();
    return player == nullptr ? 0.0f : player->GetTransform().Position().x;
}

EMSCRIPTEN_KEEPALIVE float pinfall_player_z() {
    const Player* player =
        gBrowserPlay == nullptr ? nullptr : gBrowserPlay->scene.FindFirst<Player>();
    return player == nullptr ? 0.0f : player->GetTransform().Position().z;
}

// The player's cash as a save keeps it (the wallet with the piles on their way to it); the
// wallet alone in a run without a save; 0 before the first frame.
EMSCRIPTEN_KEEPALIVE float pinfall_cash() {
    if (gBrowserPlay == nullptr) {
        return 0.0f;
    }
    if (gBrowserPlay->save != nullptr) {
        return gBrowserPlay->save->Cash();
    }
    const Player* player = gBrowserPlay->scene.FindFirst<Player>();
    return player == nullptr ? 0.0f : player->Cash();
}

// The level the page plays (the embedded alley), as its save names it: the page keeps the
// save under a key made of it. Callable before main.
EMSCRIPTEN_KEEPALIVE const char* pinfall_level() {
    static const std::string level =
        SaveGame::LevelHash(EmbeddedAssetStore().Read(kEmbeddedAlleyPath).value_or(""));
    return level.c_str();
}

// Saves the game now (the page calls it when it is hidden or closed). False without a
// save, or when it could not be written (the game has said why).
EMSCRIPTEN_KEEPALIVE int pinfall_save_now() {
    return gBrowserPlay != nullptr && gBrowserPlay->save != nullptr && gBrowserPlay->save->Save()
               ? 1
               : 0;
}

// Switches the drawing quality ("low", "medium", "high") while the game plays: the page
// measures its first frames where the browser hides what draws them. False for another name.
EMSCRIPTEN_KEEPALIVE int pinfall_set_quality(const char* name) {
    const std::string quality = name == nullptr ? "" : name;
    if (gBrowserPlay == nullptr || (quality != "low" && quality != "medium" && quality != "high")) {
        return 0;
    }
    gBrowserPlay->window->renderer->SetQuality(QualityNamed(quality));
    return 1;
}
}
#endif

int RunWindow(const CommandLine& commandLine, std::unique_ptr<Scene>& scene,
              std::unique_ptr<SaveKeeper> save) {
    CommandLine options = commandLine;
    if (save != nullptr) {
        save->SettleSettings(options.volume, options.music, options.quality);
    }
    SoundMap sounds;
    if (std::string error; !ReadSoundsForRun(*scene, sounds, error)) {
        Console::Line(stderr, "pinfall: " + error);
        return 2;
    }
    auto window = std::make_unique<Window>();
    int exitCode = 0;
    if (!OpenWindow(*window, options, options.width, options.height, true, exitCode)) {
        return exitCode;
    }
    auto play = std::make_unique<WindowPlay>(options, *scene, std::move(window), std::move(sounds),
                                             std::move(save));
    if (!play->StartRecording(options)) {
        return 2;
    }
#ifdef __EMSCRIPTEN__
    // The browser calls a frame at each of its animation frames; main returns meanwhile,
    // so the run keeps the scene and itself until the page goes.
    play->ownedScene = std::move(scene);
    gBrowserPlay = play.release();
    emscripten_set_main_loop_arg(BrowserFrame, gBrowserPlay, 0, 0);
    return 0;
#else
    while (true) {
        const FrameOutcome outcome = PlayFrame(*play);
        if (outcome.quit) {
            break;
        }
        if (outcome.waitForEventsMilliseconds > 0) {
            play->window->backend.WaitForEvents(outcome.waitForEventsMilliseconds);
        } else {
            play->window->backend.Sleep(outcome.sleepSeconds);
        }
    }
    std::string error;
    if (!play->recorder.Close(error)) {
        Console::Line(stderr, "pinfall: " + error);
        return 2;
    }
    if (options.dumpPath && !WriteDump(*scene, *options.dumpPath, error)) {
        Console::Line(stderr, "pinfall: " + error);
        return 2;
    }
    return 0;
#endif
}

int RunScreenshot(const CommandLine& options, Scene& scene) {
    if (!options.screenshotPath || options.screenshotPath->empty()) {
        std::fprintf(stderr, "pinfall: --screenshot needs a file name\n");
        return 2;
    }
    Window window;
    int exitCode = 0;
    if (!OpenWindow(window, options, options.width, options.height, false, exitCode)) {
        return exitCode;
    }
    ScreenOf(scene).SetSize(options.width, options.height);
    PointerTimeline timeline;
    if (const int code = ReadInputTimeline(options, timeline); code != 0) {
        return code;
    }
    FrameLoop loop(scene);
    SteerFromTimeline(timeline, scene);
    loop.SetPointerSource(&timeline);
    OffscreenTarget target;
    if (!target.Create(options.width, options.height)) {
        std::fprintf(stderr, "pinfall: the GL driver refused a %d x %d framebuffer\n",
                     options.width, options.height);
        return 1;
    }
    target.Bind();
    window.renderer->SetTouchGuides(true, Player::kFullDragPixels);
    SettingsPanel panel({options.volume, options.music, options.quality});
    panel.SetScreen(options.width, options.height);
    if (options.openSettings) {
        panel.Open();
    }
    window.renderer->SetScreenPanel(&panel.Look());
    const auto frames =
        static_cast<long>(TimelineFrameCount(timeline, options.seconds.value_or(2.0)));
    // With the overlay, the last frames are drawn too, so that its figures are measured.
    constexpr long kTimedFrames = 30;
    FrameTimer timer;
    for (long i = 0; i < frames; ++i) {
        const bool timed = options.overlay && i >= frames - kTimedFrames;
        timer.BeginFrame();
        loop.Step(TimelineFrameStep(timeline, static_cast<std::uint64_t>(i)));
        timer.EndLogic(loop.LastStageTimes());
        if (timed) {
            window.renderer->Draw(scene, options.width, options.height);
            glFinish();
            timer.EndDrawing();
        }
    }
    std::vector<std::string> overlayLines;
    if (options.overlay) {
        timer.Settle();
        timer.OverlayLines(scene, window.renderer->Stats(), overlayLines);
    }
    window.renderer->Draw(scene, options.width, options.height,
                          options.overlay ? &overlayLines : nullptr);
    const RgbaImage image = window.renderer->ReadPixels(options.width, options.height);
    OffscreenTarget::Unbind();
    std::string error;
    if (!PngFile::Write(*options.screenshotPath, image, error)) {
        std::fprintf(stderr, "pinfall: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s (%d x %d) after %.2f game seconds\n", options.screenshotPath->c_str(),
                options.width, options.height, scene.GetTime().time);
    return 0;
}

int RunRenderBench(const CommandLine& options, Scene& scene) {
    Window window;
    int exitCode = 0;
    if (!OpenWindow(window, options, options.width, options.height, false, exitCode)) {
        return exitCode;
    }
    ScreenOf(scene).SetSize(options.width, options.height);
    OffscreenTarget target;
    if (!target.Create(options.width, options.height)) {
        std::fprintf(stderr, "pinfall: the GL driver refused a %d x %d framebuffer\n",
                     options.width, options.height);
        return 1;
    }
    const auto drawOnce = [&] {
        target.Bind();
        window.renderer->Draw(scene, options.width, options.height);
        // Wait for the (software) GPU so the figure is the real cost of a frame.
        glFinish();
    };
    drawOnce();
    const double startup = SecondsSinceProcessStart();
    // Every case draws the same moment: the game is played to it untimed and then held still,
    // so that a case that draws faster does not draw a fuller hall.
    FrameLoop loop(scene);
    const auto steps = std::lround(kRenderBenchMomentSeconds / kHeadlessFrameSeconds);
    for (long i = 0; i < steps; ++i) {
        loop.Step(kHeadlessFrameSeconds);
    }
    // Untimed draws first: the moment's meshes, texts and buffers made, the caches warm.
    for (int i = 0; i < kRenderBenchWarmUpDraws; ++i) {
        drawOnce();
    }
    std::vector<double> drawing;
    const double seconds = options.seconds.value_or(5.0);
    const double start = FrameTimer::Now();
    while (FrameTimer::Now() - start < seconds) {
        const double before = FrameTimer::Now();
        drawOnce();
        drawing.push_back((FrameTimer::Now() - before) * 1e3);
    }
    const RenderStats& stats = window.renderer->Stats();
    std::printf("render bench %d x %d: %zu frames in %.1f s, all of the moment %.0f game s in\n",
                options.width, options.height, drawing.size(), seconds, scene.GetTime().time);
    std::printf("drawing  median %.2f ms  p99 %.2f ms\n", Percentile(drawing, 0.5),
                Percentile(drawing, 0.99));
    std::printf("draw calls %d, instances %d, triangles %d, objects %zu, figures %d\n",
                stats.drawCalls, stats.instances, stats.triangles, scene.ObjectCount(),
                stats.figures);
    std::printf("start-up to first frame %.3f s, resident memory %.1f MB\n", startup,
                ResidentMegabytes());
    return 0;
}

}  // namespace pinfall
