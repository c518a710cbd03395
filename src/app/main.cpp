#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/HeadlessRun.h"
#include "app/SceneCommands.h"
#include "app/WindowRun.h"
#include "platform/core/Scene.h"

using pinfall::CommandLine;

namespace {

// The scene a run plays, started; null (after saying why) when it does not load.
std::unique_ptr<pinfall::Scene> StartScene(const CommandLine& options) {
    std::string error;
    std::unique_ptr<pinfall::Scene> scene =
        pinfall::LoadSceneForRun(options.scenePath, options.seed, error);
    if (scene == nullptr) {
        std::fprintf(stderr, "pinfall: the scene does not load:\n%s", error.c_str());
        return nullptr;
    }
    scene->Start();
    return scene;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine options;
    std::string error;
    if (!CommandLine::Parse(args, options, error)) {
        std::fprintf(stderr, "pinfall: %s\n%s", error.c_str(), CommandLine::Usage());
        return 2;
    }
    switch (options.mode) {
        case CommandLine::Mode::Help:
            std::fputs(CommandLine::Usage(), stdout);
            return 0;
        case CommandLine::Mode::CheckScene:
            return pinfall::CheckSceneCommand(*options.checkPath);
        case CommandLine::Mode::Headless:
            return pinfall::RunHeadless(options);
        case CommandLine::Mode::Window:
        case CommandLine::Mode::Screenshot:
        case CommandLine::Mode::BenchRender: {
            std::unique_ptr<pinfall::Scene> scene = StartScene(options);
            if (scene == nullptr) {
                return 2;
            }
            if (options.mode == CommandLine::Mode::Screenshot) {
                return pinfall::RunScreenshot(options, *scene);
            }
            if (options.mode == CommandLine::Mode::BenchRender) {
                return pinfall::RunRenderBench(options, *scene);
            }
            return pinfall::RunWindow(options, *scene);
        }
    }
    return 2;
}
