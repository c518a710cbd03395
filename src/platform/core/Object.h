#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace pinfall {

class Scene;
struct ComponentType;

// A thing in the scene: a name, a tag, a physics layer, an own active flag, a transform
// and the components that give it behaviour. Made and destroyed only through Scene.
class Object {
  public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    Lifeline* GetLifeline() const { return life_; }
    Scene& GetScene() const { return scene_; }
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    // Physics layer, 0 to 31.
    int Layer() const { return layer_; }
    void SetLayer(int layer);

    bool ActiveSelf() const { return activeSelf_; }
    // The own flag and every ancestor's; always false inside a template.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    // True for a template stored in the scene (or a child of one): never placed, no hooks.
    bool IsTemplate() const { return inTemplate_; }
    // True once Scene::Destroy was called; the object goes at the end of the frame.
    bool IsDestroyPending() const { return destroyPending_; }
    // Creation order in the scene; copies and run-time objects come after loaded ones.
    std::uint64_t Sequence() const { return sequence_; }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Adds a component at run time; its creation and enable hooks run at once when the
    // object is active in the hierarchy.
    template <class T>
    T& AddComponent() {
        return static_cast<T&>(AddComponent(T::StaticType()));
    }
    Component& AddComponent(const ComponentType& type);

    // The first component of type T (a class or an interface) on this object, or null.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* found = dynamic_cast<T*>(c.get()); found != nullptr && !c->destroyPending_) {
                return found;
            }
        }
        return nullptr;
    }
    // On this object or the nearest ancestor that has one.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t != nullptr; t = t->Parent()) {
            if (T* found = t->GetObject().template GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }
    // On this object or any descendant, depth first in sibling order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !inTemplate_) {
            return nullptr;
        }
        if (T* found = GetComponent<T>()) {
            return found;
        }
        for (const Transform* child : transform_.Children()) {
            if (T* found = child->GetObject().template GetComponentInChildren<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !inTemplate_) {
            return;
        }
        for (const auto& c : components_) {
            if (auto* found = dynamic_cast<T*>(c.get()); found != nullptr && !c->destroyPending_) {
                out.push_back(found);
            }
        }
        for (const Transform* child : transform_.Children()) {
            child->GetObject().GetComponentsInChildren(out, includeInactive);
        }
    }

  private:
    friend class Scene;
    friend class Transform;
    Object(Scene& scene, std::string name, std::uint64_t sequence);

    Scene& scene_;
    Lifeline* life_;
    Transform transform_;
    std::string name_;
    std::string tag_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool inTemplate_ = false;
    bool templateRoot_ = false;
    bool destroyPending_ = false;
    std::uint64_t sequence_;
    // Where the object stands in the scene's list of objects.
    std::size_t sceneIndex_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace pinfall
