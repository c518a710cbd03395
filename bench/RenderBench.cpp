// The renderer's cost per frame at the phone's 540 x 960, for halls built in code and for
// the eight-lane hall's scene file in play, waited out with glFinish so a software GL
// (llvmpipe under xvfb-run) shows its real drawing time. Run with
// `xvfb-run -a -s "-screen 0 1280x1024x24" pinfall_bench_render`; LP_NUM_THREADS=2 gives a
// two-core machine's figure. Reports the median and 99th percentile as counters, with the
// whole process's CPU time a frame (the GL's threads included), the draw calls, program
// changes, buffer writes and triangles of the last frame.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "common/EightLaneHall.h"
#include "common/QuickRun.h"
#include "engine/input/PointerTimeline.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlWindowBackend.h"
#include "platform/EngineSetup.h"
#include "platform/core/FrameLoop.h"
#include "platform/ui/Screen.h"
#include "scene/FolderAssetStore.h"

namespace pinfall {
namespace {

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The window, its GL context and the renderer, with an offscreen target of the asked size
// bound; skips the benchmark with the reason when there is no display.
struct DrawingContext {
    SdlWindowBackend backend;
    std::unique_ptr<Renderer> renderer;
    OffscreenTarget target;

    bool Open(benchmark::State& state, int width, int height, RenderQuality::Shadows shadows) {
        WindowBackend::Options options;
        options.visible = false;
        std::string error;
        bool noDisplay = false;
        if (!backend.Open(options, error, noDisplay)) {
            state.SkipWithError(("no window: " + error + " (run under xvfb-run)").c_str());
            return false;
        }
        renderer = Renderer::Create(backend.ShaderVersionLine(), error);
        if (!renderer) {
            state.SkipWithError(error.c_str());
            return false;
        }
        // Multisampling as the driver's default (none on llvmpipe).
        RenderQuality quality;
        quality.shadows = shadows;
        renderer->SetQuality(quality);
        target.Create(width, height);
        target.Bind();
        return true;
    }
};

// Each frame's drawing, waited out: wall time, and the CPU time of the whole process (the
// GL's own threads included), which a busy machine disturbs far less than the wall time.
class FrameTimes {
  public:
    FrameTimes() {
        wall_.reserve(1 << 14);
        cpu_.reserve(1 << 14);
    }
    template <typename Draw>
    void Time(benchmark::State& state, Draw&& draw) {
        const double cpuStart = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        draw();
        glFinish();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (wall_.size() < wall_.capacity()) {
            wall_.push_back(seconds * 1000.0);
            cpu_.push_back((ProcessCpuSeconds() - cpuStart) * 1000.0);
        }
    }
    void Report(benchmark::State& state, const RenderStats& stats) const {
        if (wall_.empty()) {
            return;
        }
        state.counters["median_ms"] = Percentile(wall_, 0.5);
        state.counters["p99_ms"] = Percentile(wall_, 0.99);
        state.counters["cpu_ms"] = Percentile(cpu_, 0.5);
        state.counters["draws"] = stats.drawCalls;
        state.counters["programs"] = stats.programChanges;
        state.counters["uploads"] = stats.uploads;
        state.counters["triangles"] = stats.triangles;
        state.counters["figures"] = stats.figures;
    }

  private:
    std::vector<double> wall_;
    std::vector<double> cpu_;
};

// Draws one moment of the scene again and again: untimed draws first, so that its meshes,
// texts and buffers are made and the caches warm, then the timed ones. Nothing steps while
// drawing, so every case and every run draws the same hall however fast the machine is.
void DrawFrozenMoment(benchmark::State& state, DrawingContext& context, Scene& scene, int width,
                      int height) {
    constexpr int kWarmUpDraws = 30;
    for (int i = 0; i < kWarmUpDraws; ++i) {
        context.renderer->Draw(scene, width, height);
    }
    glFinish();
    FrameTimes times;
    for (auto _ : state) {
        times.Time(state, [&] { context.renderer->Draw(scene, width, height); });
    }
    times.Report(state, context.renderer->Stats());
}

// Arguments: lanes, figures, 1 for a shadow map (0: floor shadows, the default on llvmpipe),
// and 1 to draw into a tenth of the width and height, where filling pixels costs next to
// nothing and what is left is the cost of the geometry and of each draw.
void BM_DrawHall(benchmark::State& state) {
    const int shrink = state.range(3) != 0 ? 10 : 1;
    const int width = 540 / shrink;
    const int height = 960 / shrink;
    DrawingContext context;
    if (!context.Open(
            state, width, height,
            state.range(2) != 0 ? RenderQuality::Shadows::Map : RenderQuality::Shadows::Floor)) {
        return;
    }
    Scene scene(1);
    InstallEngineServices(scene);
    scene.AddService(
        std::make_unique<FolderAssetStore>(std::string(PINFALL_SOURCE_DIR) + "/assets"));
    scene.Service<Screen>().SetSize(width, height);
    test::RenderFixture::BuildHall(scene, static_cast<int>(state.range(0)),
                                   static_cast<int>(state.range(1)));
    scene.Start();
    test::RenderFixture::StartFigures(scene);
    FrameLoop loop(scene);
    // One second played untimed puts the figures into their walk cycles; that moment is
    // what every iteration draws.
    for (int frame = 0; frame < 60; ++frame) {
        loop.Step(kHeadlessFrameSeconds);
    }
    DrawFrozenMoment(state, context, scene, width, height);
}
// Lanes, figures, shadow map, small viewport: the opening hall, and the hall with every lane
// open and busy, the largest also with a shadow map and into the small viewport.
BENCHMARK(BM_DrawHall)
    ->Args({0, 0, 0, 0})
    ->Args({2, 6, 0, 0})
    ->Args({4, 16, 0, 0})
    ->Args({8, 40, 0, 0})
    ->Args({8, 40, 1, 0})
    ->Args({8, 40, 0, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(bench::QuickRun() ? 0.05 : 3.0);

// The hall of bench/scenes/eight-lanes.json as the game shows it at the phone's 540 x 960,
// with floor shadows as on llvmpipe: eight upgraded lanes with their queues, the helpers and
// the cafe busy, the view on the player between the tills, drawn at one moment after 150 game
// seconds have filled the hall with customers.
void BM_DrawEightLanes(benchmark::State& state) {
    const int width = 540;
    const int height = 960;
    DrawingContext context;
    if (!context.Open(state, width, height, RenderQuality::Shadows::Floor)) {
        return;
    }
    bench::EightLaneHall hall(state);
    if (hall.scene == nullptr) {
        return;
    }
    Scene& scene = *hall.scene;
    scene.Service<Screen>().SetSize(width, height);
    scene.Start();
    PointerTimeline noInput;
    FrameLoop loop(scene);
    loop.SetPointerSource(&noInput);
    // The same 150 game seconds in a quick run as in a full one: the moment drawn must not
    // depend on how long the benchmark runs.
    for (int frame = 0; frame < 60 * 150; ++frame) {
        loop.Step(kHeadlessFrameSeconds);
    }
    DrawFrozenMoment(state, context, scene, width, height);
}
BENCHMARK(BM_DrawEightLanes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(bench::QuickRun() ? 0.05 : 3.0);

}  // namespace
}  // namespace pinfall

BENCHMARK_MAIN();
