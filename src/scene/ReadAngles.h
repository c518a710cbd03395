#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "platform/core/Math.h"
#include "platform/core/SceneService.h"

namespace pinfall {

class Object;

// The Euler angles a scene file gave each object's rotation, kept with the rotation they made:
// while an object still has that rotation, a dump writes the file's own angles, so that a dump
// of a reloaded dump reads the same (the angles read back from a rotation may differ from the
// written ones in the last digit, and near a quarter turn of pitch by more).
class ReadAngles : public SceneService {
  public:
    // Notes the angles `object` was given and the local rotation they made.
    void Note(const Object& object, Vec3 angles);
    // The angles the file gave `object`, if its local rotation is still the one they made.
    std::optional<Vec3> Find(const Object& object) const;

  private:
    struct Entry {
        Quat rotation;
        Vec3 angles;
    };
    // By the object's creation number, which no later object takes.
    std::unordered_map<std::uint64_t, Entry> entries_;
};

}  // namespace pinfall
