#pragma once

namespace pinfall {

class Customer;
class ITill;
struct Lifeline;
class Transform;

// A cafe as its visitors see it: a seat to take, an order to place, the till to pay at and
// the barista to face. The cafe folder's Cafe is one.
class ICafe {
  public:
    static constexpr const char* kInterfaceName = "ICafe";

    // True while a seat is free.
    virtual bool IsHaveFreePlace() const = 0;
    // Gives the customer one of the free seats, or null when all are taken.
    virtual Transform* GetFreePlace(Customer& customer) = 0;
    // Places the customer's order if it can be served now; true when it was placed.
    virtual bool IsCanMakeOrder(Customer& customer) = 0;
    // Frees the customer's seat, if it holds one.
    virtual void CustomerDone(Customer& customer) = 0;
    // True when the customer holds that seat.
    virtual bool IsSeatOf(const Customer& customer, const Transform& seat) const = 0;
    // The till the cafe's visitors pay at, or null.
    virtual ITill* Cashier() const = 0;
    // The barista's figure, which a seated visitor faces, or null without one.
    virtual Transform* BaristaFigure() const = 0;
    // The cafe's liveness record, so that a Ref<ICafe> reads absent once it is gone.
    virtual Lifeline* GetLifeline() const = 0;

  protected:
    ICafe() = default;
    ICafe(const ICafe&) = default;
    ICafe& operator=(const ICafe&) = default;
    ~ICafe() = default;
};

}  // namespace pinfall
