#pragma once

#include <vector>

#include "game/helpers/Helper.h"
#include "platform/core/Ref.h"

namespace pinfall {

class Cafe;

// A helper that keeps the cafe counters supplied: it collects a food box at the box shelf
// (one unless the scene raises its limit), takes it to a counter that has room, chosen at
// random, and waits there until the counter has taken it or is full.
class BoxHelper : public Helper {
    PINFALL_COMPONENT(BoxHelper)
  public:
    Cafe* ActiveCafe() const { return _activeCafe.Get(); }
    // A random active cafe counter that has room for a box, or null.
    Cafe* FindCafeForBoxes();

  protected:
    // Ties the figure to the box shelf and to where it was placed.
    void OnFirstFrame() override;
    void WaitState() override;
    void DeliveryState() override;
    void RaycastResult(Collider& hit) override;

  private:
    Ref<Cafe> _activeCafe;
    std::vector<Cafe*> _cafes;  // reused by every search
};

}  // namespace pinfall
