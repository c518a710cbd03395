/*
 * Keeps the registered component classes and service makers, and uses them to find classes by
 * name, give a scene its services and check it. Classes are held both by name for lookup and in
 * registration order, which is the order CheckScene reports them in. The catalog stores pointers
 * to the types, so each must outlive it.
 */
#include "platform/core/Catalog.h"

#include <stdexcept>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace pinfall {

void Catalog::Register(const ComponentType& type) {
    auto [it, inserted] = byName_.emplace(type.name, &type);
    if (!inserted) {
        // Sameness is by address: the same type object may be registered again, but another one
        // under a taken name is an error.
        if (it->second == &type) {
            return;
        }
        throw std::logic_error("two component classes are named '" + type.name + "'");
    }
    ordered_.push_back(&type);
}

void Catalog::AddSceneService(ServiceMaker make) {
    for (ServiceMaker known : serviceMakers_) {
        if (known == make) {
            return;  // registering a folder twice is harmless, as for classes
        }
    }
    serviceMakers_.push_back(make);
}

void Catalog::InstallSceneServices(Scene& scene) const {
    for (ServiceMaker make : serviceMakers_) {
        scene.AddService(make(scene));
    }
}

const ComponentType* Catalog::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

void Catalog::CheckScene(const Scene& scene, std::vector<std::string>& problems) const {
    for (const ComponentType* type : ordered_) {
        if (!type->singleton) {
            continue;
        }
        std::size_t count = 0;
        for (const auto& object : scene.Objects()) {
            if (object == nullptr || !object->ActiveInHierarchy()) {
                continue;
            }
            for (const auto& c : object->Components()) {
                // A subclass counts towards its base's total, so a singleton base and one active
                // subclass of it give 1.
                if (c->Enabled() && c->Type().IsA(*type)) {
                    ++count;
                }
            }
        }
        if (count != 1) {
            problems.push_back("the scene needs exactly one active " + type->name + ", found " +
                               std::to_string(count));
        }
    }
    rules_.Check(scene, problems);
}

}  // namespace pinfall
