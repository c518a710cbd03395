#pragma once

#include <memory>

#include "app/CommandLine.h"

namespace pinfall {

class SaveKeeper;
class Scene;

// The runs that open a window. Each takes a scene that is built and started, with the
// engine services installed (the Screen among them), and returns the process exit code.

// Plays `scene` in a window until the player closes it (uses options.width and height as
// the window's size). Without a display it says so in one line, with how to run headless,
// and returns 2. In the browser it hands the frames to the page and returns at once,
// taking `scene` with it so that it outlives main. A `save` (--save) is kept up to date
// after every frame and written at quit.
int RunWindow(const CommandLine& options, std::unique_ptr<Scene>& scene,
              std::unique_ptr<SaveKeeper> save = nullptr);

// Runs options.seconds of game time (2 by default) at the fixed frame time, draws one frame
// of options.width x options.height pixels and writes it to options.screenshotPath as PNG.
int RunScreenshot(const CommandLine& options, Scene& scene);

// Steps and draws `scene` at options.width x options.height for options.seconds of real
// time (5 by default) as fast as it can, and prints the median and 99th-percentile frame
// times (drawing, logic, whole frame), the start-up time and the resident memory.
int RunRenderBench(const CommandLine& options, Scene& scene);

}  // namespace pinfall
