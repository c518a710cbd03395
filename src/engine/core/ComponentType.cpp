#include "platform/core/ComponentType.h"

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

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Register(const ComponentType& type) {
    auto [it, inserted] = byName_.emplace(type.name, &type);
    if (!inserted) {
        if (it->second == &type) {
            return;  // registering twice is harmless
        }
        throw std::logic_error("two component classes are named '" + type.name + "'");
    }
    ordered_.push_back(&type);
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

}  // namespace pinfall
