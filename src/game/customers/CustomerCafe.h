#pragma once

#include "game/customers/CustomerMode.h"
#include "game/customers/IEvent.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"

namespace pinfall {

class ICafe;

// The customer visits a cafe: it takes a free seat, faces the barista and orders until the
// order is taken, eats what it is served, frees the seat, pays at the cafe's cashier and
// records the visit, which is not drawn again. With no cafe that has a free seat it goes
// back to choosing at once.
class CustomerCafe : public CustomerMode, public IEvent {
  public:
    // The steps of a visit: walking to the seat, seated and ordering, served (the barista
    // on its way, the meal, the clip that ends it), walking to pay.
    enum class Step { ToSeat = 0, Seated = 1, Served = 2, ToPay = 3 };

    // Seconds of eating unless the customer says otherwise.
    static constexpr float kDefaultFoodTime = 2.0f;
    // What a visit costs, before the till's bonus.
    static constexpr float kPrice = 30.0f;
    // The customer has arrived once this close to its seat or the cashier's point.
    static constexpr float kArriveDistance = 0.2f;

    CustomerCafe(Customer& customer, float foodTime = kDefaultFoodTime);

    // Picks a cafe with a free seat at random and walks to a seat there, or hands the
    // customer back to its choice.
    void Init() override;
    // Arrives at the seat or the till; while seated and not served, orders every frame.
    void Execute() override;
    // The barista hands over the food (its transform): the customer starts eating.
    void Action(const ModeValue& value) override;
    // An animation event: set off to pay, without waking the agent.
    void Action() override;
    // The meal is over (the eating-end clip): stand up and walk to pay.
    void Result() override;
    bool IsCanAgain() const override { return false; }
    // Walking to the seat or the till again; seated, ordering again; served: the food on
    // its way is waited for, a meal in hand starts again, a meal over sets off to pay.
    bool Resume() override;

    // Yielding delay of the meal: adds each frame's time and runs FoodEnd() once `time`
    // is reached.
    Routine FoodStop(float time);
    // The end of the meal: the seat is free again and the food is gone.
    void FoodEnd();

    ICafe* GetCafe() const { return _cafe.Get(); }
    Transform* Target() const { return _target.Get(); }
    Transform* Food() const { return _food.Get(); }
    float FoodTime() const { return _foodTime; }
    bool IsEating() const { return _isEating; }
    Step GetStep() const { return _step; }

  protected:
    Ref<ICafe> _cafe;        // the cafe chosen for this visit
    Ref<Transform> _target;  // the seat, later the cafe cashier's point
    Ref<Transform> _food;    // the food in the hand
    float _foodTime;         // seconds that eating lasts
    bool _isEating = false;  // the order was accepted; cleared on setting off to pay
    Step _step = Step::ToSeat;

  private:
    // The step changes, noted with the customer.
    void SetStep(Step step);
    void WalkToPay();
    void FaceBarista();
};

template <>
struct EnumNames<CustomerCafe::Step> {
    static const EnumInfo& Get();
};

}  // namespace pinfall
