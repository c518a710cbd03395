#pragma once

#include "game/customers/CustomerMode.h"

namespace pinfall {

// The customer's first choice of activity: bowling or the cafe, and also leaving once an
// activity has been recorded. When the drawn activity has nothing to offer (no lane with
// room, no free seat) it hands the customer back here, and the customer stays in this mode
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

  private:
    // One uniform draw among the candidates, and the switch to the drawn mode.
    void Draw();

    bool _drawing = false;    // inside Draw: a hand-back lands here
    bool _drawAgain = false;  // the last draw found nothing to do
};

}  // namespace pinfall
