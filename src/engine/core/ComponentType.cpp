#include "platform/core/ComponentType.h"

#include <algorithm>
#include <stdexcept>

namespace pinfall {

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

bool ComponentType::IsA(const ComponentType& other) const {
    for (const ComponentType* t = this; t != nullptr; t = t->base) {
        if (t == &other) {
            return true;
        }
    }
    return false;
}

void ComponentType::CheckLoaded(const Component& component,
                                std::vector<std::string>& problems) const {
    const Object& object = component.GetObject();
    const std::string who = name + " on '" + object.Name() + "'";
    for (const FieldInfo& field : fields) {
        if (!field.required) {
            continue;
        }
        const std::string named =
            field.requiredWhat.empty() ? field.name : field.name + " (" + field.requiredWhat + ")";
        const FieldValue value = field.get(component);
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
    for (TypeGetter sibling : requiredSiblings) {
        const ComponentType& needed = sibling();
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
