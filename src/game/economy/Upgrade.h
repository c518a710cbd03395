#pragma once

#include "game/economy/PaidZone.h"
#include "game/shared/ScreenAnchor.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace pinfall {

class Track;

// A lane's paid upgrade: a paid zone among the lane's children where the player stands at
// a point to pay; once paid, the lane above it in the scene sets its pins up again by
// itself for the rest of the run, and the zone is gone.
class Upgrade : public PaidZone {
    PINFALL_COMPONENT(Upgrade)
  public:
    static constexpr float kDefaultCost = 500.0f;
    static constexpr float kDefaultCostPerTick = 1.0f;
    static constexpr float kDefaultTick = 0.01f;
    // The price icon floats this far above the point.
    static constexpr float kIconHeight = 2.0f;
    // The lane's "AUTO REFRESH!" rises from this far above the point.
    static constexpr float kNoticeHeight = 1.5f;

    Upgrade() : PaidZone(kDefaultCost, kDefaultCostPerTick, kDefaultTick) {}

    // The icon: the template until the first frame, then its copy on the screen.
    Object* Icon() const { return _icon.Get(); }
    Transform* Point() const { return _point.Get(); }
    const Transform* Pad() const override { return _point.Get(); }
    // The nearest lane among the zone's parents, or null.
    Track* Lane() const;

    // Delivers an upgrade bought in an earlier session, as a saved game starts: the lane
    // refreshes its pins by itself, without the notice and without announcing a purchase,
    // and the zone is gone.
    void DeliverSaved();

  protected:
    // Copies the icon onto the screen, shows the price and starts ticking.
    void OnFirstFrame() override;
    // An upgrade loaded past its first frame: its icon is the screen copy already.
    void OnResume() override;
    // Keeps the icon above the point.
    void OnLateFrame() override;
    // At most one payment while the player stands at the point, then the upgrade once paid.
    void OnTick() override;
    Flow PaymentFlow() const override { return Flow::UpgradePayment; }

  private:
    Ref<Object> _icon;
    Ref<Transform> _point;  // where the player stands to pay
    // _cost, _costPerTick, _tick, _costText and _player: PaidZone.

    ScreenAnchor _iconAnchor = ScreenAnchor::Above(kIconHeight);
};

}  // namespace pinfall
