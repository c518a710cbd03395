#pragma once

#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace pinfall {

struct SceneDocument;
class ProblemList;

// The load-time half of the fields whose object the game destroys, hides or moves at run
// time (FieldInfo::fate): such an object may not be a stored template or part of one, hold
// the field's own object, be (or, when destroyed, hold) a lasting component's object, or be
// (with what lies under it, when destroyed or hidden) named by another component's field.
// Each problem names the field and what it clashes with: the other field, the template or
// the lasting component.
class RunTimeFateCheck {
  public:
    // Checks every reference field of `doc` that carries a fate; `made` are the document's
    // nodes as built, `file` names the file in each line.
    static void Check(const SceneDocument& doc, const std::vector<Object*>& made,
                      const std::string& file, ProblemList& problems);
};

}  // namespace pinfall
