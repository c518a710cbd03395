#pragma once

// Stand-ins for the alley's classes that are not built yet: each has only the class name
// and the fields the sound observer reads, under the names the scene files use. They are
// added to objects by hand and never registered, so the real classes can join later.

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Ref.h"
#include "platform/physics/BoxCollider.h"

namespace pinfall::test {

// A lane: only its rack box.
class StandInTrack : public Component {
    PINFALL_COMPONENT(StandInTrack)
  public:
    Ref<BoxCollider> _pointBall;
};

// A door: only its two leaves.
class StandInDoor : public Component {
    PINFALL_COMPONENT(StandInDoor)
  public:
    Ref<Transform> _enter;
    Ref<Transform> _exit;
};

// A paid zone that is for sale: it does nothing; the test destroys it as a purchase would.
class StandInZone : public Component {
    PINFALL_COMPONENT(StandInZone)
};

// A paid zone that is not for sale: it removes itself in its creation hook.
class StandInZoneNotForSale : public Component {
    PINFALL_COMPONENT(StandInZoneNotForSale)
  protected:
    void OnCreate() override;
};

// A ball helper: a carrier class derived from the figure base, with its hand point.
class StandInHelper : public Component {
    PINFALL_COMPONENT(StandInHelper)
  public:
    Ref<Transform> _itemPoint;
};

}  // namespace pinfall::test
