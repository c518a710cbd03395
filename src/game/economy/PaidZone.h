#pragma once

#include <string>
#include <vector>

#include "game/shared/ICashBook.h"
#include "game/shared/ScreenAnchor.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/ui/Text.h"

namespace pinfall {

class Canvas;
class Player;
class Scene;

// What every paid zone shares (an unlock zone, a lane's upgrade, a hiring point): a price
// shown as "$" and the amount over the zone on the screen, and a tick at a fixed interval
// that, while the zone, its parent and its root are each active, lets the player pay a
// small amount from the wallet toward that price. Nothing paid is refunded and the last
// payment is a whole one, so a price may end below zero. Each kind says who is present,
// how many payments a tick takes and what the zone delivers once the price is reached.
//
// The price fields live here; each kind lists them in its own table, in its own order.
class PaidZone : public Component {
  public:
    // The player stands at a zone's point while closer than this (straight-line, in 3D).
    static constexpr float kPresenceDistance = 1.0f;

    float Cost() const { return _cost; }
    float CostPerTick() const { return _costPerTick; }
    // The price label, once the first frame has found it.
    Text* CostText() const { return _costText.Get(); }

    // The tick (repeating call "Unlock"): does nothing unless the zone, its parent and its
    // root are each active by their own flags; then the kind's own step runs.
    void Unlock();

    // The range of a tick's length: above 0 (a repeating call needs an interval), at most a
    // day.
    static FieldRules TickRange() { return InRange(0.001, bounds::kSeconds); }

    // "$" and the amount in its general decimal form: $500, $9.5, $-0.5.
    static std::string PriceLabel(float cost);

    // The zone's own object, its parent's and its root's own active flags: the zone takes
    // payments only while all three are set.
    bool IsOpen() const;
    // The spot on the floor the zone takes money around (an unlock zone's paying area, an
    // upgrade's point, a hire point's spot), or null where the level left it unset.
    virtual const Transform* Pad() const = 0;
    // Takes `paid` off the price: payments made toward the zone in an earlier session, put
    // back as a saved game starts, before the zone's first frame.
    virtual void RestorePaid(float paid);

  protected:
    PaidZone(float cost, float costPerTick, float tick)
        : _cost(cost), _costPerTick(costPerTick), _tick(tick) {}

    using Flow = ICashBook::Flow;

    // One tick of an open zone: the presence test, the payments and the delivery.
    virtual void OnTick() = 0;
    // What the ledger books this kind's payments as.
    virtual Flow PaymentFlow() const = 0;

    // Finds the single player; without one nobody ever pays.
    void FindPlayer();
    // Shows "$" and the price on the label.
    void ShowPrice();
    // Starts the repeating call "Unlock": first after one tick, then every tick.
    void StartTicking();
    void StopTicking();
    // The player is closer than kPresenceDistance to `point`.
    bool IsPlayerNear(Vec3 point) const;
    // One payment of `_costPerTick` from the wallet, through the ledger; the price drops and
    // the label follows.
    // False, and nothing changes, when the wallet holds less.
    bool Pay();
    bool IsPriceReached() const { return _cost <= 0.0f; }

    // A copy of the icon template made on the screen canvas, with its label as the price
    // label; null without a template or canvas.
    Object* CopyIconOntoScreen(Object* iconTemplate);
    // The text label on `icon` or among its children, inactive ones included.
    static Text* FindLabel(const Transform& icon);
    // The scene's one active canvas of the given mode, or null.
    static Canvas* FindCanvas(const Scene& scene, bool screenOverlay);
    // Puts `icon` at the main camera's projection of `world` raised by `anchor`'s height.
    void PlaceIcon(Transform& icon, const ScreenAnchor& anchor, Vec3 world) const;

    // The load rule every kind shares: the tick looks at the zone's parent, so it needs one.
    static void CheckHasParent(const PaidZone& zone, std::vector<std::string>& problems);
    // "Class on 'Object': ", the start of a load problem about this zone.
    std::string Who() const;

    float _cost;         // the price still to pay
    float _costPerTick;  // paid at each tick
    float _tick;         // seconds between ticks
    Ref<Text> _costText;
    Ref<Player> _player;
};

}  // namespace pinfall
