#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Console.h"
#include "app/HeadlessRun.h"
#include "app/RunFault.h"
#include "app/SaveKeeper.h"
#include "app/SceneCommands.h"
#include "app/WindowRun.h"
#include "app/autopilot/AutopilotRun.h"
#include "platform/core/Scene.h"

using pinfall::CommandLine;

namespace {

// The scene a run plays, started, and continuing the --save game if one was given; null
// (after saying why) when the scene does not load or the save cannot be used.
std::unique_ptr<pinfall::Scene> StartScene(const CommandLine& options,
                                           std::unique_ptr<pinfall::SaveKeeper>& save) {
    std::string error;
    std::string levelHash;
    std::unique_ptr<pinfall::Scene> scene =
        pinfall::LoadSceneForRun(options.scenePath, options.seed, error, {}, &levelHash);
    if (scene == nullptr) {
        pinfall::Console::Print(stderr, "pinfall: the scene does not load:\n" + error);
        return nullptr;
    }
    try {
        scene->Start();
        if (pinfall::OpenSaveForRun(options, *scene, levelHash, save) != 0) {
            return nullptr;
        }
    } catch (...) {
        pinfall::RunFault::Exit(*scene, std::current_exception());
    }
    return scene;
}

// Parses the arguments and runs the asked mode; returns the exit status.
int Run(const std::vector<std::string>& args) {
    CommandLine options;
    std::string error;
    if (!CommandLine::Parse(args, options, error)) {
        pinfall::Console::Line(stderr, "pinfall: " + error);
        std::fputs(CommandLine::Usage(), stderr);
        return 2;
    }
    switch (options.mode) {
        case CommandLine::Mode::Help:
            std::fputs(CommandLine::Usage(), stdout);
            return 0;
        case CommandLine::Mode::CheckScene:
            return pinfall::CheckSceneCommand(*options.checkPath);
        case CommandLine::Mode::Headless:
            return options.autopilot ? pinfall::RunAutopilotHeadless(options)
                                     : pinfall::RunHeadless(options);
        case CommandLine::Mode::Window:
        case CommandLine::Mode::Screenshot:
        case CommandLine::Mode::BenchRender: {
            std::unique_ptr<pinfall::SaveKeeper> save;
            std::unique_ptr<pinfall::Scene> scene = StartScene(options, save);
            if (scene == nullptr) {
                return 2;
            }
            // Whatever a frame throws ends the run with where and why, in every mode.
            try {
                if (options.mode == CommandLine::Mode::Screenshot) {
                    return pinfall::RunScreenshot(options, *scene);
                }
                if (options.mode == CommandLine::Mode::BenchRender) {
                    return pinfall::RunRenderBench(options, *scene);
                }
                return pinfall::RunWindow(options, scene, std::move(save));
            } catch (...) {
                pinfall::RunFault::Exit(*scene, std::current_exception());
            }
        }
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // What escapes before or after a scene plays (out of memory while a file loads) still
    // ends with a message and its own status, never a bare abort.
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (...) {
        pinfall::RunFault::Exit(std::current_exception());
    }
}
