#pragma once

#include <vector>

#include "game/helpers/Helper.h"
#include "platform/core/Ref.h"

namespace pinfall {

class Track;

// A helper that keeps the lanes' racks supplied: it collects two balls at the ball shelf
// and takes them to a lane whose rack is low, chosen at random, and waits there until the
// lane has taken them or its rack is full.
class BallHelper : public Helper {
    PINFALL_COMPONENT(BallHelper)
  public:
    // A ball helper carries this many balls.
    static constexpr int kBallLimit = 2;
    // A lane needs balls while its rack holds no more than this (whatever its capacity).
    static constexpr int kLowRack = 2;

    Track* ActiveTrack() const { return _activeTrack.Get(); }
    // A random active lane whose rack holds at most kLowRack balls, or null.
    Track* FindTrackForBalls();

  protected:
    // Ties the figure to the ball shelf and to where it was placed; two balls at a time.
    void OnFirstFrame() override;
    void WaitState() override;
    void DeliveryState() override;
    void RaycastResult(Collider& hit) override;

  private:
    Ref<Track> _activeTrack;
    std::vector<Track*> _lanes;  // reused by every search
};

}  // namespace pinfall
