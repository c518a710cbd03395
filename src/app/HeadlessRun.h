#pragma once

#include "app/CommandLine.h"

namespace pinfall {

class PointerTimeline;

// Reads the --input timeline, if one was given, into `timeline`; 0, or the exit code after
// saying what is wrong with the file.
int ReadInputTimeline(const CommandLine& options, PointerTimeline& timeline);

// Runs the game without a window for the asked game seconds, as fast as the machine allows,
// at the fixed frame time; prints frames, game seconds and wall seconds. Returns the exit code.
int RunHeadless(const CommandLine& options);

}  // namespace pinfall
