#pragma once

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace pinfall {

class Player;
class Track;
class UnlockZone;

// Shows a new player the way through the first minute with the help arrow: to the ball
// shelf until the hands hold something, then to the first lane's rack until a ball lies in
// it, then to the first zone for sale until it is bought, when the zone's own arrow to the
// next one takes over. The arrow keeps its own rules (it hides near its target).
class FirstSteps : public Component {
    PINFALL_COMPONENT(FirstSteps)
  public:
    // Where the guidance stands: the step whose target the arrow was last given.
    enum class Step { Shelf, Rack, Zone, Done };

    Step CurrentStep() const { return static_cast<Step>(_step); }

  protected:
    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    // Whether the player has done what `step` asks.
    bool IsDone(Step step) const;
    // The arrow's target for `step`, or null once it has nothing to show there.
    Transform* TargetOf(Step step) const;
    // Moves on past every step already done and points the arrow at the first left.
    void Advance();

    Ref<Transform> _shelf;  // the ball shelf
    Ref<Track> _lane;       // the first lane, whose rack is the second target
    Ref<UnlockZone> _zone;  // the first zone for sale
    Ref<Player> _player;    // found at the first frame
    int _step = 0;          // a Step
};

}  // namespace pinfall
