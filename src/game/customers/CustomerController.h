#pragma once

#include <string>
#include <vector>

#include "game/customers/Customer.h"
#include "game/lane/ICustomerSpawner.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace pinfall {

// The spawner: every few seconds it copies a random customer template at its own place,
// while fewer customers exist than its maximum, and every frame it destroys the customers
// that have left. Lanes and cafes raise the maximum by the places they offer.
class CustomerController : public Component, public ICustomerSpawner {
    PINFALL_COMPONENT(CustomerController)
  public:
    static constexpr float kDefaultSpawnInterval = 3.0f;
    static constexpr int kDefaultPriority = 5;
    // The avoidance priorities run from 0, the most important, to this.
    static constexpr int kLeastPriority = 99;

    // The customers made here that have not been removed yet, in spawn order.
    const std::vector<Ref<Customer>>& Bots() const { return _bots; }
    int MaxCustomers() const { return _maxCustomers; }
    // The running avoidance-priority counter.
    int Priority() const { return _priority; }

    // More customers may exist at once (a lane's queue limit, a cafe's seats).
    void AddMaxCustomers(int value) override;
    // One spawn attempt (delayed call "Spawn"); always schedules the next one.
    void Spawn();

  protected:
    // Schedules the first attempt.
    void OnFirstFrame() override;
    // Destroys the customers that have deactivated themselves.
    void OnFrame() override;

  private:
    // Refuses a _bots list the spawner could not have made itself.
    static void CheckBots(const CustomerController& spawner, std::vector<std::string>& problems);

    std::vector<Ref<Transform>> _botTemplates;
    float _spawnInterval = kDefaultSpawnInterval;
    int _maxCustomers = 0;
    std::vector<Ref<Customer>> _bots;
    int _priority = kDefaultPriority;

    std::vector<Ref<Customer>> _botsCopy;  // reused by the removal pass
};

}  // namespace pinfall
