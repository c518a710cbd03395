/*
 * Parses a level, gathers pointers to the values that may change, overwrites one or a few of them
 * at random and writes the level back as text. The walk over materials, objects and templates has
 * to finish before the first change, because a new reference is chosen among all the targets and
 * materials found. The slots point into the parsed tree, so nothing may be added to or removed
 * from it while they are in use; changes only replace values in place. Random choices come from
 * the caller's seed alone.
 */
#include "LevelMutator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

namespace pinfall::fuzz {

namespace {

// MaterialRef is left out because its new value comes from the material names, not from the
// level's objects.
bool IsObjectReference(FieldKind kind) {
    return kind == FieldKind::ObjectRef || kind == FieldKind::TransformRef ||
           kind == FieldKind::ComponentRef;
}

bool IsNumber(FieldKind kind) {
    return kind == FieldKind::Int || kind == FieldKind::Float || kind == FieldKind::Vec3 ||
           kind == FieldKind::Color || kind == FieldKind::Quat;
}

// A number at or near an edge of [min, max], or anywhere inside it.
double EdgeOf(double min, double max, double current, bool integer, std::mt19937& rng) {
    // Needs min no greater than max, as std::clamp and the uniform distribution require.
    const double span = max - min;
    double out = current;
    switch (std::uniform_int_distribution<int>(0, 7)(rng)) {
        case 0:
            out = min;
            break;
        case 1:
            out = max;
            break;
        case 2:
            // For 0 to 10 this gives 0.00001. An integer is rounded back onto the edge unless its
            // range is about half a million wide or more.
            out = min + span * 1e-6;
            break;
        case 3:
            out = max - span * 1e-6;
            break;
        case 4:
            // Zero where the range holds it, otherwise the edge nearest to it: 1 for a range of 1
            // to 5.
            out = std::clamp(0.0, min, max);
            break;
        case 5:
            out = std::clamp(current * 2.0, min, max);
            break;
        case 6:
            out = std::clamp(current / 2.0, min, max);
            break;
        default:
            out = std::uniform_real_distribution<double>(min, max)(rng);
            break;
    }
    return integer ? std::round(out) : out;
}

}  // namespace

void LevelMutator::Objects(Json& list, bool inTemplate) {
    if (!list.is_array()) {
        return;
    }
    for (Json& object : list) {
        Object(object, inTemplate);
    }
}

// Appends only; Mutate empties the list before each level. Entries without a name in text are
// skipped, since nothing could refer to them.
void LevelMutator::Materials(const Json& list) {
    if (!list.is_array()) {
        return;
    }
    for (const Json& material : list) {
        if (material.is_object() && material.contains("name") && material["name"].is_string()) {
            materials_.push_back(material["name"].get<std::string>());
        }
    }
}

// Records the object as a target even when it has no id; the empty id then keeps it from being
// chosen as a reference.
void LevelMutator::Object(Json& object, bool inTemplate) {
    if (!object.is_object()) {
        return;
    }
    Target target;
    target.inTemplate = inTemplate;
    if (object.contains("id") && object["id"].is_string()) {
        target.id = object["id"].get<std::string>();
    }
    Key(object, "position", -bounds::kPosition, bounds::kPosition, inTemplate);
    Key(object, "scale", 0.0, bounds::kSize, inTemplate);
    Key(object, "rotation", -360.0, 360.0, inTemplate);
    if (object.contains("layer") && object["layer"].is_number_integer()) {
        slots_.push_back({.value = &object["layer"],
                          .min = 0,
                          .max = 31,
                          .integer = true,
                          .inTemplate = inTemplate});
    }
    if (object.contains("active") && object["active"].is_boolean()) {
        slots_.push_back({.value = &object["active"], .boolean = true, .inTemplate = inTemplate});
    }
    if (object.contains("components") && object["components"].is_object()) {
        for (auto& [key, block] : object["components"].items()) {
            // A key may carry a suffix after '#', so "Name#2" is looked up as "Name". Without a
            // '#', find returns npos and substr keeps the whole key.
            const std::string_view name = std::string_view(key).substr(0, key.find('#'));
            const ComponentType* type = catalog_.Find(name);
            if (type == nullptr || !block.is_object()) {
                continue;
            }
            // Added even if none of the block's fields yields a slot, because reference fields ask
            // which components an object has.
            target.types.push_back(type);
            for (auto& [fieldName, value] : block.items()) {
                if (const FieldInfo* field = type->FindField(fieldName)) {
                    Field(*field, value, inTemplate);
                }
            }
        }
    }
    // Moved in before the children are visited, so target is not to be used after this. The vector
    // may still grow and move its elements, which is why pointers to targets are taken only in
    // Mutate, once the walk is over.
    targets_.push_back(std::move(target));
    if (object.contains("children")) {
        Objects(object["children"], inTemplate);
    }
}

void LevelMutator::Key(Json& object, const char* key, double min, double max, bool inTemplate) {
    // The contains test must come first: operator[] on a non-const object inserts a missing key,
    // which would alter the level and could move values that slots already point at.
    if (!object.contains(key) || !object[key].is_array()) {
        return;
    }
    for (Json& part : object[key]) {
        if (part.is_number()) {
            slots_.push_back({.value = &part, .min = min, .max = max, .inTemplate = inTemplate});
        }
    }
}

// Breaks a list or vector into its elements, so that one change touches a single number or
// reference. A list of two Vec3 values gives six slots, a plain Vec3 three.
void LevelMutator::Field(const FieldInfo& field, Json& value, bool inTemplate) {
    const bool spread = field.list || field.kind == FieldKind::Vec3 ||
                        field.kind == FieldKind::Color || field.kind == FieldKind::Quat;
    if (spread && value.is_array()) {
        // A list of vectors is a list of arrays: one slot per number all the same.
        for (Json& element : value) {
            if (element.is_array()) {
                for (Json& part : element) {
                    One(field, part, inTemplate);
                }
            } else {
                One(field, element, inTemplate);
            }
        }
        return;
    }
    One(field, value, inTemplate);
}

// Makes the slot for a single value. A numeric field holding something other than a number gets
// none, so its value stays as it is.
void LevelMutator::One(const FieldInfo& field, Json& value, bool inTemplate) {
    Slot slot{.value = &value, .field = &field, .inTemplate = inTemplate};
    if (field.kind == FieldKind::Bool) {
        slot.boolean = true;
    } else if (IsNumber(field.kind)) {
        if (!value.is_number()) {
            return;
        }
        slot.integer = field.kind == FieldKind::Int;
        const bool rotation = field.kind == FieldKind::Quat;
        // Each side falls back on its own: a field that sets only a minimum of 0 ranges from 0 to
        // bounds::kPosition.
        slot.min = field.limits.min.value_or(rotation ? -360.0 : -bounds::kPosition);
        slot.max = field.limits.max.value_or(rotation ? 360.0 : bounds::kPosition);
    }
    // Enumerations, materials and references keep the default range, which goes unused because
    // Mutate picks their values from lists.
    slots_.push_back(slot);
}

// Remembers each answer across calls to Mutate, so a component is created at most once for a pair
// of field and type. The keys are addresses, so the catalog's fields and types must stay where
// they are while the mutator lives. A field without accepts, or a type without create, counts as
// not fitting.
bool LevelMutator::Fits(const FieldInfo& field, const ComponentType& type) {
    const auto key = std::make_pair(&field, &type);
    if (auto found = fits_.find(key); found != fits_.end()) {
        return found->second;
    }
    bool fits = false;
    if (field.accepts && type.create) {
        // An interface is known only by what accepts it: ask a fresh component of the class.
        const std::unique_ptr<Component> sample = type.create();
        fits = field.accepts(sample.get());
    }
    fits_.emplace(key, fits);
    return fits;
}

bool LevelMutator::Mutate(std::string& text, std::size_t maxSize, std::uint32_t seed) {
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // line tests.
    Json level = Json::parse(text, nullptr, false);
    if (level.is_discarded() || !level.is_object()) {
        return false;
    }
    // The old slots point into the tree of the previous call, which no longer exists.
    slots_.clear();
    targets_.clear();
    materials_.clear();
    if (level.contains("materials")) {
        Materials(level["materials"]);
    }
    if (level.contains("objects")) {
        Objects(level["objects"], false);
    }
    if (level.contains("templates")) {
        Objects(level["templates"], true);
    }
    if (slots_.empty()) {
        return false;
    }

    std::mt19937 rng(seed);
    std::vector<const Target*> fitting;
    // Mostly one change, sometimes a few: a fault may need two values together.
    const int changes = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? 3 : 1;
    // Each draw is independent, so a slot drawn twice is changed the second time from its new
    // value.
    for (int change = 0; change < changes; ++change) {
        Slot& slot = slots_[std::uniform_int_distribution<std::size_t>(0, slots_.size() - 1)(rng)];
        Json& value = *slot.value;
        const FieldInfo* field = slot.field;
        if (slot.boolean) {
            // Anything that is not a boolean counts as false here and becomes true.
            value = !(value.is_boolean() && value.get<bool>());
        } else if (field != nullptr && field->kind == FieldKind::Enum && field->enumInfo) {
            const auto& names = field->enumInfo->values;
            value =
                names[std::uniform_int_distribution<std::size_t>(0, names.size() - 1)(rng)].first;
        } else if (field != nullptr && field->kind == FieldKind::MaterialRef) {
            // With no named materials in the level the reference keeps its value.
            if (!materials_.empty()) {
                value = materials_[std::uniform_int_distribution<std::size_t>(
                    0, materials_.size() - 1)(rng)];
            }
        } else if (field != nullptr && IsObjectReference(field->kind)) {
            // Another object of the same kind: one the field would accept, from the same
            // part of the file as the object it names now (placed or stored).
            const Target* current = nullptr;
            // A null reference or an unknown id leaves current null, and then objects from both
            // parts of the file qualify.
            if (value.is_string()) {
                for (const Target& t : targets_) {
                    if (t.id == value.get<std::string>()) {
                        current = &t;
                    }
                }
            }
            fitting.clear();
            for (const Target& t : targets_) {
                if (t.id.empty() || &t == current ||
                    (current != nullptr && t.inTemplate != current->inTemplate)) {
                    continue;
                }
                // Object and transform references take any remaining target. A component reference
                // needs at least one component that fits, so an object without components is never
                // chosen for it.
                const bool fits =
                    field->kind != FieldKind::ComponentRef ||
                    std::any_of(t.types.begin(), t.types.end(),
                                [&](const ComponentType* type) { return Fits(*field, *type); });
                if (fits) {
                    fitting.push_back(&t);
                }
            }
            if (!fitting.empty()) {
                value =
                    fitting[std::uniform_int_distribution<std::size_t>(0, fitting.size() - 1)(rng)]
                        ->id;
            }
        } else if (value.is_number()) {
            const double now = value.get<double>();
            const double next =
                EdgeOf(slot.min, slot.max, std::isfinite(now) ? now : 0.0, slot.integer, rng);
            // Stored as an integer so that it is written as 3 and not 3.0; Object would otherwise
            // pass over a changed layer the next time this level is mutated.
            if (slot.integer) {
                value = static_cast<std::int64_t>(next);
            } else {
                value = next;
            }
        }
    }
    // Written without indentation, so the result can be shorter than the input. The text is
    // replaced only after the size check, and true is returned even if the drawn slots found no
    // other value to take.
    std::string out = level.dump();
    if (out.size() > maxSize) {
        return false;
    }
    text = std::move(out);
    return true;
}

}  // namespace pinfall::fuzz
