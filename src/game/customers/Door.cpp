#include "game/customers/Door.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace pinfall {

const EnumInfo& EnumNames<Door::DoorType>::Get() {
    static const EnumInfo info{{{"Main", 0}, {"Other", 1}}};
    return info;
}

const ComponentType& Door::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<Door>("Door")
            .PINFALL_FIELD(_type)
            .PINFALL_FIELD(_enter, Required("the enter leaf") | HiddenAtRunTime())
            .PINFALL_FIELD(_exit, Required("the exit leaf") | HiddenAtRunTime())
            .PINFALL_FIELD(_angle, InRange(-360.0, 360.0))
            .PINFALL_FIELD(_duration, InRange(-bounds::kSeconds, bounds::kSeconds))
            .PINFALL_OPERATION(OpenDoorEnter)
            .PINFALL_OPERATION(CloseDoorEnter)
            .PINFALL_OPERATION(OpenDoorExit)
            .PINFALL_OPERATION(CloseDoorExit)
            // Customers come and go through the main door for the whole run.
            .Lasting()
            .Build();
    return type;
}

Door* Door::FindMain(const Scene& scene) {
    // Every customer asks, twice, when it starts: the search makes no list.
    return scene.FindFirstWhere<Door>(
        [](const Door& door) { return door.Kind() == DoorType::Main; });
}

Door& Door::RequireMain(const Scene& scene, const char* who) {
    Door* door = FindMain(scene);
    if (door == nullptr) {
        // The level check asks for one; only a level changed at run time gets here.
        throw std::logic_error(std::string(who) + " needs an active Door of kind Main");
    }
    return *door;
}

void Door::OnCreate() {
    if (IsPastFirstFrame()) {
        return;  // loaded from a dump: the leaves stay as written until the resume hook
    }
    _enter->SetLocalRotation(Quat::Identity());
    _exit->SetLocalRotation(Quat::Identity());
}

void Door::OnResume() {
    // The swings and the pending closes do not carry over: both leaves swing shut.
    CloseDoorEnter();
    CloseDoorExit();
}

void Door::HideDoors() {
    _enter->GetObject().SetActive(false);
    _exit->GetObject().SetActive(false);
}

void Door::OpenDoorEnter() {
    SwingNow(_enter, _swingEnter, _angle);
}

void Door::OpenDoorEnter(float delay) {
    // Only pending calls are dropped here; a swing already under way runs on until the delayed
    // call reaches SwingNow.
    CancelInvoke(&Door::OpenDoorEnter);
    CancelInvoke(&Door::CloseDoorEnter);
    Invoke(&Door::OpenDoorEnter, delay);
}

void Door::CloseDoorEnter() {
    SwingNow(_enter, _swingEnter, 0.0f);
}

void Door::CloseDoorEnter(float delay) {
    // Each call restarts the wait: closes asked for at 0 s and 1 s, both with a delay of 1.5 s,
    // give one close at 2.5 s.
    CancelInvoke(&Door::OpenDoorEnter);
    CancelInvoke(&Door::CloseDoorEnter);
    Invoke(&Door::CloseDoorEnter, delay);
}

void Door::OpenDoorExit() {
    SwingNow(_exit, _swingExit, -_angle);
}

void Door::OpenDoorExit(float delay) {
    CancelInvoke(&Door::CloseDoorExit);
    CancelInvoke(&Door::OpenDoorExit);
    Invoke(&Door::OpenDoorExit, delay);
}

void Door::CloseDoorExit() {
    SwingNow(_exit, _swingExit, 0.0f);
}

void Door::CloseDoorExit(float delay) {
    CancelInvoke(&Door::OpenDoorExit);
    CancelInvoke(&Door::CloseDoorExit);
    Invoke(&Door::CloseDoorExit, delay);
}

void Door::SwingNow(Ref<Transform>& leaf, LeafSwing& swing, float degrees) {
    // A leaf sent again where it is already turning carries on; a still one, or one sent
    // back, starts a swing.
    const bool starts =
        !IsRoutineRunning(swing.routine) || !swing.turning || degrees != swing.degrees;
    if (swing.routine) {
        StopRoutine(swing.routine);  // it may have ended already
    }
    swing.degrees = degrees;
    swing.turning = false;
    swing.routine = StartRoutine(Swing(leaf, degrees, starts, swing.turning));
}

Routine Door::Swing(Ref<Transform> leaf, float degrees, bool starts, bool& turning) {
    float t = 0.0f;
    const Quat target = Quat::FromEuler(0.0f, degrees, 0.0f);
    if (!(t < _duration)) {
        co_return;
    }
    co_await NextFrame{};
    bool firstStep = true;
    while (leaf) {
        t += GetScene().GetTime().deltaTime;
        const Quat before = leaf->LocalRotation();
        // From wherever the leaf is now, so the swing eases out; factor 1 lands on the target.
        leaf->SetLocalRotation(Nlerp(before, target, std::clamp(t / _duration, 0.0f, 1.0f)));
        turning = !(leaf->LocalRotation() == before);
        // A leaf already where it is sent, or hidden, does not swing for anyone to hear.
        if (firstStep && starts && turning && leaf->GetObject().ActiveInHierarchy()) {
            GetScene().Events().Announce(GameEventKind::DoorSwung, leaf->Position());
        }
        firstStep = false;
        if (!(t < _duration)) {
            co_return;
        }
        co_await NextFrame{};
    }
}

}  // namespace pinfall
