#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Material.h"
#include "platform/core/Object.h"
#include "platform/core/Pointer.h"
#include "platform/core/Random.h"
#include "platform/core/SceneService.h"
#include "platform/core/Time.h"

namespace pinfall {

class Scheduler;
class FrameLoop;

// The world of one run: every object and template, their components, the clock, the
// random numbers, the pointer and the engine services. One thread uses it.
class Scene {
  public:
    explicit Scene(std::uint64_t seed = 1);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    // Makes an object, under `parent` or at the top level. While the scene is being built
    // (before Start) no hooks run; afterwards an active object's hooks run at once.
    Object& CreateObject(std::string name, Transform* parent = nullptr);
    // Makes a template root: stored with the scene, never placed, never given hooks.
    Object& CreateTemplate(std::string name);

    // Copies `original` (a template or a placed object) with its whole subtree, components
    // and field values; references into the subtree point into the copy, others stay. The
    // copy is placed under `parent` (or the top level) keeping the original's local pose,
    // and its hooks run at once if it is active.
    Object& Copy(const Object& original, Transform* parent = nullptr);

    // Destroys the object and its subtree, or one component, at the end of this frame.
    void Destroy(Object& object);
    void Destroy(Component& component);

    // Runs the creation and enable hooks of the built scene and starts its services.
    void Start();
    bool IsStarted() const { return started_; }

    // The first active-and-enabled component of type T (a class or an interface), in
    // creation order, or null.
    template <class T>
    T* FindFirst() const {
        for (const auto& object : objects_) {
            if (object == nullptr || !object->ActiveInHierarchy()) {
                continue;
            }
            for (const auto& c : object->Components()) {
                if (auto* found = dynamic_cast<T*>(c.get()); found != nullptr && c->Enabled()) {
                    return found;
                }
            }
        }
        return nullptr;
    }
    // Every active-and-enabled component of type T, in creation order.
    template <class T>
    std::vector<T*> FindAll() const {
        std::vector<T*> out;
        for (const auto& object : objects_) {
            if (object == nullptr || !object->ActiveInHierarchy()) {
                continue;
            }
            for (const auto& c : object->Components()) {
                if (auto* found = dynamic_cast<T*>(c.get()); found != nullptr && c->Enabled()) {
                    out.push_back(found);
                }
            }
        }
        return out;
    }
    // The first active object with this tag, or null.
    Object* FindWithTag(std::string_view tag) const;
    // Placed objects and templates in creation order (null entries are destroyed ones
    // awaiting compaction).
    const std::vector<std::unique_ptr<Object>>& Objects() const { return objects_; }
    // The top-level placed objects and the template roots, in order.
    std::vector<Object*> Roots() const;
    std::size_t ObjectCount() const { return liveObjects_; }

    // Materials owned by the scene, found by name.
    const Material& AddMaterial(Material material);
    const Material* FindMaterial(std::string_view name) const;
    const std::vector<std::unique_ptr<Material>>& Materials() const { return materials_; }

    // NaN or infinite positions, rotations, scales and velocities refused by transforms or
    // reset in bodies since the scene was made (release builds; checked builds stop at the
    // first). The statistics overlay shows it.
    std::uint64_t NonFiniteCount() const { return nonFiniteCount_; }
    void CountNonFinite() { ++nonFiniteCount_; }

    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    Random& GetRandom() { return random_; }
    Pointer& GetPointer() { return pointer_; }
    const Pointer& GetPointer() const { return pointer_; }
    Scheduler& GetScheduler() { return *scheduler_; }

    // Engine services, one of each type; installed before Start.
    template <class S>
    S& Service() const {
        S* found = FindService<S>();
        if (found == nullptr) {
            ServiceMissing(typeid(S).name());
        }
        return *found;
    }
    template <class S>
    S* FindService() const {
        for (const auto& s : services_) {
            if (auto* found = dynamic_cast<S*>(s.get())) {
                return found;
            }
        }
        return nullptr;
    }
    void AddService(std::unique_ptr<SceneService> service);
    const std::vector<std::unique_ptr<SceneService>>& Services() const { return services_; }

  private:
    friend class Object;
    friend class Component;
    friend class Transform;
    friend class FrameLoop;

    [[noreturn]] static void ServiceMissing(const char* typeName);

    Object& NewObject(std::string name, Transform* parent);
    void AttachComponent(Object& object, std::unique_ptr<Component> component);
    Object& CopySubtree(const Object& original, Transform* parent,
                        std::vector<std::pair<const Object*, Object*>>& objectMap,
                        std::vector<std::pair<const Component*, Component*>>& componentMap);

    // Activation: recompute the cached flags below `object` and run the hooks that follow.
    void RefreshActivation(Object& object);
    void RefreshActivation(Object& object, bool parentActive, bool parentInTemplate);
    void ActivateComponent(Component& component);
    void DeactivateComponent(Component& component);
    void UpdateRunList(Component& component);

    // Frame stages, driven by FrameLoop.
    void RunFirstFrameHooks();
    void RunFrameHooks();
    void RunLateFrameHooks();
    void FlushRunList();
    void FlushDestruction();

    std::vector<std::unique_ptr<Object>> objects_;
    std::size_t liveObjects_ = 0;
    std::vector<Object*> roots_;
    std::vector<std::unique_ptr<Material>> materials_;
    std::vector<std::unique_ptr<SceneService>> services_;
    std::unique_ptr<Scheduler> scheduler_;

    // Components that receive frame and late-frame hooks, in creation order.
    std::vector<Component*> runList_;
    std::vector<Component*> runListAdditions_;
    bool runListDirty_ = false;
    std::vector<Component*> firstFramePending_;
    std::vector<Component*> firstFrameBatch_;
    std::vector<Object*> destroyObjects_;
    std::vector<Component*> destroyComponents_;

    Time time_;
    Random random_;
    Pointer pointer_;
    std::uint64_t nextSequence_ = 1;
    std::uint64_t nonFiniteCount_ = 0;
    bool started_ = false;
    bool building_ = true;
};

}  // namespace pinfall
