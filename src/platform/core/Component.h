#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/RoutineHandleList.h"

namespace pinfall {

class Object;
class Scene;
class Transform;
struct ComponentType;
struct OperationInfo;

// Base of every behaviour on a scene object. The engine calls the hooks below; a class
// declares its fields and named operations once, in its ComponentType (PINFALL_COMPONENT).
class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    // Components' memory comes from the small blocks (SmallBlocks.h): one added in play,
    // such as the body of a thrown ball, takes a block a destroyed one gave back.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    // The class's own field and operation table.
    virtual const ComponentType& Type() const = 0;

    Lifeline* GetLifeline() const { return life_; }
    Object& GetObject() const { return *object_; }
    Transform& GetTransform() const;
    Scene& GetScene() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy: the component receives hooks.
    bool IsActiveAndEnabled() const;
    bool IsDestroyPending() const { return destroyPending_; }
    // Whether the first-frame hook has run.
    bool HasStarted() const { return started_; }
    // Whether the component is past its first frame: its first-frame hook has run, or it was
    // loaded from a dump of a scene where it had (then its resume hook runs instead). Dumps
    // write it, so that first-frame additions are made once in a game, not once per load.
    bool IsPastFirstFrame() const { return started_ || resumes_; }
    // Loads the component as past its first frame (for the loader, before the scene starts).
    void MarkPastFirstFrame() { resumes_ = !started_; }
    // Creation order across the scene: the stable order of hooks and of query results.
    std::uint64_t Sequence() const { return sequence_; }

    // Calls the named operation of this component's class now; an unknown name throws.
    // Animation events and the scheduler reach operations by name; game code names them by
    // their member (below), so that a misspelt operation does not compile.
    void CallOperation(std::string_view name);

    // Delayed call of a named operation given by its member: Invoke(&TrashBox::CooldownDone,
    // 0.5f). The member must be in the class's operation table, or this throws.
    template <class Owner>
    void Invoke(void (Owner::*member)(), float delay) {
        ScheduleOperation(OperationOf(typeid(member), &member), delay, false, 0.0f);
    }
    template <class Owner>
    void InvokeRepeating(void (Owner::*member)(), float delay, float interval) {
        ScheduleOperation(OperationOf(typeid(member), &member), delay, true, interval);
    }
    template <class Owner>
    void CancelInvoke(void (Owner::*member)()) {
        CancelOperation(OperationOf(typeid(member), &member));
    }
    template <class Owner>
    bool IsInvoking(void (Owner::*member)()) const {
        return IsOperationPending(OperationOf(typeid(member), &member));
    }

    // Delayed call: runs the named operation after `delay` seconds of game time.
    void Invoke(std::string_view operation, float delay);
    // Repeating call: first after `delay`, then every `interval` seconds.
    void InvokeRepeating(std::string_view operation, float delay, float interval);
    // Cancels every pending delayed or repeating call of that name on this component.
    void CancelInvoke(std::string_view operation);
    void CancelAllInvokes();
    bool IsInvoking(std::string_view operation) const;

    // Starts a frame routine owned by this component; its first step runs at once. It ends
    // by itself, by StopRoutine, or when this component's object is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle handle) const;
    // Makes room for `more` routines beyond those running, for a component that knows, in
    // a frame that allocates anyway, how many it may start later.
    void ReserveRoutines(std::size_t more) { routines_.Reserve(routines_.Count() + more); }

  protected:
    // Creation hook: once, when the object is first active in the hierarchy.
    virtual void OnCreate() {}
    // Enable hook: each time the component becomes active and enabled.
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // First-frame hook: once, before the component's first frame hook.
    virtual void OnFirstFrame() {}
    // Resume hook: in place of the first-frame hook, for a component loaded past its first
    // frame (MarkPastFirstFrame). It redoes the wiring every start needs (services, others
    // found, room reserved) and none of the one-time additions (limits raised, objects copied
    // or moved) that the loaded scene holds already. By default the first-frame hook, for the
    // classes whose first frame is wiring only.
    virtual void OnResume() { OnFirstFrame(); }
    // Frame hook: every frame.
    virtual void OnFrame() {}
    // Late-frame hook: every frame, after all frame hooks, routines and navigation.
    virtual void OnLateFrame() {}
    // Runs once when the component is removed at the end of a frame (or with the scene).
    virtual void OnDestroy() {}

  private:
    friend class Scene;
    friend class Object;
    friend class Scheduler;
    void ForgetRoutine(RoutineHandle handle);
    // The table entry of the member function `member` (of type `memberType`); throws if the
    // class did not declare it as an operation.
    const OperationInfo& OperationOf(const std::type_info& memberType, const void* member) const;
    void ScheduleOperation(const OperationInfo& operation, float delay, bool repeating,
                           float interval);
    void CancelOperation(const OperationInfo& operation);
    bool IsOperationPending(const OperationInfo& operation) const;

    Object* object_ = nullptr;
    Lifeline* life_ = nullptr;
    std::uint64_t sequence_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool firstFramePending_ = false;
    bool resumes_ = false;  // loaded past its first frame: the resume hook runs instead
    bool inRunList_ = false;
    bool destroyPending_ = false;
    bool typeIndexed_ = false;  // in the scene's type index: searches by type find it
    RoutineHandleList routines_;
};

}  // namespace pinfall

// Declares the class's field and operation table; define StaticType() in the .cpp file with
// ComponentTypeBuilder. Also tells the table whether the class (or a base of it) has frame
// and late-frame hooks of its own: the scene calls those hooks only on such classes. Leaves
// the class body in private access.
#define PINFALL_COMPONENT(ClassName)                                                             \
  public:                                                                                        \
    using Self = ClassName;                                                                      \
    static const ::pinfall::ComponentType& StaticType();                                         \
    const ::pinfall::ComponentType& Type() const override {                                      \
        return StaticType();                                                                     \
    }                                                                                            \
    static constexpr bool HasOwnFrameHook() {                                                    \
        return !std::is_same_v<decltype(&ClassName::OnFrame), void (::pinfall::Component::*)()>; \
    }                                                                                            \
    static constexpr bool HasOwnLateFrameHook() {                                                \
        return !std::is_same_v<decltype(&ClassName::OnLateFrame),                                \
                               void (::pinfall::Component::*)()>;                                \
    }                                                                                            \
                                                                                                 \
  private:
