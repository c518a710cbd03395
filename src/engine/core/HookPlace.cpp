/*
 * Records where an exception left a component's hook, and reports steps that were skipped. Guards
 * call Note or NoteSkipped while they handle the exception; later, Of matches an exception to the
 * noted place by identity, not by type or text. The state is kept separately for each thread, so
 * Of must be asked on the thread that noted the error.
 */
#include "engine/core/HookPlace.h"

#include <cstdio>
#include <vector>

#include "engine/core/TextEcho.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace pinfall {

namespace {
// Holding the exception_ptr keeps the exception object alive, so a later exception cannot take its
// address and be mistaken for it.
struct Noted {
    std::exception_ptr error;
    HookPlace::Place place;
};
thread_local Noted noted;

// One class's hook (with its operation) whose skip has been reported.
struct SkipReported {
    const ComponentType* type;
    std::string hook;
    std::string operation;
};
// Skipping is a matter for the game's one thread, like the noted place.
thread_local MissingTargetMode missingTargetMode = kBuildMissingTargetMode;
// Bounded by the hooks and operations the classes have, not by the objects made in play.
thread_local std::vector<SkipReported> skipsReported;
thread_local std::uint64_t skipped = 0;
thread_local std::FILE* skipReports = nullptr;  // stderr

// Gives "delayed call 'Reset'" for a hook with an operation, and the bare hook name when the
// operation is empty.
std::string Where(std::string_view hook, std::string_view operation) {
    std::string where(hook);
    if (!operation.empty()) {
        where += " '" + std::string(operation) + "'";
    }
    return where;
}
}  // namespace

void HookPlace::Note(const Component& component, std::string_view hook,
                     std::string_view operation) {
    std::exception_ptr current = std::current_exception();
    // When an exception passes out through nested guards, the inner one notes it first and the
    // outer ones find the same pointer here and leave the place alone.
    if (current == nullptr || current == noted.error) {
        return;
    }
    noted = {current,
             {component.GetObject().Name(), component.Type().name, Where(hook, operation)}};
}

// The result points at the thread's single noted place, which the next Note of a different
// exception overwrites.
const HookPlace::Place* HookPlace::Of(const std::exception_ptr& error) {
    return error != nullptr && error == noted.error ? &noted.place : nullptr;
}

MissingTargetMode HookPlace::SetMissingTargetMode(MissingTargetMode mode) {
    return std::exchange(missingTargetMode, mode);
}

MissingTargetMode HookPlace::GetMissingTargetMode() {
    return missingTargetMode;
}

void HookPlace::NoteSkipped(const Component& component, std::string_view hook,
                            std::string_view operation, const MissingTarget& error) {
    // Counted before the search below, so repeats that print nothing are included.
    ++skipped;
    const ComponentType* type = &component.Type();
    for (const SkipReported& reported : skipsReported) {
        if (reported.type == type && reported.hook == hook && reported.operation == operation) {
            return;  // said already: a fault that repeats every frame costs no text
        }
    }
    const std::string where = Where(hook, operation);
    const Time& time = component.GetScene().GetTime();
    char when[96];
    std::snprintf(when, sizeof when, "at game time %.3f s (frame %llu)", time.time,
                  static_cast<unsigned long long>(time.frameCount));
    const std::string line = "pinfall: skipped the rest of the " + where + " of " + type->name +
                             " on " + TextEcho::Named(component.GetObject().Name()) + " " + when +
                             ": " + TextEcho::Escaped(error.what()) + " (said once for " +
                             type->name + "'s " + where + ")\n";
    std::FILE* to = skipReports != nullptr ? skipReports : stderr;
    std::fwrite(line.data(), 1, line.size(), to);
    std::fflush(to);
    // Remembered only once the line has been written; if building the text throws, the skip is not
    // marked as said.
    skipsReported.push_back({type, std::string(hook), std::string(operation)});
}

std::uint64_t HookPlace::SkippedCount() {
    return skipped;
}

void HookPlace::ForgetReportedSkips() {
    skipsReported.clear();
}

// Null selects stderr again. The return value names stderr itself rather than null, so passing it
// back restores the earlier target.
std::FILE* HookPlace::SetSkipReports(std::FILE* to) {
    std::FILE* previous = skipReports != nullptr ? skipReports : stderr;
    skipReports = to;
    return previous;
}

}  // namespace pinfall
