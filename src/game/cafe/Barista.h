#pragma once

#include <memory>

#include "game/cafe/Box.h"
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavAgent.h"

namespace pinfall {

class Cafe;
class Customer;

// The cafe's worker figure. Sent with an order, it walks to the box row, takes one portion
// of food from the top box while its pick-up clip plays, carries it to the customer's seat
// and hands it over in its serving clip. It serves one order at a time and, between orders,
// stands where it last served.
class Barista : public Component {
    PINFALL_COMPONENT(Barista)
  public:
    // What the barista is doing.
    enum class State { Wait = 0, Food = 1, Customer = 2 };

    // The walking value of the animation parameter "Move".
    static constexpr float kWalkMove = 0.3f;
    // The barista picks the food up once this close to the box row.
    static constexpr float kFoodReach = 0.5f;
    // And serves once this close to the seat's serve point.
    static constexpr float kServeReach = 0.1f;

    Barista();
    ~Barista() override;

    // False from an order until the hand-over has finished.
    bool IsFree() const { return _IsFree; }
    State GetState() const { return _state; }
    pinfall::Customer* WaitCustomer() const { return _waitCustomer.Get(); }
    Transform* CustomerPlace() const { return _customerPlace.Get(); }
    Transform* Food() const { return _food.Get(); }
    Cafe* GetCafe() const { return _cafe.Get(); }
    Transform* EquipPoint() const { return _quipPoint.Get(); }

    // Starts an order: walk to the box, then serve the customer at its seat.
    void DeliveryFood(std::shared_ptr<Box> box, Transform& customerPlace,
                      pinfall::Customer& customer);
    // Animation events. The pick-up clip ("Equip") calls Equip, then Done; the serving clip
    // ("Get") calls GetFood, then Done.
    // The food appears in the hand.
    void Equip();
    // A clip has ended: with food in hand, walk to the seat; after a hand-over, be free.
    void Done();
    // The food goes to the waiting customer.
    void GetFood();

  protected:
    // Finds its cafe among its parents, its agent and its animator.
    void OnCreate() override;
    // Arrivals: at the box row it takes a portion, at the seat it starts the hand-over.
    void OnLateFrame() override;
    // A barista loaded past its first frame keeps its order and its waiting customer: it
    // walks to the box row or the seat again, and a clip in progress finishes at once.
    void OnResume() override;

  private:
    void SetMove(float value);

    Ref<Transform> _quipPoint;  // the hand point where the food is held
    Ref<Animator> _anim;        // found at creation
    Ref<NavAgent> _agent;       // found at creation
    Ref<pinfall::Customer> _waitCustomer;
    Ref<Transform> _customerPlace;  // that customer's seat
    // _box: run-time state only, the box it was sent to.
    std::shared_ptr<Box> _box;
    Ref<Transform> _food;  // the food copy carried
    Ref<Cafe> _cafe;       // found at creation
    bool _IsFree = true;
    State _state = State::Wait;
};

template <>
struct EnumNames<Barista::State> {
    static const EnumInfo& Get();
};

}  // namespace pinfall
