#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/MissingTarget.h"

namespace pinfall {

class Component;

// What a step does when it reaches through a reference whose target is gone
// (MissingTarget): stop the run with the fault report, or drop the rest of that one step
// (the hook this frame, the delayed call, the routine, the event) and play on.
enum class MissingTargetMode : std::uint8_t { Stop, Skip };

// Debug and sanitizer builds stop where the fault shows; release builds play on.
#if !defined(NDEBUG) || defined(PINFALL_STRICT_CHECKS)
inline constexpr MissingTargetMode kBuildMissingTargetMode = MissingTargetMode::Stop;
#else
inline constexpr MissingTargetMode kBuildMissingTargetMode = MissingTargetMode::Skip;
#endif

// Remembers where the exception now in flight left a component's hook, a delayed call, a
// frame routine or an animation event, so that whoever stops the run can say where the game
// went wrong and not only what. The exception itself goes on unchanged (code that catches it
// by its type still does).
class HookPlace {
  public:
    struct Place {
        std::string objectName;
        std::string componentName;
        std::string hook;  // "frame hook", "delayed call 'Reset'", "frame routine"…
    };

    // Called while an exception from `component`'s `hook` (the named operation `operation`,
    // when not empty) is being handled. The innermost place is kept: a hook that ran another
    // component's hook does not overwrite where the exception really began.
    static void Note(const Component& component, std::string_view hook, std::string_view operation);
    // The place noted for `error`, or null when it did not come from a hook.
    static const Place* Of(const std::exception_ptr& error);

    // What steps do on MissingTarget from now on (the build's choice until set); returns the
    // mode it replaces, so a test can play both ways and put it back.
    static MissingTargetMode SetMissingTargetMode(MissingTargetMode mode);
    static MissingTargetMode GetMissingTargetMode();
    // Called while `error` from `component`'s `hook` is handled and the step is skipped:
    // says so (on stderr, unless SetSkipReports chose another file) the first time for that
    // class and hook (operation included), so a skip is never silent and a fault every
    // frame is not a line every frame.
    static void NoteSkipped(const Component& component, std::string_view hook,
                            std::string_view operation, const MissingTarget& error);
    // How many steps were skipped since the program started, reported or not.
    static std::uint64_t SkippedCount();
    // Forgets which skips were said, so that each is said again (a new run in one process).
    static void ForgetReportedSkips();
    // Where skips are said from now on; returns the file it replaces.
    static std::FILE* SetSkipReports(std::FILE* to);
};

// Runs `run`, one hook of `component` (or its named operation `operation`), noting the place
// of any exception that leaves it. A MissingTarget ends only this step where the mode says
// skip. Costs nothing while nothing is thrown.
template <class Run>
void GuardHook(const Component& component, std::string_view hook, std::string_view operation,
               Run&& run) {
    try {
        run();
    } catch (const MissingTarget& error) {
        if (HookPlace::GetMissingTargetMode() == MissingTargetMode::Skip) {
            HookPlace::NoteSkipped(component, hook, operation, error);
            return;
        }
        HookPlace::Note(component, hook, operation);
        throw;
    } catch (...) {
        HookPlace::Note(component, hook, operation);
        throw;
    }
}

template <class Run>
void GuardHook(const Component& component, std::string_view hook, Run&& run) {
    GuardHook(component, hook, {}, std::forward<Run>(run));
}

}  // namespace pinfall
