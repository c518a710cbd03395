/*
 * Plays a level without a window for a number of frames fixed beforehand, then prints what
 * happened. RunHeadless reads the input timeline and loads the scene and its sounds first, so that
 * bad files end the run before any play. It then starts the scene, opens the save and steps the
 * frame loop, counting sounds and tending the save after each frame. The helpers that can refuse
 * print their own message and return 2, which the caller passes on as the exit code; 0 means carry
 * on.
 */
#include "app/HeadlessRun.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/Console.h"
#include "app/FileSaveStore.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "app/PageSaveStore.h"
#endif
#include "app/RunFault.h"
#include "app/SaveKeeper.h"
#include "app/SceneCommands.h"
#include "engine/audio/RecordingAudioService.h"
#include "engine/audio/SoundObserver.h"
#include "engine/core/OutsideFile.h"
#include "engine/core/TextEcho.h"
#include "engine/input/PointerTimeline.h"
#include "game/player/Player.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Scene.h"
#include "platform/ui/Screen.h"

namespace pinfall {

// Without --input this succeeds and leaves the timeline as it came, so an empty timeline is a
// normal case for the callers.
int ReadInputTimeline(const CommandLine& options, PointerTimeline& timeline) {
    if (!options.inputPath) {
        return 0;
    }
    std::string text;
    std::string error;
    if (!OutsideFile::Read(*options.inputPath, PointerTimeline::kMaxBytes, "the input timeline",
                           text, error)) {
        Console::Line(stderr, "pinfall: " + error);
        return 2;
    }
    if (!PointerTimeline::Parse(text, timeline, error)) {
        Console::Line(stderr, "pinfall: " + TextEcho::Escaped(*options.inputPath) + ": " + error);
        std::fputs(CommandLine::Usage(), stderr);
        return 2;
    }
    return 0;
}

namespace {
// Where --save keeps the game: a file, or in a browser's page an entry of its storage.
std::unique_ptr<SaveStore> SaveStoreNamed(const std::string& name) {
#ifdef __EMSCRIPTEN__
    if (PageSaveStore::Offered()) {
        return std::make_unique<PageSaveStore>(name);
    }
#endif
    return std::make_unique<FileSaveStore>(name);
}
}  // namespace

// Returning 0 does not mean there is a save: without --save the pointer stays as it was, so
// callers test it before each use.
int OpenSaveForRun(const CommandLine& options, Scene& scene, const std::string& levelHash,
                   std::unique_ptr<SaveKeeper>& save) {
    if (!options.savePath) {
        return 0;
    }
    std::string error;
    save = SaveKeeper::Open(SaveStoreNamed(*options.savePath), scene, levelHash, error);
    if (save == nullptr) {
        Console::Line(stderr, "pinfall: " + error);
#ifdef __EMSCRIPTEN__
        // The page offers a new game in place of the save it cannot continue.
        EM_ASM({
            if (Module.onSaveRefused) {
                Module.onSaveRefused();
            }
        });
#endif
        return 2;
    }
    return 0;
}

void SteerFromTimeline(PointerTimeline& timeline, Scene& scene) {
    Screen* screen = scene.FindService<Screen>();
    // The callback holds a plain pointer to the Screen, so the timeline may be played only while
    // that Screen lives. In a scene without one, size changes are ignored.
    timeline.SetSteering(screen, Player::kFullDragPixels, [screen](int width, int height) {
        if (screen != nullptr) {
            screen->SetSize(width, height);
        }
    });
}

// Recorded steps are used up first and fixed steps fill the rest: a 2 s recording run for 5 s
// plays all its frames and then 3 s of fixed ones. A cut inside the recording keeps the frame that
// crosses it, so steps of 0.4 s cut at 1 s give three frames.
std::uint64_t TimelineFrameCount(const PointerTimeline& timeline, std::optional<double> seconds) {
    const std::vector<float>& recorded = timeline.FrameSteps();
    if (!seconds) {
        return recorded.size();
    }
    std::uint64_t frames = 0;
    double time = 0.0;
    // (A hair of slack, as timelines have, so a recording of 2 s cut at 2 s plays whole.)
    while (frames < recorded.size() && time < *seconds - 1e-9) {
        time += recorded[frames++];
    }
    // A remainder within the slack is far below half a frame and rounds to none.
    if (time < *seconds) {
        frames +=
            static_cast<std::uint64_t>(std::llround((*seconds - time) / kHeadlessFrameSeconds));
    }
    return frames;
}

// Must follow the same order as TimelineFrameCount, recorded steps and then fixed ones, or the run
// would not last as long as was counted.
float TimelineFrameStep(const PointerTimeline& timeline, std::uint64_t frame) {
    const std::vector<float>& recorded = timeline.FrameSteps();
    return frame < recorded.size() ? recorded[frame] : kHeadlessFrameSeconds;
}

int RunHeadless(const CommandLine& options) {
    PointerTimeline timeline;
    if (const int code = ReadInputTimeline(options, timeline); code != 0) {
        return code;
    }
    // Without this test, a timeline that holds no frame steps would give a run of zero frames that
    // looks like a success.
    if (!options.seconds && timeline.FrameSteps().empty()) {
        Console::Line(stderr, "pinfall: --headless needs --seconds S (" +
                                  TextEcho::Escaped(options.inputPath.value_or("")) +
                                  " is no window's recording, with frames to play)");
        std::fputs(CommandLine::Usage(), stderr);
        return 2;
    }

    // Taken before loading, so the wall seconds printed at the end include reading the scene, the
    // sounds and the save.
    auto wallStart = std::chrono::steady_clock::now();
    std::string error;
    std::string levelHash;
    std::unique_ptr<Scene> scene =
        LoadSceneForRun(options.scenePath, options.seed, error, {}, &levelHash);
    if (scene == nullptr) {
        Console::Print(stderr, "pinfall: the scene does not load:\n" + error);
        return 2;
    }
    SoundMap sounds;
    if (!ReadSoundsForRun(*scene, sounds, error)) {
        Console::Line(stderr, "pinfall: " + error);
        return 2;
    }
    // Silent, but the sounds a window would have played are counted, so that a scripted run
    // shows what a player would have heard.
    RecordingAudioService audio;
    // Declared after the scene and therefore destroyed before it, also on the early return below.
    std::unique_ptr<SaveKeeper> save;
    try {
        scene->Start();
        // The save is opened on a scene that has started, and before the first frame is played.
        if (const int code = OpenSaveForRun(options, *scene, levelHash, save); code != 0) {
            return code;
        }
        SoundObserver observer(*scene, audio, sounds);
        FrameLoop loop(*scene);
        SteerFromTimeline(timeline, *scene);
        loop.SetPointerSource(&timeline);
        // `--seconds 0` gives no frames, yet the scene still starts and the save is still written.
        const std::uint64_t frames = TimelineFrameCount(timeline, options.seconds);
        for (std::uint64_t i = 0; i < frames; ++i) {
            loop.Step(TimelineFrameStep(timeline, i));
            observer.Observe();
            if (save != nullptr) {
                save->AfterFrame();
            }
        }
        // The end of a headless run is its quit.
        if (save != nullptr) {
            save->Save();
        }
    } catch (...) {
        // Catches everything, including what does not derive from std::exception. The exception
        // must be picked up inside the handler, as std::current_exception gives null outside one.
        RunFault::Exit(*scene, std::current_exception());
    }
    double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("frames %llu, game seconds %.3f, wall seconds %.3f\n",
                static_cast<unsigned long long>(scene->GetTime().frameCount), scene->GetTime().time,
                wall);
    std::printf("sounds");
    for (int i = 0; i < kSoundEffectCount; ++i) {
        const auto effect = static_cast<SoundEffect>(i);
        // Effects that never sounded are listed with 0, so the line has the same entries in each
        // run. The name is printed by its length, and printf wants that length as an int.
        std::printf("%s %.*s %zu", i == 0 ? "" : ",",
                    static_cast<int>(SoundEffectName(effect).size()),
                    SoundEffectName(effect).data(), audio.Count(effect));
    }
    std::printf("\n");
    // Comes after the figures, so a dump that cannot be written still leaves them printed, and
    // only the exit code changes to 2.
    if (options.dumpPath && !WriteDump(*scene, *options.dumpPath, error)) {
        Console::Line(stderr, "pinfall: " + error);
        return 2;
    }
    return 0;
}

}  // namespace pinfall
