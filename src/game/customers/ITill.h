#pragma once

namespace pinfall {

struct Lifeline;
class Transform;

// A till customers pay at: where a payer stands, and the payment. The economy's cashiers
// are tills; bowlers pay at the staffed one, cafe visitors at the one their cafe names.
class ITill {
  public:
    static constexpr const char* kInterfaceName = "ITill";

    // Where a paying customer stands.
    virtual Transform* Point() const = 0;
    // `customer` pays `money`.
    virtual void AddCash(Transform& customer, float money) = 0;
    // A till with a figure behind it, where bowlers pay.
    virtual bool IsStaffed() const = 0;
    // The till's liveness record, so that a Ref<ITill> reads absent once the till is gone.
    virtual Lifeline* GetLifeline() const = 0;

  protected:
    ITill() = default;
    ITill(const ITill&) = default;
    ITill& operator=(const ITill&) = default;
    ~ITill() = default;
};

}  // namespace pinfall
