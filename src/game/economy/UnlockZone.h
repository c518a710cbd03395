#pragma once

#include <vector>

#include "game/economy/PaidZone.h"
#include "game/shared/ScreenAnchor.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"

namespace pinfall {

class Collider;
class PhysicsWorld;

// A paid zone that opens something new: while the player's own collider stands in its
// paying area the price counts down; once it reaches zero the zone shows what it sells
// (a lane, the cafe, a hiring point), reveals the next zone with the help arrow, and is
// gone. A zone not for sale removes itself at creation.
class UnlockZone : public PaidZone {
    PINFALL_COMPONENT(UnlockZone)
  public:
    static constexpr float kDefaultCost = 10.0f;
    static constexpr float kDefaultCostPerTick = 1.0f;
    static constexpr float kDefaultTick = 0.1f;
    // The price icon floats this far above the paying area.
    static constexpr float kIconHeight = 3.0f;

    UnlockZone() : PaidZone(kDefaultCost, kDefaultCostPerTick, kDefaultTick) {}

    // Whether the zone is still for sale (a zone delivered by another purchase is not).
    bool IsNeedUnlock() const { return _isNeedUnlock; }
    BoxCollider* PayingArea() const { return _collider.Get(); }
    const Transform* Pad() const override {
        return _collider ? &_collider->GetTransform() : nullptr;
    }
    Transform* Icon() const { return _icon.Get(); }

    // Delivers a purchase made in an earlier session, as a saved game starts: what the sale
    // shows and opens, without the help arrow and without announcing a purchase.
    void DeliverSaved();

  protected:
    // A zone for sale hides what it sells; one not for sale removes itself.
    void OnCreate() override;
    // Shows the price, moves the icon onto the screen and the paying area under the world
    // canvas, and starts ticking.
    void OnFirstFrame() override;
    // Keeps the icon above the paying area.
    void OnLateFrame() override;
    // One payment per collider of the player's in the area, then the sale once paid.
    void OnTick() override;
    Flow PaymentFlow() const override { return Flow::ZonePayment; }

  private:
    // Shows what was bought and the next zone, and removes the zone with its icon and area;
    // a purchase made now points the help arrow at the next zone and is announced.
    void Deliver(bool boughtNow);

    bool _isNeedUnlock = false;
    Ref<BoxCollider> _collider;  // the paying area
    Ref<Object> _unlockNextObject;
    Ref<Object> _buyObject;
    Ref<Transform> _icon;  // the price icon, with a text label among its children
    // _cost, _costPerTick, _tick, _costText and _player: PaidZone.
    Ref<Transform> _worldCanvas;

    PhysicsWorld* _physics = nullptr;  // the scene's, found at the first frame
    std::vector<Collider*> _hits;      // reused by every tick's query
    ScreenAnchor _iconAnchor = ScreenAnchor::Above(kIconHeight);
};

}  // namespace pinfall
