#pragma once

#include <cstdint>
#include <typeinfo>

#include "game/customers/CustomerMode.h"

namespace pinfall {

// The customer's first choice of activity: bowling or the cafe, and also leaving once an
// activity has been recorded. When the drawn activity has nothing to offer (no lane with
// room, no free seat) it hands the customer back here, and the customer stands in this mode
// and draws again in its next frame, so that one frame never holds an endless chain of
// choices.
class CustomerFree : public CustomerMode {
  public:
    explicit CustomerFree(Customer& customer) : CustomerMode(customer) {}

    void Init() override;
    // Draws again when the last draw came back with nothing to do.
    void Execute() override;

    // True while the customer waits here for its next draw.
    bool IsWaiting() const { return _drawAgain; }
    // The class drawn by the latest draw to finish (null before the first; a draw further
    // down the chain it started finishes first) and the number of draws so far.
    const std::type_info* LastDraw() const { return _lastDraw; }
    std::uint64_t Draws() const { return _draws; }

  private:
    // One uniform draw among the candidates, and the switch to the drawn mode.
    void Draw();

    bool _drawing = false;    // inside Draw: a hand-back lands here
    bool _drawAgain = false;  // the last draw found nothing to do
    const std::type_info* _lastDraw = nullptr;
    std::uint64_t _draws = 0;
};

}  // namespace pinfall
