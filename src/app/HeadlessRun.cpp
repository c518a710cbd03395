#include "app/HeadlessRun.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/Console.h"
#include "app/FileSaveStore.h"
#include "app/RunFault.h"
#include "app/SaveKeeper.h"
#include "app/SceneCommands.h"
#include "engine/audio/RecordingAudioService.h"
#include "engine/audio/SoundObserver.h"
#include "engine/core/OutsideFile.h"
#include "engine/core/TextEcho.h"
#include "engine/input/PointerTimeline.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Scene.h"

namespace pinfall {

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

int OpenSaveForRun(const CommandLine& options, Scene& scene, const std::string& levelHash,
                   std::unique_ptr<SaveKeeper>& save) {
    if (!options.savePath) {
        return 0;
    }
    std::string error;
    save = SaveKeeper::Open(std::make_unique<FileSaveStore>(*options.savePath), scene, levelHash,
                            error);
    if (save == nullptr) {
        Console::Line(stderr, "pinfall: " + error);
        return 2;
    }
    return 0;
}

int RunHeadless(const CommandLine& options) {
    PointerTimeline timeline;
    if (const int code = ReadInputTimeline(options, timeline); code != 0) {
        return code;
    }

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
    std::unique_ptr<SaveKeeper> save;
    try {
        scene->Start();
        if (const int code = OpenSaveForRun(options, *scene, levelHash, save); code != 0) {
            return code;
        }
        SoundObserver observer(*scene, audio, sounds);
        FrameLoop loop(*scene);
        loop.SetPointerSource(&timeline);
        const double seconds = options.seconds.value_or(0.0);
        const auto frames =
            static_cast<std::uint64_t>(std::llround(seconds / kHeadlessFrameSeconds));
        for (std::uint64_t i = 0; i < frames; ++i) {
            loop.Step(kHeadlessFrameSeconds);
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
        std::printf("%s %.*s %zu", i == 0 ? "" : ",",
                    static_cast<int>(SoundEffectName(effect).size()),
                    SoundEffectName(effect).data(), audio.Count(effect));
    }
    std::printf("\n");
    if (options.dumpPath && !WriteDump(*scene, *options.dumpPath, error)) {
        Console::Line(stderr, "pinfall: " + error);
        return 2;
    }
    return 0;
}

}  // namespace pinfall
