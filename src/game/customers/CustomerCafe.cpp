/*
 * Runs a cafe visit as a chain of steps driven partly by polling and partly by calls from outside.
 * Execute compares the figure's distance to _target each time it runs, and whether the agent is
 * enabled tells walking from sitting. Once an order is accepted, the visit waits for Action to
 * bring the food, FoodStop to time the meal, and Result or the plain Action to send the customer
 * to the till. SetStep copies each change to the customer, which is where Resume later reads it
 * back.
 */
#include "game/customers/CustomerCafe.h"

#include <string>

#include "game/customers/Customer.h"
#include "game/customers/CustomerExit.h"
#include "game/customers/CustomerFree.h"
#include "game/customers/ICafe.h"
#include "game/customers/ITill.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavAgent.h"

namespace pinfall {

const EnumInfo& EnumNames<CustomerCafe::Step>::Get() {
    static const EnumInfo info{{{"ToSeat", 0}, {"Seated", 1}, {"Served", 2}, {"ToPay", 3}}};
    return info;
}

CustomerCafe::CustomerCafe(Customer& customer, float foodTime)
    : CustomerMode(customer), _foodTime(foodTime) {}

void CustomerCafe::Init() {
    _cafe = nullptr;
    // The cafes with a free seat are counted and one is picked by its place among them,
    // without a list: customers draw while the game plays.
    const Scene& scene = GetScene();
    int open = 0;
    scene.FindFirstWhere<ICafe>([&open](const ICafe& cafe) {
        open += cafe.IsHaveFreePlace() ? 1 : 0;
        // Returning false keeps the search going, so every cafe is counted.
        return false;
    });
    if (open == 0) {
        _customer.SwitchMode<CustomerFree>();
        return;
    }
    int drawn = GetScene().GetRandom().Range(0, open);
    // drawn drops only at cafes with a free place, because && stops early at full ones. With three
    // open and drawn 1, the first open cafe lowers it to 0 and the second is picked.
    _cafe = scene.FindFirstWhere<ICafe>(
        [&drawn](const ICafe& cafe) { return cafe.IsHaveFreePlace() && drawn-- == 0; });
    _isEating = false;
    _food = nullptr;
    _target = nullptr;
    _target = _cafe->GetFreePlace(_customer);
    if (!_target) {
        _customer.SwitchMode<CustomerFree>();
        return;
    }
    _customer.Agent()->SetDestination(_target->Position());
    _anim->SetFloat("Move", Customer::kWalkMove);
    SetStep(Step::ToSeat);
}

// Set _target before calling this, since the target noted here is the one Resume walks to.
void CustomerCafe::SetStep(Step step) {
    _step = step;
    _customer.NoteCafe(step, _cafe.Get(), _target.Get());
}

bool CustomerCafe::Resume() {
    _cafe = _customer.GetCafe();
    _target = _customer.CafeTarget();
    _step = _customer.CafeStep();
    ICafe* cafe = _cafe.Get();
    if (cafe == nullptr || _target == nullptr) {
        return false;
    }
    Transform* equip = _customer.EquipPoint();
    // Action hangs the food on the equip point, so a first child there is taken as a meal in hand.
    _food = equip != nullptr && equip->ChildCount() > 0 ? &equip->Child(0) : nullptr;
    _isEating = _step == Step::Served;
    NavAgent& agent = *_customer.Agent();
    const auto walkTo = [&](const Transform& to) {
        agent.SetEnabled(true);
        // The agent is moved to the figure before it may drive it, so the walk starts from where
        // the figure stands.
        agent.SetNextPosition(_customer.GetTransform().Position());
        agent.SetStopped(false);
        agent.SetUpdatePosition(true);
        agent.SetDestination(to.Position());
        _anim->SetFloat("Move", Customer::kWalkMove);
    };
    const bool seated = cafe->IsSeatOf(_customer, *_target);
    switch (_step) {
        case Step::ToSeat:
            if (!seated) {
                return false;
            }
            walkTo(*_target);
            break;
        case Step::Seated:
            if (!seated) {
                return false;
            }
            _anim->SetFloat("Move", 0.0f);
            break;
        case Step::Served:
            // FoodEnd gives up the seat, so having neither food nor seat means the meal has ended,
            // while an empty hand with the seat still held means it has not begun.
            if (Transform* food = _food.Get()) {
                // The meal starts again.
                _anim->SetTrigger(food->GetObject().Tag());
                _customer.StartRoutine(FoodStop(_foodTime));
            } else if (!seated) {
                Result();  // the meal was over, its clip ending: off to pay at once
            }
            // Otherwise the barista is on its way with the food.
            break;
        case Step::ToPay: {
            const ITill* cashier = cafe->Cashier();
            if (cashier == nullptr || cashier->Point() != _target.Get()) {
                return false;
            }
            walkTo(*_target);
            break;
        }
    }
    return true;
}

void CustomerCafe::FaceBarista() {
    if (const Transform* barista = _cafe->BaristaFigure()) {
        _customer.GetTransform().LookAt(barista->Position(), Vec3::Up());
    }
}

void CustomerCafe::Execute() {
    if (!_cafe || !_target) {
        return;
    }
    Transform& transform = _customer.GetTransform();
    NavAgent& agent = *_customer.Agent();
    ITill* cashier = _cafe->Cashier();
    const float distance = Distance(transform.Position(), _target->Position());
    // Tested before the seat arrival below, which also matches an enabled agent within reach and
    // would sit the customer down at the till.
    if (cashier != nullptr && _target == cashier->Point() && distance < kArriveDistance) {
        cashier->AddCash(transform, kPrice);
        // Recorded before the switch, because CustomerExit leaves finished one-time visits out of
        // its draw.
        _customer.EventDone(*this);
        _customer.SwitchMode<CustomerExit>();
        return;
    }
    if (agent.Enabled() && distance < kArriveDistance) {
        // Sat down: the figure takes the seat's exact pose and turns to the counter.
        agent.SetEnabled(false);
        _anim->SetFloat("Move", 0.0f);
        transform.SetPosition(_target->Position());
        transform.SetRotation(_target->Rotation());
        FaceBarista();
        SetStep(Step::Seated);
        return;
    }
    if (agent.Enabled() || _isEating) {
        return;
    }
    FaceBarista();
    _isEating = _cafe->IsCanMakeOrder(_customer);
    if (_isEating) {
        SetStep(Step::Served);
    }
}

void CustomerCafe::Action(const ModeValue& value) {
    Transform* const* food = std::get_if<Transform*>(&value);
    _food = food != nullptr ? *food : nullptr;
    if (!_food) {
        return;  // nothing to eat
    }
    _food->SetParent(_customer.EquipPoint(), true);
    // Local values are relative to the parent, so they are reset only after the food hangs on the
    // equip point.
    _food->SetLocalPosition(Vec3::Zero());
    _food->SetLocalRotation(Quat::Identity());
    _food->SetLocalScale(Vec3::One());
    _anim->SetTrigger(_food->GetObject().Tag());
    _customer.StartRoutine(FoodStop(_foodTime));
}

// With time 2 and frames of 0.5 seconds, t reaches 2 on the fourth pass and FoodEnd runs at the
// resume after it. A time of zero ends the meal without yielding.
Routine CustomerCafe::FoodStop(float time) {
    float t = 0.0f;
    while (t < time) {
        t += DeltaTime();
        co_await NextFrame{};
    }
    FoodEnd();
}

void CustomerCafe::FoodEnd() {
    if (_cafe) {
        _cafe->CustomerDone(_customer);
    }
    if (Transform* food = _food.Get()) {
        // The food's tag names both triggers: a tag "Soup" starts the meal with "Soup" and ends it
        // with "SoupDone".
        _anim->SetTrigger(food->GetObject().Tag() + "Done");
        GetScene().Destroy(food->GetObject());
    }
}

void CustomerCafe::WalkToPay() {
    ITill* cashier = _cafe ? _cafe->Cashier() : nullptr;
    if (cashier == nullptr) {
        return;
    }
    // Pointing _target at the till is what lets Execute take payment on arrival.
    _target = cashier->Point();
    if (_target) {
        _customer.Agent()->SetDestination(_target->Position());
    }
    _anim->SetFloat("Move", Customer::kWalkMove);
    SetStep(Step::ToPay);
}

void CustomerCafe::Result() {
    // The agent was switched off at the seat and has to be on again before WalkToPay gives it a
    // destination.
    _customer.Agent()->SetEnabled(true);
    WalkToPay();
    _isEating = false;
}

void CustomerCafe::Action() {
    WalkToPay();
}

}  // namespace pinfall
