#pragma once

#include "app/CommandLine.h"

namespace pinfall {

class PointerTimeline;

// Reads options.inputPath (when given) into `timeline`; on failure prints why and returns
// false. Headless runs and screenshots replay the same timelines.
bool ReadTimelineOption(const CommandLine& options, PointerTimeline& timeline);

// Runs the game without a window for the asked game seconds, as fast as the machine allows,
// at the fixed frame time; prints frames, game seconds and wall seconds. Returns the exit code.
int RunHeadless(const CommandLine& options);

}  // namespace pinfall
