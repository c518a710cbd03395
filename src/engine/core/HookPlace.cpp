/*
 * Keeps, for each thread, the last noted exception with its place, and gives the place back only
 * for that same exception.
 */
#include "engine/core/HookPlace.h"

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Object.h"

namespace pinfall {

namespace {
struct Noted {
    // Holding the exception keeps it alive, so a later one cannot take its address and be mistaken
    // for it.
    std::exception_ptr error;
    HookPlace::Place place;
};
thread_local Noted noted;
}  // namespace

void HookPlace::Note(const Component& component, std::string_view hook,
                     std::string_view operation) {
    std::exception_ptr current = std::current_exception();
    // An outer hook sees the same exception again as it is rethrown, and leaves the inner place
    // alone.
    if (current == nullptr || current == noted.error) {
        return;
    }
    std::string where(hook);
    if (!operation.empty()) {
        where += " '" + std::string(operation) + "'";
    }
    noted = {current, {component.GetObject().Name(), component.Type().name, std::move(where)}};
}

const HookPlace::Place* HookPlace::Of(const std::exception_ptr& error) {
    // Null is ruled out first, as it would equal the slot's initial empty error. The pointer leads
    // into this thread's slot, which the next noted exception overwrites.
    return error != nullptr && error == noted.error ? &noted.place : nullptr;
}

}  // namespace pinfall
