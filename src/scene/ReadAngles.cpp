/*
 * Files written Euler angles under an object's sequence number and returns them only while its
 * local rotation equals the stored one; noting an object again replaces its entry.
 */
#include "scene/ReadAngles.h"

#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace pinfall {

void ReadAngles::Note(const Object& object, Vec3 angles) {
    entries_[object.Sequence()] = {object.GetTransform().LocalRotation(), angles};
}

std::optional<Vec3> ReadAngles::Find(const Object& object) const {
    auto it = entries_.find(object.Sequence());
    if (it == entries_.end() || !(it->second.rotation == object.GetTransform().LocalRotation())) {
        return std::nullopt;
    }
    return it->second.angles;
}

}  // namespace pinfall
