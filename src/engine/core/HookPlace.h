#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace pinfall {

class Component;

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
};

// Runs `run`, one hook of `component` (or its named operation `operation`), noting the place
// of any exception that leaves it. Costs nothing while nothing is thrown.
template <class Run>
void GuardHook(const Component& component, std::string_view hook, std::string_view operation,
               Run&& run) {
    try {
        run();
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
