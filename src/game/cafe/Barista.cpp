/*
 * Carries one order at a time from the food boxes to a seated customer, as a small state machine
 * driven by arrivals and animation events. DeliveryFood sets the goal at the box; OnLateFrame
 * notices the arrival, copies a portion and starts a clip whose events call Equip and Done, and
 * Done sends the figure on to the seat. There a second arrival starts the serving clip, whose
 * events call GetFood and then Done, which frees the barista. Done tells the two clips apart only
 * by whether _food is set, so GetFood must run before the last Done.
 */
#include "game/cafe/Barista.h"

#include <string>
#include <vector>

#include "game/cafe/Cafe.h"
#include "game/customers/Customer.h"
#include "game/shared/Character.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace pinfall {

const EnumInfo& EnumNames<Barista::State>::Get() {
    static const EnumInfo info{{{"Wait", 0}, {"Food", 1}, {"Customer", 2}}};
    return info;
}

const ComponentType& Barista::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<Barista>("Barista")
            .PINFALL_FIELD(_quipPoint, Required("the hand point where the food is held"))
            .PINFALL_FIELD(_anim)
            .PINFALL_FIELD(_agent)
            .PINFALL_FIELD(_waitCustomer, WrittenByTheGame())
            .PINFALL_FIELD(_customerPlace, WrittenByTheGame())
            .PINFALL_FIELD(_food, WrittenByTheGame())
            .PINFALL_FIELD(_cafe)
            .PINFALL_FIELD(_IsFree)
            .PINFALL_FIELD(_state)
            .PINFALL_OPERATION(Equip)
            .PINFALL_OPERATION(Done)
            .PINFALL_OPERATION(GetFood)
            .Needs<NavAgent>()
            .Needs<Animator>()
            .Validate([](const Barista& barista, std::vector<std::string>& problems) {
                // Past the cafe's first frame the barista stands at the top level, named by
                // its cafe's _barista.
                const Cafe* cafe = barista.GetCafe();
                // Either link to a cafe will do: standing under one, or being the figure that a
                // cafe past its first frame names in return.
                const bool named =
                    cafe != nullptr && cafe->IsPastFirstFrame() && cafe->Barista() == &barista;
                if (barista.GetObject().GetComponentInParent<Cafe>() == nullptr && !named) {
                    problems.push_back("Barista on '" + barista.GetObject().Name() +
                                       "': must stand under a Cafe, the cafe it serves");
                }
                // The parameters the barista sets.
                using P = AnimatorController::ParameterType;
                // These names and kinds must stay in step with SetMove and the two SetTrigger
                // calls in OnLateFrame.
                Character::CheckAnimatorParameter(barista, "Move", P::Float, problems);
                Character::CheckAnimatorParameter(barista, "Equip", P::Trigger, problems);
                Character::CheckAnimatorParameter(barista, "Get", P::Trigger, problems);
            })
            .Build();
    return type;
}

Barista::Barista() = default;
Barista::~Barista() = default;

void Barista::OnCreate() {
    // A barista loaded from a dump stands outside its cafe and keeps the cafe it names.
    if (Cafe* cafe = GetObject().GetComponentInParent<Cafe>()) {
        _cafe = cafe;
    }
    _agent = GetObject().GetComponent<NavAgent>();
    _anim = GetObject().GetComponent<Animator>();
}

void Barista::OnResume() {
    NavAgent* agent = _agent.Get();
    if (agent != nullptr) {
        agent->SetEnabled(true);
    }
    SetMove(0.0f);
    // A free barista has no order to take up, so enabling the agent and zeroing the walk value is
    // enough.
    if (_IsFree) {
        return;
    }
    switch (_state) {
        case State::Food:
            if (_food) {
                // The portion was taken, its clip playing: in hand and on the way at once.
                Equip();
                Done();
            } else if (agent != nullptr && _cafe) {
                // Walking to the box row again, to the box served from now.
                const Transform* place = _cafe->BoxPlace();
                // The goal falls back in steps: the top box if it still has an object, else the
                // box place, else the barista's own position.
                Vec3 at = place != nullptr ? place->Position() : GetTransform().Position();
                if (!_cafe->Boxes().empty() && _cafe->Boxes().back()->Transform() != nullptr) {
                    at = _cafe->Boxes().back()->Transform()->Position();
                }
                at.y = 0.0f;
                agent->SetDestination(at);
                SetMove(kWalkMove);
            }
            break;
        case State::Customer:
            // Walking to the seat again; one there serves again.
            if (agent != nullptr && _customerPlace && _customerPlace->ChildCount() > 0) {
                agent->SetDestination(_customerPlace->Child(0).Position());
                SetMove(kWalkMove);
            }
            break;
        case State::Wait:
            Done();  // served, the clip ending: free at once
            break;
    }
}

void Barista::SetMove(float value) {
    if (Animator* anim = _anim.Get()) {
        anim->SetFloat("Move", value);
    }
}

void Barista::DeliveryFood(std::shared_ptr<Box> box, Transform& customerPlace,
                           pinfall::Customer& customer) {
    _IsFree = false;
    _state = State::Food;
    // The barista shares this record until the next order replaces it; GetFood does not let go of
    // it, so the cafe cannot reuse it meanwhile.
    _box = std::move(box);
    _waitCustomer = &customer;
    _customerPlace = &customerPlace;
    if (NavAgent* agent = _agent.Get()) {
        Vec3 at = _box && _box->Transform() ? _box->Transform()->Position() : Vec3::Zero();
        // Drops the box's height, so that the goal lies at y 0 and not up on the counter.
        at.y = 0.0f;
        agent->SetDestination(at);
    }
    SetMove(kWalkMove);
}

void Barista::OnLateFrame() {
    // GetFood clears the customer, so between orders no arrival is looked for.
    if (!_waitCustomer) {
        return;
    }
    NavAgent* agent = _agent.Get();
    if (agent == nullptr) {
        return;
    }
    Transform& transform = GetTransform();
    // A disabled agent's destination lies near nothing, so each arrival fires once per leg.
    if (_state == State::Food &&
        Distance(transform.Position(), agent->Destination()) < kFoodReach) {
        // The portion leaves the box at this moment, not when the order is placed.
        Transform* food = _cafe ? _cafe->GetRandomFood() : nullptr;
        if (food != nullptr && _quipPoint) {
            Object& copy = GetScene().Copy(food->GetObject(), _quipPoint.Get());
            // Hidden until the clip calls Equip, yet already in _food, which is how OnResume knows
            // that the portion was taken.
            copy.SetActive(false);
            _food = &copy.GetTransform();
        }
        transform.LookAt(agent->Destination(), Vec3::Up());
        _anim->SetTrigger("Equip");
        SetMove(0.0f);
        agent->SetEnabled(false);
    }
    if (_state == State::Customer &&
        Distance(transform.Position(), agent->Destination()) < kServeReach) {
        // Closes the remaining gap of up to 0.1, so that both figures turn to face each other from
        // the exact serve point.
        transform.SetPosition(agent->Destination());
        Transform& customer = _waitCustomer->GetTransform();
        transform.LookAt(customer.Position(), Vec3::Up());
        customer.LookAt(transform.Position(), Vec3::Up());
        SetMove(0.0f);
        _anim->SetTrigger("Get");
        agent->SetEnabled(false);
    }
}

void Barista::Equip() {
    if (Transform* food = _food.Get()) {
        food->GetObject().SetActive(true);
        // Puts the copy exactly on its parent, the hand point, whatever offset the template had.
        food->SetLocalPosition(Vec3::Zero());
        food->SetLocalRotation(Quat::Identity());
    }
}

void Barista::Done() {
    NavAgent* agent = _agent.Get();
    if (agent != nullptr) {
        agent->SetEnabled(true);
    }
    if (_food) {
        _state = State::Customer;
        if (agent != nullptr && _customerPlace && _customerPlace->ChildCount() > 0) {
            agent->SetDestination(_customerPlace->Child(0).Position());
        }
        SetMove(kWalkMove);
    } else {
        _IsFree = true;
    }
}

void Barista::GetFood() {
    if (Customer* customer = _waitCustomer.Get()) {
        // With a customer waiting, the copy is passed on in this call and is not destroyed here.
        customer->ModeAction(ModeValue(_food.Get()));
    } else if (Transform* food = _food.Get()) {
        // Nobody to hand it to: the copy is the barista's and goes with the order.
        GetScene().Destroy(food->GetObject());
    }
    _waitCustomer = nullptr;
    _customerPlace = nullptr;
    // Done reads this next: were it still set, the barista would set off for the seat again
    // instead of becoming free.
    _food = nullptr;
    _state = State::Wait;
}

}  // namespace pinfall
