#pragma once

#include "app/CommandLine.h"

namespace pinfall {

// Runs the game without a window for the asked game seconds, as fast as the machine allows,
// at the fixed frame time; prints frames, game seconds and wall seconds. Returns the exit code.
int RunHeadless(const CommandLine& options);

}  // namespace pinfall
