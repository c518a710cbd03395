#pragma once

#include "game/economy/PaidZone.h"
#include "game/shared/ScreenAnchor.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace pinfall {

class Helper;

// A hiring point: a paid zone that hires helper workers of one kind, up to a limit. The
// first helper comes free when the point first becomes active; each further one costs the
// full price, paid while the player stands at the spawn point, and the price starts again
// from the full amount after every hire. After the last hire the icon goes and the point
// stops working.
class SpawnHelper : public PaidZone {
    PINFALL_COMPONENT(SpawnHelper)
  public:
    static constexpr int kDefaultLimit = 3;
    // The most helpers one point hires: each walks and plans its own way every frame, so a
    // crowd of them slows the whole game.
    static constexpr int kMostHires = 20;
    static constexpr float kDefaultCost = 10.0f;
    static constexpr float kDefaultCostPerTick = 1.0f;
    static constexpr float kDefaultTick = 0.1f;
    // The price icon floats this far above the spawn point.
    static constexpr float kIconHeight = 4.0f;

    SpawnHelper() : PaidZone(kDefaultCost, kDefaultCostPerTick, kDefaultTick) {}

    // Helpers still to hire, the free first one included.
    int Limit() const { return _limit; }
    float CostDefault() const { return _costDefault; }
    // The icon: the template until the first frame, then its copy on the screen.
    Object* Icon() const { return _icon.Get(); }
    Transform* SpawnPoint() const { return _spawnPoint.Get(); }
    const Transform* Pad() const override { return _spawnPoint.Get(); }
    // The helpers this point has hired, in order.
    const std::vector<Ref<Helper>>& Hired() const { return _hired; }

    // Hires one helper at the spawn point, unless the limit is used up.
    void Spawn();

    // Hires `count` helpers paid for in an earlier session, as a saved game starts: at the
    // point's first frame, after the free one (at once if the point has started).
    void RestoreHires(int count);
    // What was paid toward the next hire in an earlier session comes off its price at the
    // point's first frame, once the full price is known (at once if the point has started).
    void RestorePaid(float paid) override;

  protected:
    // Copies the icon onto the screen, hires the free helper and starts ticking.
    void OnFirstFrame() override;
    // A hiring point loaded past its first frame: no second icon copy, no second free helper.
    void OnResume() override;
    // Keeps the icon above the spawn point.
    void OnLateFrame() override;
    // A payment while the player stands at the spawn point; a hire when it reaches the price.
    void OnTick() override;
    Flow PaymentFlow() const override { return Flow::HirePayment; }

  private:
    Ref<Object> _icon;
    Ref<Transform> _spawnPoint;  // where helpers appear and the player stands to pay
    Ref<Helper> _helperTemplate;
    int _limit = kDefaultLimit;
    // _cost, _costPerTick and _tick: PaidZone.
    float _costDefault = kDefaultCost;  // the full price, taken from _cost at the first frame
    // _costText and _player: PaidZone.

    std::vector<Ref<Helper>> _hired;  // run-time state: a scene starts with none hired
    // A saved game's hires and payment, waiting for the first frame (run-time state).
    int _savedHires = 0;
    float _savedPaid = 0.0f;
    ScreenAnchor _iconAnchor = ScreenAnchor::Above(kIconHeight);
};

}  // namespace pinfall
