#pragma once

#include "game/shared/PickableType.h"

namespace pinfall {

class Transform;

// A carrier that can hand one carried item to a receiver (a lane's rack, the cafe counter).
class IPickable {
  public:
    static constexpr const char* kInterfaceName = "IPickable";

    virtual ~IPickable() = default;

    // Gives up one item of `type`, which the receiver then owns and places, or returns null
    // and keeps everything.
    virtual Transform* IsCanGetItem(PickableType type) = 0;
};

}  // namespace pinfall
