#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameEvents.h"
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

    // The first active-and-enabled component of type T (a class or an interface), or null.
    // Order is creation order: of the objects, then of the components on each object. The
    // first search for a T goes through the scene once; later ones cost a lookup.
    template <class T>
    T* FindFirst() const {
        const TypeList& list = TypeListOf<T>();
        return list.entries.empty() ? nullptr : static_cast<T*>(list.entries.front().typed);
    }
    // The first active-and-enabled component of type T for which `accept` holds, or null, in
    // the same order; it looks at components of type T only.
    template <class T, class Accept>
    T* FindFirstWhere(Accept accept) const {
        for (const TypeEntry& entry : TypeListOf<T>().entries) {
            if (T* found = static_cast<T*>(entry.typed); accept(*found)) {
                return found;
            }
        }
        return nullptr;
    }
    // Every active-and-enabled component of type T, in the same order.
    template <class T>
    std::vector<T*> FindAll() const {
        std::vector<T*> out;
        FindAll(out);
        return out;
    }
    // The same into `out`, which is cleared first, so that a caller searching every frame
    // can keep one vector and allocate nothing.
    template <class T>
    void FindAll(std::vector<T*>& out) const {
        const TypeList& list = TypeListOf<T>();
        out.clear();
        out.reserve(list.entries.size());
        for (const TypeEntry& entry : list.entries) {
            out.push_back(static_cast<T*>(entry.typed));
        }
    }
    // The first active object with this tag, or null.
    Object* FindWithTag(std::string_view tag) const;
    // Placed objects and templates in creation order (null entries are destroyed ones
    // awaiting compaction).
    const std::vector<std::unique_ptr<Object>>& Objects() const { return objects_; }
    // The top-level placed objects and the template roots, in order.
    std::vector<Object*> Roots() const;
    std::size_t ObjectCount() const { return liveObjects_; }
    // Copies of objects made so far (Copy calls), so a measurement can tell the frames in
    // which the game's rules made objects from those in which they did not.
    std::uint64_t CopiesMade() const { return copiesMade_; }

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
    // What the game announces as it happens, for the listeners outside it.
    GameEvents& Events() { return events_; }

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

    // One component in the list of a type it is, with the keys the searches order by.
    struct TypeEntry {
        std::uint64_t objectSequence;
        std::uint64_t componentSequence;
        Component* component;
        void* typed;  // the component as the list's type

        // Search order: the objects' creation, then the components'.
        bool operator<(const TypeEntry& other) const {
            return objectSequence != other.objectSequence
                       ? objectSequence < other.objectSequence
                       : componentSequence < other.componentSequence;
        }
    };
    // The type index for one type T that was searched for: the components that are a T and
    // that a search finds right now (active in the hierarchy, enabled, still on their
    // object), in search order. Made on the first search for T and kept up to date
    // wherever one of those conditions changes.
    struct TypeList {
        void* (*cast)(Component&);  // the component as a T, or null when it is none
        std::vector<TypeEntry> entries;
        // The changes of one batch, applied together so that switching off a large
        // subtree costs one pass over the list.
        std::vector<TypeEntry> additions;
        std::vector<TypeEntry> removals;
    };
    // The list of T, made now when this is the first search for T.
    template <class T>
    const TypeList& TypeListOf() const {
        if (auto it = typeLists_.find(&typeid(T)); it != typeLists_.end()) {
            return *it->second;
        }
        return MakeTypeList(typeid(T), [](Component& c) -> void* {
            return dynamic_cast<std::remove_cv_t<T>*>(&c);
        });
    }
    // Makes the list of a type from one pass over the scene.
    const TypeList& MakeTypeList(const std::type_info& type, void* (*cast)(Component&)) const;
    // The lists of every searched type that the component's class is.
    const std::vector<TypeList*>& TypeListsOf(Component& component) const;
    // Gives the destruction batch lists room ahead of the scene's components, and the small
    // blocks (routine frames among them) spares ahead of those in use, so that play between
    // copies does not grow them: called where the scene starts and copies objects.
    void KeepRoomAhead();
    // Marks the component as found or not; the lists follow at ApplyTypeIndexChanges.
    void NoteTypeIndexChange(Component& component, bool found);
    // Brings the lists in line with the changes noted since the last call.
    void ApplyTypeIndexChanges();
    // Notes and applies the change of one component at once.
    void UpdateTypeIndex(Component& component);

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

    // Components that receive frame hooks, and late-frame hooks, in creation order: only
    // those whose class has such a hook of its own.
    std::vector<Component*> frameList_;
    std::vector<Component*> lateFrameList_;
    std::vector<Component*> runListAdditions_;
    bool runListDirty_ = false;
    std::vector<Component*> firstFramePending_;
    std::vector<Component*> firstFrameBatch_;
    std::vector<Object*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    // FlushDestruction's working lists, kept between frames.
    std::vector<Object*> flushRoots_;
    std::vector<Object*> flushDoomed_;
    std::vector<Component*> flushLone_;
    std::vector<Component*> flushDying_;
    // Components on the scene's objects, for the room of the lists above.
    std::size_t liveComponents_ = 0;
    // RefreshActivation's working lists, kept between calls and used as stacks: an enable
    // hook may activate more objects, and each nested call works above its caller's entries.
    std::vector<Object*> activationChanged_;
    std::vector<Ref<Object>> activationOrder_;

    // The type index, by the searched type's typeid (a second type_info for the same type,
    // from another library, would only give it a second list, as correct as the first).
    // Mutable: searches are const, and the first search for a type makes its list.
    mutable std::unordered_map<const std::type_info*, std::unique_ptr<TypeList>> typeLists_;
    // By a component's own class: the lists it belongs to, so that a change tests no cast.
    mutable std::unordered_map<const std::type_info*, std::vector<TypeList*>> typeListsByClass_;
    // The lists with changes noted and not yet applied.
    std::vector<TypeList*> touchedTypeLists_;

    Time time_;
    Random random_;
    Pointer pointer_;
    GameEvents events_;
    std::uint64_t nextSequence_ = 1;
    std::uint64_t copiesMade_ = 0;
    std::uint64_t nonFiniteCount_ = 0;
    bool started_ = false;
    bool building_ = true;
};

}  // namespace pinfall
