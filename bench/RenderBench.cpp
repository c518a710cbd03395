// The renderer's cost per frame for a full hall at the phone's 540 x 960, waited out with
// glFinish so a software GL (llvmpipe under xvfb-run) shows its real drawing time. Run with
// `xvfb-run -a -s "-screen 0 1280x1024x24" pinfall_bench_render`; LP_NUM_THREADS=2 gives a
// two-core machine's figure. Reports the median and 99th percentile as counters.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/render/OffscreenTarget.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlWindowBackend.h"
#include "platform/EngineSetup.h"
#include "platform/core/AssetStore.h"
#include "platform/core/FrameLoop.h"
#include "platform/ui/Screen.h"

namespace pinfall {
namespace {

// The figures' controllers from the source tree's assets folder.
class SourceAssets : public AssetStore {
  public:
    std::optional<std::string> Read(std::string_view path) const override {
        // Only the benchmark's own fixed controller paths come here; still stay in the folder.
        if (path.empty() || path.front() == '/' || path.find("..") != std::string_view::npos) {
            return std::nullopt;
        }
        const auto root = std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
        std::ifstream in(root / std::string(path), std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

void BM_DrawHall(benchmark::State& state) {
    const int width = 540;
    const int height = 960;
    SdlWindowBackend backend;
    WindowBackend::Options options;
    options.visible = false;
    std::string error;
    bool noDisplay = false;
    if (!backend.Open(options, error, noDisplay)) {
        state.SkipWithError(("no window: " + error + " (run under xvfb-run)").c_str());
        return;
    }
    auto renderer = Renderer::Create(backend.ShaderVersionLine(), error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The third argument: 1 for a shadow map, 0 for floor shadows (the default on llvmpipe);
    // multisampling as the driver's default (none on llvmpipe).
    RenderQuality quality;
    quality.shadows =
        state.range(2) != 0 ? RenderQuality::Shadows::Map : RenderQuality::Shadows::Floor;
    renderer->SetQuality(quality);
    Scene scene(1);
    InstallEngineServices(scene);
    scene.AddService(std::make_unique<SourceAssets>());
    scene.Service<Screen>().SetSize(width, height);
    test::RenderFixture::BuildHall(scene, static_cast<int>(state.range(0)),
                                   static_cast<int>(state.range(1)));
    scene.Start();
    test::RenderFixture::StartFigures(scene);
    FrameLoop loop(scene);
    OffscreenTarget target;
    target.Create(width, height);
    target.Bind();

    std::vector<double> times;
    for (auto _ : state) {
        loop.Step(kHeadlessFrameSeconds);
        const auto start = std::chrono::steady_clock::now();
        renderer->Draw(scene, width, height);
        glFinish();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000.0);
    }
    const RenderStats& stats = renderer->Stats();
    state.counters["median_ms"] = Percentile(times, 0.5);
    state.counters["p99_ms"] = Percentile(times, 0.99);
    state.counters["draws"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
    state.counters["figures"] = stats.figures;
}
// Lanes, figures, shadow map: the opening hall, and the hall with every lane open and busy,
// the largest also with a shadow map.
BENCHMARK(BM_DrawHall)
    ->Args({0, 0, 0})
    ->Args({2, 6, 0})
    ->Args({4, 16, 0})
    ->Args({8, 40, 0})
    ->Args({8, 40, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace
}  // namespace pinfall

BENCHMARK_MAIN();
