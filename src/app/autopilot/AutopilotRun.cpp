#include "app/autopilot/AutopilotRun.h"

#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "app/HeadlessRun.h"
#include "app/RunFault.h"
#include "app/SaveKeeper.h"
#include "app/SceneCommands.h"
#include "app/autopilot/Autopilot.h"
#include "app/autopilot/BalancePlot.h"
#include "app/autopilot/BalanceRecorder.h"
#include "app/autopilot/BalanceReport.h"
#include "engine/core/OutsideFile.h"
#include "game/player/Player.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Scene.h"

namespace pinfall {

namespace {

// The autopilot behind a stopwatch, so the report can say what its decisions cost.
class TimedAutopilot : public PointerSource {
  public:
    explicit TimedAutopilot(Scene& scene) : autopilot_(scene) {}
    void Poll(double now, Pointer& pointer) override {
        const auto start = std::chrono::steady_clock::now();
        // The two clock readings enclose only the autopilot's own Poll, so the rest of the frame
        // is not counted.
        autopilot_.Poll(now, pointer);
        seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++polls_;
    }
    const Autopilot& Pilot() const { return autopilot_; }
    double MicrosPerFrame() const {
        // No polls gives 0 instead of a division by zero. With 0.03 s spent over 6000 polls the
        // result is 5 microseconds.
        return polls_ ? seconds_ * 1e6 / static_cast<double>(polls_) : 0.0;
    }

  private:
    Autopilot autopilot_;
    double seconds_ = 0.0;
    std::uint64_t polls_ = 0;
};

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed memory in quarantine and grows its shadow as it goes, so
// resident memory says nothing about leaks there; its own leak check at exit does.
constexpr bool kResidentMeaningful = false;
#else
constexpr bool kResidentMeaningful = true;
#endif

// Resident memory of this process, or 0 where the system does not say (or where, as under
// AddressSanitizer, it means nothing).
std::size_t ResidentBytes() {
    // Zero doubles as "not measured": CheckMinute leaves out its memory checks when it is given 0.
    if (!kResidentMeaningful) {
        return 0;
    }
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    // The first number is the total program size and is read only to reach the second, the
    // resident size. Both are in pages. Without this file the read fails and the answer is 0.
    if (!(statm >> pages >> resident)) {
        return 0;
    }
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

int RunAutopilotHeadless(const CommandLine& options) {
    const auto wallStart = std::chrono::steady_clock::now();
    std::string error;
    std::string levelHash;
    std::unique_ptr<Scene> scene =
        LoadSceneForRun(options.scenePath, options.seed, error, {}, &levelHash);
    if (scene == nullptr) {
        std::fprintf(stderr, "pinfall: the scene does not load:\n%s", error.c_str());
        return 2;
    }
    std::unique_ptr<SaveKeeper> save;
    try {
        scene->Start();
        // Before the books open: a continued game's wallet is their opening balance.
        if (const int code = OpenSaveForRun(options, *scene, levelHash, save); code != 0) {
            return code;
        }
    } catch (...) {
        RunFault::Exit(*scene, std::current_exception());
    }

    FrameLoop loop(*scene);
    TimedAutopilot pilot(*scene);
    loop.SetPointerSource(&pilot);
    BalanceRecorder books(*scene);
    books.FollowPilot(pilot.Pilot());

    const double seconds = options.seconds.value_or(0.0);
    const auto frames = static_cast<std::uint64_t>(std::llround(seconds / kHeadlessFrameSeconds));
    const auto framesPerMinute =
        static_cast<std::uint64_t>(std::llround(60.0 / kHeadlessFrameSeconds));
    // PINFALL_AUTOPILOT_TRACE=N prints what the autopilot is doing every N frames, for a
    // designer asking why a run went the way it did; anything but a positive number is off.
    std::uint64_t traceEvery = 0;
    if (const char* trace = std::getenv("PINFALL_AUTOPILOT_TRACE")) {
        char* end = nullptr;
        const unsigned long long every = std::strtoull(trace, &end, 10);
        traceEvery = end != trace && *end == '\0' ? every : 0;
    }
    // Whatever a frame throws ends the run with where and why, as the other runs do.
    try {
        for (std::uint64_t i = 1; i <= frames; ++i) {
            loop.Step(kHeadlessFrameSeconds);
            books.Observe(pilot.Pilot().CurrentTask() == Autopilot::Task::Idle);
            if (save != nullptr) {
                save->AfterFrame();
            }
            if (traceEvery > 0 && i % traceEvery == 0) {
                const Vec3 t = pilot.Pilot().Target();
                const Player* player = scene->FindFirst<Player>();
                const Vec3 at = player != nullptr ? player->GetTransform().Position() : Vec3{};
                std::fprintf(
                    stderr, "%6.1f %-14s target (%.1f, %.1f) at (%.2f, %.2f) wallet %.0f\n",
                    scene->GetTime().time, Autopilot::TaskName(pilot.Pilot().CurrentTask()), t.x,
                    t.z, at.x, at.z, books.Wallet());
            }
            if (options.soak && (i % framesPerMinute == 0 || i == frames)) {
                books.CheckMinute(ResidentBytes());
                if (!books.Failures().empty()) {
                    for (const std::string& failure : books.Failures()) {
                        std::fprintf(stderr, "soak: FAILED (seed %llu) at %s\n",
                                     static_cast<unsigned long long>(options.seed),
                                     failure.c_str());
                    }
                    return 1;
                }
            }
        }
        // The end of a headless run is its quit.
        if (save != nullptr) {
            save->Save();
        }
    } catch (...) {
        RunFault::Exit(*scene, std::current_exception());
    }

    BalanceReport::RunInfo run;
    run.seed = options.seed;
    run.scene = options.scenePath.value_or("alley (embedded)");
    run.seconds = seconds;
    run.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    run.autopilotMicrosPerFrame = pilot.MicrosPerFrame();
    std::fputs(BalanceReport::Table(books, run).c_str(), stdout);
    std::printf("frames %llu, game seconds %.3f, wall seconds %.3f\n",
                static_cast<unsigned long long>(scene->GetTime().frameCount), scene->GetTime().time,
                run.wallSeconds);
    if (options.soak) {
        if (kResidentMeaningful && books.ResidentAtTen() == 0) {
            std::printf(
                "soak: ok, %.0f game minutes; resident memory %zu KiB at most (the check "
                "starts at ten minutes); objects at most %zu\n",
                books.Time() / 60.0, books.ResidentPeak() / 1024, books.ObjectPeak());
        } else if (kResidentMeaningful) {
            std::printf(
                "soak: ok, %.0f game minutes; resident memory %zu KiB at ten minutes, %zu "
                "KiB at most; objects at most %zu\n",
                books.Time() / 60.0, books.ResidentAtTen() / 1024, books.ResidentPeak() / 1024,
                books.ObjectPeak());
        } else {
            std::printf(
                "soak: ok, %.0f game minutes; resident memory not checked under the "
                "address sanitizer; objects at most %zu\n",
                books.Time() / 60.0, books.ObjectPeak());
        }
    }
    if (options.reportPath &&
        !OutsideFile::Write(*options.reportPath, BalanceReport::Json(books, run), error)) {
        std::fprintf(stderr, "pinfall: %s\n", error.c_str());
        return 2;
    }
    if (options.plotPath && !BalancePlot::Write(books, *options.plotPath, error)) {
        std::fprintf(stderr, "pinfall: %s\n", error.c_str());
        return 2;
    }
    if (options.dumpPath && !WriteDump(*scene, *options.dumpPath, error)) {
        std::fprintf(stderr, "pinfall: %s\n", error.c_str());
        return 2;
    }
    // Books that do not balance fail the run, soak or not; the report and dump are written
    // first, so that the run can be looked into.
    if (const std::string money = books.CheckMoney(); !money.empty()) {
        std::fprintf(stderr, "autopilot: FAILED (seed %llu) at the end: %s\n",
                     static_cast<unsigned long long>(options.seed), money.c_str());
        return 1;
    }
    return 0;
}

}  // namespace pinfall
