#pragma once

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"

namespace pinfall {

class Scene;

// An entrance with two swinging leaves: customers pass the enter leaf on the way in and the
// exit leaf on the way out. Each leaf swings open or shut now or after a delay, and the last
// command given for a leaf replaces whatever that leaf was doing.
class Door : public Component {
    PINFALL_COMPONENT(Door)
  public:
    // Which entrance this is: customers use the one main door.
    enum class DoorType { Main = 0, Other = 1 };

    static constexpr float kDefaultAngle = 100.0f;
    static constexpr float kDefaultDuration = 0.5f;

    // The first active door of kind Main, or null.
    static Door* FindMain(const Scene& scene);
    // The same for a part that cannot work without it: throws, naming `who`, if there is none.
    static Door& RequireMain(const Scene& scene, const char* who);

    DoorType Kind() const { return _type; }
    Transform* EnterLeaf() const { return _enter.Get(); }
    Transform* ExitLeaf() const { return _exit.Get(); }
    float Angle() const { return _angle; }
    float Duration() const { return _duration; }

    // Deactivates both leaves; the door itself can still be found and commanded.
    void HideDoors();

    // Swings the enter leaf open (+angle) or shut now, or schedules that after `delay`
    // seconds, cancelling the enter leaf's pending open and close first.
    void OpenDoorEnter();
    void OpenDoorEnter(float delay);
    void CloseDoorEnter();
    void CloseDoorEnter(float delay);
    // The same for the exit leaf, which opens the other way (-angle).
    void OpenDoorExit();
    void OpenDoorExit(float delay);
    void CloseDoorExit();
    void CloseDoorExit(float delay);

  protected:
    // A door loaded past its first frame swings both leaves shut.
    void OnResume() override;
    // Both leaves start closed.
    void OnCreate() override;

  private:
    // Run-time state of one leaf's latest swing: its routine, the angle it was sent to and
    // whether the leaf turned at its latest step.
    struct LeafSwing {
        RoutineHandle routine;
        float degrees = 0.0f;
        bool turning = false;
    };
    // Stops the leaf's running swing and starts one toward `degrees` about its own y axis.
    void SwingNow(Ref<Transform>& leaf, LeafSwing& swing, float degrees);
    // `starts`: the leaf was still or turns back, so its first turn is a swing of its own;
    // `turning` follows each step.
    Routine Swing(Ref<Transform> leaf, float degrees, bool starts, bool& turning);

    DoorType _type = DoorType::Main;
    Ref<Transform> _enter;  // hinged about its local y axis
    Ref<Transform> _exit;   // hinged about its local y axis
    float _angle = kDefaultAngle;
    float _duration = kDefaultDuration;
    LeafSwing _swingEnter;
    LeafSwing _swingExit;
};

template <>
struct EnumNames<Door::DoorType> {
    static const EnumInfo& Get();
};

}  // namespace pinfall
