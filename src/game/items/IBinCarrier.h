#pragma once

namespace pinfall {

struct Lifeline;
class Transform;

// A carrier the bin empties while it stands next to it, the item taken last first. The
// player is one.
class IBinCarrier {
  public:
    static constexpr const char* kInterfaceName = "IBinCarrier";

    // The carrier's figure, whose distance to the bin counts.
    virtual Transform& Figure() const = 0;
    // Hands the item taken most recently, of any kind, to the bin, or null.
    virtual Transform* GetItem() = 0;
    // The carrier's liveness record, so that a Ref<IBinCarrier> reads absent once it is gone.
    virtual Lifeline* GetLifeline() const = 0;

  protected:
    IBinCarrier() = default;
    IBinCarrier(const IBinCarrier&) = default;
    IBinCarrier& operator=(const IBinCarrier&) = default;
    ~IBinCarrier() = default;
};

}  // namespace pinfall
