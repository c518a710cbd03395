/*
 * Creates and tears down scene objects and checks changes to them, while the scene does the
 * activation and attaching that follow from those changes.
 */
#include "platform/core/Object.h"

#include <stdexcept>
#include <string>

#include "platform/core/ComponentType.h"
#include "platform/core/Scene.h"

namespace pinfall {

Object::Object(Scene& scene, std::string name, std::uint64_t sequence)
    : scene_(scene),
      life_(new Lifeline),
      transform_(*this),
      name_(std::move(name)),
      sequence_(sequence) {}

Object::~Object() {
    // Components go first, while the object's lifeline still says alive; the flag is cleared
    // before this object's hold on it is released.
    components_.clear();
    life_->alive = false;
    life_->Release();
}

void Object::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        throw std::out_of_range("layer " + std::to_string(layer) + " of '" + name_ +
                                "' is outside 0 to 31");
    }
    layer_ = layer;
}

void Object::SetActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    // Must be set before the refresh, which reads it to settle the subtree.
    activeSelf_ = active;
    scene_.RefreshActivation(*this);
}

Component& Object::AddComponent(const ComponentType& type) {
    if (!type.create) {
        throw std::invalid_argument("component class '" + type.name + "' cannot be created");
    }
    std::unique_ptr<Component> component = type.create();
    Component& added = *component;
    scene_.AttachComponent(*this, std::move(component));
    return added;
}

}  // namespace pinfall
