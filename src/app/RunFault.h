#pragma once

#include <cstdio>
#include <exception>

#include "platform/core/Scene.h"

namespace pinfall {

// What ends a run that went wrong while it played: a hook, a call or an engine service threw.
// The report says when (game time and frame), where (the object and the component, when a
// hook of one was running) and why, so that a broken level never just vanishes.
class RunFault {
  public:
    // The exit status of a run that stopped this way (2 is a bad argument or a refused file).
    static constexpr int kExitStatus = 3;

    // Prints the report for `error`, thrown while `scene` ran, to `to`; returns kExitStatus.
    static int Report(const Scene& scene, std::exception_ptr error, std::FILE* to = stderr);
    // The report of a failure outside any scene's run: no game time, only why.
    static int Report(std::exception_ptr error, std::FILE* to = stderr);

    // Reports and ends the process at once: the scene may be half-way through a change that
    // failed, so its teardown, which runs more hooks, is not risked.
    [[noreturn]] static void Exit(const Scene& scene, std::exception_ptr error);
    // The same for a failure outside any scene's run (while a file loads).
    [[noreturn]] static void Exit(std::exception_ptr error);
};

}  // namespace pinfall
