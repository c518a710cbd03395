#pragma once

#include <string>
#include <vector>

#include "platform/core/Catalog.h"

namespace pinfall {

// The rules the loader enforces on component fields, as the table docs/scene-format.md
// shows: read from the field tables themselves, so that the documentation cannot drift (a
// test compares the two).
class FieldRulesTable {
  public:
    // One Markdown row per field of every class that can be placed in a scene, in
    // registration order: the value it takes, its range and what a reference may point at.
    static std::string Markdown(const Catalog& catalog);
    // "Class.field" of every number field without both ends of a range: none should be.
    static std::vector<std::string> UnboundedNumbers(const Catalog& catalog);
};

}  // namespace pinfall
