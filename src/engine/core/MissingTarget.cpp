#include "platform/core/MissingTarget.h"

#include <string>
#include <vector>

#include "platform/core/Ref.h"

namespace pinfall {

namespace {
// The class's own name, without its namespace ("Transform", "Track"), read from the type's
// mangled name: the last of its length-prefixed parts ("N7pinfall5TrackE" gives "Track").
// Read by hand rather than by the C++ library's demangler, which would add a good part of the
// browser build's download for one message.
std::string ReadableName(const std::type_info& type) {
    const std::string mangled = type.name();
    std::string last;
    std::size_t at = 0;
    while (at < mangled.size()) {
        if (mangled[at] < '0' || mangled[at] > '9') {
            ++at;
            continue;
        }
        std::size_t length = 0;
        while (at < mangled.size() && mangled[at] >= '0' && mangled[at] <= '9') {
            length = length * 10 + static_cast<std::size_t>(mangled[at] - '0');
            ++at;
        }
        if (length == 0 || at + length > mangled.size()) {
            return mangled;
        }
        last = mangled.substr(at, length);
        at += length;
    }
    return last.empty() ? mangled : last;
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
