#pragma once

namespace pinfall {

// What brings customers to the alley, as a lane sees it: every lane in play raises the number
// of customers at a time by the length of its queue. The customers' spawner is one.
class ICustomerSpawner {
  public:
    // `more` customers may be in the alley at once from now on.
    virtual void AddMaxCustomers(int more) = 0;

  protected:
    ICustomerSpawner() = default;
    ICustomerSpawner(const ICustomerSpawner&) = default;
    ICustomerSpawner& operator=(const ICustomerSpawner&) = default;
    ~ICustomerSpawner() = default;
};

}  // namespace pinfall
