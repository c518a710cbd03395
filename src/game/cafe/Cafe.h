#pragma once

#include <memory>
#include <vector>

#include "game/cafe/Box.h"
#include "game/customers/ICafe.h"
#include "game/shared/ScreenAnchor.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"

namespace pinfall {

class Barista;
class ITill;
class Collider;
class Customer;
class PhysicsWorld;
class Player;

// The cafe counter: carriers hand food boxes over in its delivery volume and the boxes fly
// onto a row on the counter, three portions each; customers take its seats, and its barista
// serves them one order at a time from the newest box. Opening a cafe lets the player carry
// one more item and lets in as many more customers as it has seats.
class Cafe : public Component, public ICafe {
    PINFALL_COMPONENT(Cafe)
  public:
    static constexpr int kDefaultBoxCount = 6;
    // After a box is accepted the counter takes no other for this long.
    static constexpr float kGetBoxCooldownSeconds = 0.2f;
    // Seconds a handed-over box takes to settle onto its slot.
    static constexpr float kGetBoxSeconds = 0.5f;
    // The box icon floats this high above the delivery point.
    static constexpr float kBoxIconHeight = 2.0f;
    // One slot of the row is this many times a box's own height.
    static constexpr float kSlotFactor = 1.1f;

    Cafe();
    ~Cafe() override;

    // Boxes that have landed; boxes in flight do not count.
    int BoxesCount() const { return static_cast<int>(_box.size()); }
    int BoxesCountMax() const { return _boxCount; }
    // Boxes accepted and not used up, those still in flight included.
    int CurrentBoxes() const { return _currentBox; }
    bool IsGetBoxCooldown() const { return _getBoxCooldown; }
    // The landed boxes, the top one (served from) last.
    const std::vector<std::shared_ptr<Box>>& Boxes() const { return _box; }
    ITill* Cashier() const override { return _cashier.Get(); }
    pinfall::Barista* Barista() const { return _barista.Get(); }
    Transform* BaristaFigure() const override;
    Lifeline* GetLifeline() const override { return Component::GetLifeline(); }
    // The food templates every box of this cafe chooses from.
    const std::vector<Ref<Transform>>& FoodsTemplates() const { return _foodsTemplates; }
    Transform* BoxIcon() const { return _boxIcon.Get(); }
    Transform* BoxPlace() const { return _boxPlace.Get(); }
    Transform* ClientPoints() const { return _clientPoints.Get(); }
    int SeatCount() const;
    // The seat the customer holds, or null.
    Transform* SeatOf(const Customer& customer) const;
    // The local position of slot `k` under the box place for a box of `box`'s height.
    Vec3 SlotPosition(const Transform& box, int k) const;

    // Where carriers go to deliver boxes: the delivery volume's position.
    Vec3 GoTopUpBoxes() const;
    // True while fewer seats are taken than there are seats.
    bool IsHaveFreePlace() const override;
    // Gives the customer one of the free seats, drawn at random, or null when all are taken.
    Transform* GetFreePlace(Customer& customer) override;
    // Places the customer's order when the barista is free, a box has landed and the
    // customer holds a seat: the barista is sent and the answer is true.
    bool IsCanMakeOrder(Customer& customer) override;
    // Takes one portion from the top box and answers its food template; the third portion
    // removes the box and lays the others out again. Null when no box has landed.
    Transform* GetRandomFood();
    // Frees the customer's seat, if it holds one.
    void CustomerDone(Customer& customer) override;
    bool IsSeatOf(const Customer& customer, const Transform& seat) const override {
        return SeatOf(customer) == &seat;
    }
    // Ends the pause after a box was accepted (delayed call "CooldownDone").
    void CooldownDone();
    // Lays the landed boxes out again, the newest at slot 0.
    void SortBoxes();

  protected:
    // Opens the box shelf, raises the customer maximum and the carry limit, frees the
    // barista from the cafe's tree and makes the cafe its own box icon.
    void OnFirstFrame() override;
    // A cafe loaded past its first frame: its barista, icon copy and the limits it raised
    // are in the scene already; only the wiring is redone.
    void OnResume() override;
    // Room for every seat's customer and every box, so that the cafe allocates nothing in play.
    void Reserve();
    // The counter's boxes again from the fields; the boxes still in flight land at once.
    void TakeUpBoxes();
    // The fields follow _box.
    void NoteBoxes();
    // Takes boxes from carriers in the delivery volume and shows the icon while no box
    // has landed.
    void OnLateFrame() override;

  private:
    // Flies a handed-over box past the end of the row, then settles it onto slot `count`.
    Routine GetBox(std::shared_ptr<Box> box, int count, float time);
    void TakeBoxes();
    // The record of a box just handed over: one no longer held anywhere else (on the
    // counter, in flight or by the barista) is reused, so that boxes in play do not touch
    // the heap once the cafe has had its most at once.
    std::shared_ptr<Box> NewBox(Transform& item);
    void ShowBoxIcon();

    Ref<Object> _boxContainer;                    // the box shelf of this cafe
    Ref<Transform> _boxIcon;                      // screen icon while the cafe has no box
    Ref<Transform> _boxPlace;                     // parent of the stacked boxes, along its z
    Ref<BoxCollider> _boxPoint;                   // where carriers hand boxes over
    Ref<Transform> _clientPoints;                 // the seats, in child order
    std::vector<Ref<Transform>> _foodsTemplates;  // what the boxes hold
    Ref<ITill> _cashier;                          // where the cafe's customers pay
    int _boxCount = kDefaultBoxCount;             // the most boxes accepted at once
    Ref<pinfall::Barista> _barista;               // found at the first frame
    Ref<Player> _player;                          // found at the first frame
    int _currentBox = 0;                          // accepted and not used up, in flight too
    bool _getBoxCooldown = false;
    // _box: run-time state only, not a scene field. The top box is last.
    std::vector<std::shared_ptr<Box>> _box;
    // The landed boxes as scene fields, in _box's order, with the portions each holds.
    std::vector<Ref<Transform>> _boxItems;
    std::vector<int> _boxPortions;
    // The seats taken, each with the customer sitting on it or walking to it (run-time
    // state the game writes: a level starts with every seat free).
    std::vector<Ref<Transform>> _takenSeats;
    std::vector<Ref<Customer>> _seatedCustomers;
    std::vector<std::shared_ptr<Box>> _boxRecords;  // every record made, for NewBox

    PhysicsWorld* _physics = nullptr;    // the scene's, found at the first frame
    std::vector<Collider*> _hits;        // the delivery volume's query, reused every frame
    std::vector<Transform*> _freeSeats;  // reused by GetFreePlace
    ScreenAnchor _iconAnchor = ScreenAnchor::Above(kBoxIconHeight);
};

}  // namespace pinfall
