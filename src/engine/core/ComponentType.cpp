/*
 * Looks up parts of a component class's description and checks loaded components against it. The
 * lookups are linear searches that return null or no value for an unknown name. CheckLoaded makes
 * four passes over one component: required fields, reference rules, needed siblings and the
 * class's own checks. It appends a line for each fault and goes on, so one load can show several
 * problems together. StoredTemplate supplies a ready rule for the second pass.
 */
#include "platform/core/ComponentType.h"

#include "platform/core/Transform.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

namespace pinfall {

// The result points into `values`, so it lasts only as long as that entry does. If two names share
// a number, the first listed wins.
const std::string* EnumInfo::NameOf(int value) const {
    for (const auto& [name, v] : values) {
        if (v == value) {
            return &name;
        }
    }
    return nullptr;
}

std::optional<int> EnumInfo::ValueOf(std::string_view name) const {
    for (const auto& [n, v] : values) {
        if (n == name) {
            return v;
        }
    }
    return std::nullopt;
}

// Searches this type's own list only; it does not follow `base` as IsA does.
const FieldInfo* ComponentType::FindField(std::string_view fieldName) const {
    for (const FieldInfo& f : fields) {
        if (f.name == fieldName) {
            return &f;
        }
    }
    return nullptr;
}

const OperationInfo* ComponentType::FindOperation(std::string_view operationName) const {
    for (const OperationInfo& op : operations) {
        if (op.name == operationName) {
            return &op;
        }
    }
    return nullptr;
}

// Climbs from this class through its bases, so a class is also its own kind. Types are compared by
// address, not by name.
bool ComponentType::IsA(const ComponentType& other) const {
    for (const ComponentType* t = this; t != nullptr; t = t->base) {
        if (t == &other) {
            return true;
        }
    }
    return false;
}

// The rule is built on the first call and then shared by later ones. Its check returns an empty
// string to accept a target, or the words that follow the target's name in the problem line.
FieldRules StoredTemplate() {
    static const auto rule = std::make_shared<const ReferenceRule>(ReferenceRule{
        "a stored template (under \"templates\") that does not contain the field's object",
        [](const Component& owner, const Object& target) -> std::string {
            if (!target.IsTemplate()) {
                return "is a placed object";
            }
            if (owner.GetObject().GetTransform().IsChildOf(target.GetTransform())) {
                return "contains the object whose field this is, so each copy would copy again";
            }
            return {};
        }});
    return {.reference = rule};
}

void ComponentType::CheckLoaded(const Component& component,
                                std::vector<std::string>& problems) const {
    const Object& object = component.GetObject();
    const std::string who = name + " on '" + object.Name() + "'";
    for (const FieldInfo& field : fields) {
        if (!field.required || (field.requiredOnlyAtStart && component.IsPastFirstFrame())) {
            continue;
        }
        const std::string named =
            field.requiredWhat.empty() ? field.name : field.name + " (" + field.requiredWhat + ")";
        const FieldValue value = field.get(component);
        // Only a null pointer counts as unset; a zero number or an empty text is a value like any
        // other. For an empty list any_of is false, which is why that case has its own branch
        // below.
        const bool unset = std::any_of(value.begin(), value.end(), [](const FieldScalar& v) {
            return std::visit(
                [](const auto& x) {
                    if constexpr (std::is_pointer_v<std::decay_t<decltype(x)>>) {
                        return x == nullptr;
                    } else {
                        return false;
                    }
                },
                v);
        });
        if (!field.list && unset) {
            problems.push_back(who + ": " + named + " is not set");
        } else if (field.list && value.empty()) {
            problems.push_back(who + ": " + named + " needs at least one entry");
        } else if (field.list && unset) {
            problems.push_back(who + ": " + named + " holds an unset entry");
        }
    }
    // Reference rules hold for optional fields too, but only for the references that are set; null
    // ones were the concern of the pass above.
    for (const FieldInfo& field : fields) {
        if (field.reference == nullptr) {
            continue;
        }
        for (const FieldScalar& v : field.get(component)) {
            // The three kinds of reference are reduced to the object they belong to, so one rule
            // can serve them all.
            const Object* target = nullptr;
            if (auto* o = std::get_if<Object*>(&v); o != nullptr && *o != nullptr) {
                target = *o;
            } else if (auto* t = std::get_if<Transform*>(&v); t != nullptr && *t != nullptr) {
                target = &(*t)->GetObject();
            } else if (auto* c = std::get_if<Component*>(&v); c != nullptr && *c != nullptr) {
                target = &(*c)->GetObject();
            }
            if (target == nullptr) {
                continue;
            }
            // With StoredTemplate, a field `_ball` aimed at a placed 'Box' reads: `_ball`: 'Box'
            // is a placed object; it must be a stored template, and so on.
            if (std::string why = field.reference->check(component, *target); !why.empty()) {
                problems.push_back(who + ": " + field.name + ": '" + target->Name() + "' " + why +
                                   "; it must be " + field.reference->name);
            }
        }
    }
    for (TypeGetter sibling : requiredSiblings) {
        const ComponentType& needed = sibling();
        // A subclass of the needed class will do, and whether it is enabled is not asked.
        const bool present = std::any_of(object.Components().begin(), object.Components().end(),
                                         [&](const auto& c) { return c->Type().IsA(needed); });
        if (!present) {
            problems.push_back(who + ": the object needs a " + needed.name);
        }
    }
    for (const ComponentCheck& check : checks) {
        check(component, problems);
    }
}

}  // namespace pinfall
