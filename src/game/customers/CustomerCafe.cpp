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
        return false;
    });
    if (open == 0) {
        _customer.SwitchMode<CustomerFree>();
        return;
    }
    int drawn = GetScene().GetRandom().Range(0, open);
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
    if (cashier != nullptr && _target == cashier->Point() && distance < kArriveDistance) {
        cashier->AddCash(transform, kPrice);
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
        return;
    }
    if (agent.Enabled() || _isEating) {
        return;
    }
    FaceBarista();
    _isEating = _cafe->IsCanMakeOrder(_customer);
}

void CustomerCafe::Action(const ModeValue& value) {
    Transform* const* food = std::get_if<Transform*>(&value);
    _food = food != nullptr ? *food : nullptr;
    if (!_food) {
        return;  // nothing to eat
    }
    _food->SetParent(_customer.EquipPoint(), true);
    _food->SetLocalPosition(Vec3::Zero());
    _food->SetLocalRotation(Quat::Identity());
    _food->SetLocalScale(Vec3::One());
    _anim->SetTrigger(_food->GetObject().Tag());
    _customer.StartRoutine(FoodStop(_foodTime));
}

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
        _anim->SetTrigger(food->GetObject().Tag() + "Done");
        GetScene().Destroy(food->GetObject());
    }
}

void CustomerCafe::WalkToPay() {
    ITill* cashier = _cafe ? _cafe->Cashier() : nullptr;
    if (cashier == nullptr) {
        return;
    }
    _target = cashier->Point();
    if (_target) {
        _customer.Agent()->SetDestination(_target->Position());
    }
    _anim->SetFloat("Move", Customer::kWalkMove);
}

void CustomerCafe::Result() {
    _customer.Agent()->SetEnabled(true);
    WalkToPay();
    _isEating = false;
}

void CustomerCafe::Action() {
    WalkToPay();
}

}  // namespace pinfall
