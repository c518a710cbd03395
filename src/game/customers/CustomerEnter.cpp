/*
 * Opens the main door for an arriving customer and keeps the agent from moving the figure until a
 * short delay has run out, then hands the figure back to the agent and switches the customer to
 * CustomerFree.
 */
#include "game/customers/CustomerEnter.h"

#include "game/customers/Customer.h"
#include "game/customers/CustomerFree.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavAgent.h"

namespace pinfall {

CustomerEnter::CustomerEnter(Customer& customer)
    : CustomerMode(customer),
      _door(&Door::RequireMain(customer.GetScene(), "a customer coming in")) {}

void CustomerEnter::Init() {
    _customer.StartRoutine(StartDelay(kDelaySeconds));
    _door->OpenDoorEnter();
    // Every later arrival pushes the close back, so a stream of customers keeps it open.
    _door->CloseDoorEnter(kDoorCloseSeconds);
    _anim->SetFloat("Move", Customer::kWalkMove);
    _customer.Agent()->SetUpdatePosition(false);
}

Routine CustomerEnter::StartDelay(float time) {
    float total = 0.0f;
    do {
        total += DeltaTime();
        co_await NextFrame{};
    } while (total < time);
    StartDelay();
}

void CustomerEnter::StartDelay() {
    NavAgent& agent = *_customer.Agent();
    // The agent is first put where the figure stands, so turning its position updates back on does
    // not pull the figure elsewhere.
    agent.SetNextPosition(_customer.GetTransform().Position());
    agent.SetUpdatePosition(true);
    _customer.SwitchMode<CustomerFree>();
}

}  // namespace pinfall
