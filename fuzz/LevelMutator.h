#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Catalog.h"

namespace pinfall::fuzz {

// Changes a level within its own structure, so that most changed levels still load and
// play: a reference becomes another object that fits the field (one with the component the
// field asks for, from the same part of the file), a number goes to an edge of its field's
// range (or just inside it, or anywhere in it), a bool flips, an enumeration takes another
// of its values. Keys, classes and the tree stay as they are; what is not JSON is left to
// the byte-level mutator.
class LevelMutator {
  public:
    explicit LevelMutator(const Catalog& catalog) : catalog_(catalog) {}

    // Replaces `text` with a changed level of at most `maxSize` bytes; false when `text`
    // is not a level this mutator can change (not JSON, nothing to change, or too large
    // once changed), leaving `text` as it was.
    bool Mutate(std::string& text, std::size_t maxSize, std::uint32_t seed);

  private:
    using Json = nlohmann::ordered_json;

    // An object of the file with what a reference may need to know about it.
    struct Target {
        std::string id;
        bool inTemplate = false;
        std::vector<const ComponentType*> types;
    };

    // One value the mutator may change: a field's value (or one element of a list or
    // vector) or one of an object's own keys, with the range it may take.
    struct Slot {
        Json* value = nullptr;
        const FieldInfo* field = nullptr;  // null for an object's own key
        double min = -bounds::kPosition;
        double max = bounds::kPosition;
        bool integer = false;
        bool boolean = false;
        bool inTemplate = false;  // the slot's object is under "templates"
    };

    // Collect the slots and ids of the level: each object in a list with its children, the
    // material names, an object's pose and flags, a component field's value or elements.
    void Objects(Json& list, bool inTemplate);
    void Materials(const Json& list);
    void Object(Json& object, bool inTemplate);
    void Key(Json& object, const char* key, double min, double max, bool inTemplate);
    void Field(const FieldInfo& field, Json& value, bool inTemplate);
    void One(const FieldInfo& field, Json& value, bool inTemplate);

    // Whether an object with a component of `type` fits a component reference `field`.
    bool Fits(const FieldInfo& field, const ComponentType& type);

    const Catalog& catalog_;
    std::map<std::pair<const FieldInfo*, const ComponentType*>, bool> fits_;
    // What the level being changed holds, kept for the next call.
    std::vector<Slot> slots_;
    std::vector<Target> targets_;
    std::vector<std::string> materials_;
};

}  // namespace pinfall::fuzz
