#pragma once

#include "game/customers/CustomerMode.h"
#include "game/customers/IEvent.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace pinfall {

class Cafe;

// The customer visits a cafe: it sits at a free seat, is served, eats and pays at the cafe's
// cashier; a recorded visit is not drawn again. With no cafe that has a free seat it goes
// back to choosing at once.
class CustomerCafe : public CustomerMode, public IEvent {
  public:
    // Seconds of eating unless the customer says otherwise.
    static constexpr float kDefaultFoodTime = 2.0f;

    CustomerCafe(Customer& customer, float foodTime = kDefaultFoodTime);

    // Picks a cafe with a free seat and walks there, or hands the customer back to its choice.
    void Init() override;
    bool IsCanAgain() const override { return false; }

    Cafe* GetCafe() const { return _cafe.Get(); }
    float FoodTime() const { return _foodTime; }

  protected:
    Ref<Cafe> _cafe;         // the cafe chosen for this visit
    Ref<Transform> _target;  // the seat, later the cafe cashier's point
    Ref<Transform> _food;    // the food in the hand
    float _foodTime;         // seconds that eating lasts
    bool _isEating = false;  // the order was accepted; cleared on setting off to pay
};

}  // namespace pinfall
