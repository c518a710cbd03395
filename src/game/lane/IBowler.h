#pragma once

namespace pinfall {

struct Lifeline;
class Transform;

// A figure that bowls at a lane: the lane queues it, turns it toward the pins and, once the
// play is over, hands it the number of pins that fell. The customer is one, and passes the
// score on to its current mode.
class IBowler {
  public:
    static constexpr const char* kInterfaceName = "IBowler";

    // The figure, which the lane turns toward the pins.
    virtual Transform& Figure() const = 0;
    // The play is over with `fallen` pins counted; the figure reacts to it.
    virtual void TakeScore(int fallen) = 0;
    // The figure's liveness record, so that a Ref<IBowler> reads absent once it is gone.
    virtual Lifeline* GetLifeline() const = 0;

  protected:
    IBowler() = default;
    IBowler(const IBowler&) = default;
    IBowler& operator=(const IBowler&) = default;
    ~IBowler() = default;
};

}  // namespace pinfall
