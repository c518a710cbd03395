#pragma once

#include "game/customers/CustomerMode.h"

namespace pinfall {

// A mode class that holds a throw's sideways spread and a playing flag but has no behaviour
// of its own; no customer's mode list holds one.
class CustomerGame : public CustomerMode {
  public:
    explicit CustomerGame(Customer& customer) : CustomerMode(customer) {}

    float OffsetX() const { return _offsetX; }
    bool IsPlay() const { return _isPlay; }

  private:
    float _offsetX = 1.0f;
    bool _isPlay = false;
};

}  // namespace pinfall
