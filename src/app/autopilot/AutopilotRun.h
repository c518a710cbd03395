#pragma once

#include "app/CommandLine.h"

namespace pinfall {

// `pinfall --headless --autopilot`: runs the game with the autopilot at the fixed frame time,
// keeps the balance books, prints the short table and writes the report and plot if asked.
// With --soak it checks the run's health every game minute and stops at the first broken
// check, naming the game time, the check and the seed. A run whose money does not balance
// at its end fails (exit code 1) with or without --soak. Returns the exit code.
int RunAutopilotHeadless(const CommandLine& options);

}  // namespace pinfall
