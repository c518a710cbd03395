#include "platform/core/MissingTarget.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"

namespace pinfall {

namespace {
// The class's own name, without its namespace ("Transform", "Track").
std::string ReadableName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && readable != nullptr ? readable.get() : type.name();
    if (const auto colons = name.rfind("::"); colons != std::string::npos) {
        name.erase(0, colons + 2);
    }
    return name;
}

// Worked out once per class: a step that fails every frame repeats no demangling.
const std::string& ClassName(const std::type_info& type) {
    struct Known {
        const std::type_info* type;
        std::string name;
    };
    // As many as the classes references point to.
    thread_local std::vector<Known> known;
    for (const Known& k : known) {
        if (*k.type == type) {
            return k.name;
        }
    }
    known.push_back({&type, ReadableName(type)});
    return known.back().name;
}
}  // namespace

void ThrowMissingTarget(const std::type_info& target, bool destroyed) {
    throw MissingTarget("a reference to a " + ClassName(target) + " reaches nothing: " +
                        (destroyed ? "its target was destroyed" : "it was never set"));
}

}  // namespace pinfall
