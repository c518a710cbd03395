#pragma once

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"

namespace pinfall {

class IBinCarrier;

// The bin: while the player's figure stands next to it, it pulls the carried items out of
// the hands one at a time, the one taken last first, and each flies in, shrinking, and is
// destroyed.
class TrashBox : public Component {
    PINFALL_COMPONENT(TrashBox)
  public:
    // The figure must be closer than this to the bin.
    static constexpr float kReach = 1.5f;
    // Pause after each item taken.
    static constexpr float kCooldownSeconds = 0.5f;
    // Length of one flight; the item is destroyed at 0.8 of it.
    static constexpr float kFlightSeconds = 1.0f;
    static constexpr float kDestroyFraction = 0.8f;

    bool IsCoolingDown() const { return _isCooldown; }
    // Ends the pause (delayed call "CooldownDone").
    void CooldownDone();

  protected:
    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    // Flies `item` into the bin over `duration` and destroys it on the way.
    Routine GetItem(Ref<Transform> item, float duration);

    Ref<Transform> _target;    // where items fly: the bin's first child
    Ref<IBinCarrier> _player;  // the player, found at the first frame
    bool _isCooldown = false;
};

}  // namespace pinfall
