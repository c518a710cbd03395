#include "game/customers/CustomerExit.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <typeinfo>

#include "game/customers/Customer.h"
#include "game/customers/CustomerBowling.h"
#include "game/customers/CustomerCafe.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavAgent.h"

namespace pinfall {

const EnumInfo& EnumNames<CustomerExit::ExitType>::Get() {
    static const EnumInfo info{{{"Wait", 0}, {"PrepareExit", 1}, {"Exit", 2}}};
    return info;
}

CustomerExit::CustomerExit(Customer& customer)
    : CustomerMode(customer),
      _door(&Door::RequireMain(customer.GetScene(), "a customer going out")) {}

void CustomerExit::Init() {
    std::array<const std::type_info*, 3> candidates{&typeid(CustomerBowling), &typeid(CustomerCafe),
                                                    &typeid(CustomerExit)};
    auto end = candidates.end();
    for (CustomerMode* done : _customer.EventsDone()) {
        const auto* event = dynamic_cast<const IEvent*>(done);
        if (event == nullptr || event->IsCanAgain()) {
            continue;
        }
        // A class already removed by an earlier entry is simply not found again.
        end = std::remove(candidates.begin(), end, &typeid(*done));
    }
    const int count = static_cast<int>(end - candidates.begin());
    const std::type_info& drawn = *candidates[GetScene().GetRandom().Range(0, count)];
    ++_draws;
    if (drawn != typeid(CustomerExit)) {
        _customer.SwitchMode(drawn);
        // After the switch, so that a draw made further down the same chain does not hide it.
        _lastDraw = &drawn;
        return;
    }
    _lastDraw = &drawn;
    GoToMarker();
    _anim->SetFloat("Move", Customer::kWalkMove);
}

Transform& CustomerExit::Marker() const {
    Object* marker = GetScene().FindWithTag(kMarkerTag);
    if (marker == nullptr || marker->GetTransform().ChildCount() == 0) {
        // The level check asks for one; only a level changed at run time gets here.
        throw std::logic_error(
            "a customer going out needs an active object tagged \"Finish\" "
            "with a child");
    }
    return marker->GetTransform();
}

void CustomerExit::Execute() {
    const Vec3 position = _customer.GetTransform().Position();
    if (_exitType == ExitType::PrepareExit && Distance(position, _target) < kMarkerReach) {
        SetStep(ExitType::Exit, Marker().Child(0).Position());
        _customer.Agent()->SetDestination(_target);
        _door->OpenDoorExit();
        _door->CloseDoorExit(kDoorCloseSeconds);
    }
    if (_exitType == ExitType::Exit && Distance(position, _target) < kOutsideReach) {
        // The close is pushed back to this moment, so a line of leavers keeps the leaf open.
        _door->CloseDoorExit(kDoorCloseSeconds);
        _customer.GetObject().SetActive(false);
    }
}

void CustomerExit::Action() {
    GoToMarker();
}

void CustomerExit::GoToMarker() {
    SetStep(ExitType::PrepareExit, Marker().Position());
    _customer.Agent()->SetDestination(_target);
}

void CustomerExit::SetStep(ExitType step, Vec3 target) {
    _exitType = step;
    _target = target;
    _customer.NoteExit(step, target);
}

bool CustomerExit::Resume() {
    _exitType = _customer.ExitStep();
    _target = _customer.ExitTarget();
    if (_exitType == ExitType::Wait) {
        return false;  // never current while waiting: its Init draws on at once
    }
    NavAgent& agent = *_customer.Agent();
    agent.SetEnabled(true);
    agent.SetNextPosition(_customer.GetTransform().Position());
    agent.SetStopped(false);
    agent.SetUpdatePosition(true);
    if (_exitType == ExitType::PrepareExit) {
        GoToMarker();
    } else {
        // Out through the door again, which a reloaded game has shut.
        agent.SetDestination(_target);
        _door->OpenDoorExit();
        _door->CloseDoorExit(kDoorCloseSeconds);
    }
    _anim->SetFloat("Move", Customer::kWalkMove);
    return true;
}

}  // namespace pinfall
