#include "game/customers/CustomerController.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavAgent.h"

namespace pinfall {

void CustomerController::CheckBots(const CustomerController& spawner,
                                   std::vector<std::string>& problems) {
    // The spawner fills _bots with the customers it spawns, never more than its maximum; a
    // level leaves it empty. Where it is given (a dump of a run), it must read as that.
    const std::string who = "CustomerController on '" + spawner.GetObject().Name() + "': _bots";
    const auto count = static_cast<int>(spawner._bots.size());
    if (count > spawner._maxCustomers) {
        problems.push_back(who + " lists " + std::to_string(count) +
                           (count == 1 ? " customer" : " customers") +
                           ", more than _maxCustomers (" + std::to_string(spawner._maxCustomers) +
                           "): it is the spawner's own list of the customers it has spawned, "
                           "which a level leaves empty");
    }
    std::vector<const Customer*> listed;
    listed.reserve(spawner._bots.size());
    for (const Ref<Customer>& bot : spawner._bots) {
        if (bot && bot->GetObject().IsTemplate()) {
            problems.push_back(who + ": '" + bot->GetObject().Name() +
                               "' is a stored template, not a customer the spawner spawned");
        }
        listed.push_back(bot.Get());
    }
    std::sort(listed.begin(), listed.end());
    for (std::size_t i = 1; i < listed.size(); ++i) {
        if (listed[i] != nullptr && listed[i] == listed[i - 1]) {
            problems.push_back(who + " lists '" + listed[i]->GetObject().Name() + "' twice");
        }
    }
}

const ComponentType& CustomerController::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<CustomerController>("CustomerController")
            .PINFALL_FIELD(_botTemplates, Required("the customer templates") | StoredTemplate())
            .PINFALL_FIELD(_spawnInterval, SecondsRange())
            .PINFALL_FIELD(_maxCustomers, CountRange(1000))
            .PINFALL_FIELD(_bots, WrittenByTheGame())
            .PINFALL_FIELD(_priority, InRange(0.0, kLeastPriority))
            .PINFALL_OPERATION(Spawn)
            .Validate([](const CustomerController& spawner, std::vector<std::string>& problems) {
                CheckBots(spawner, problems);
                for (std::size_t i = 0; i < spawner._botTemplates.size(); ++i) {
                    const Transform* bot = spawner._botTemplates[i].Get();
                    if (bot != nullptr && bot->GetObject().GetComponent<Customer>() == nullptr) {
                        problems.push_back("CustomerController on '" + spawner.GetObject().Name() +
                                           "': _botTemplates[" + std::to_string(i) + "] (\"" +
                                           bot->GetObject().Name() + "\") has no Customer");
                    }
                }
            })
            .Lasting()
            .Build();
    return type;
}

void CustomerController::AddMaxCustomers(int value) {
    _maxCustomers += value;
}

void CustomerController::OnFirstFrame() {
    Invoke(&CustomerController::Spawn, _spawnInterval);
}

void CustomerController::Spawn() {
    Invoke(&CustomerController::Spawn, _spawnInterval);
    // At or past the maximum: customers listed at load or a lowered maximum may put it past.
    if (static_cast<int>(_bots.size()) >= _maxCustomers) {
        return;
    }
    // Each newer customer gives way to the older ones, up to the least important priority;
    // past it the newest share it.
    _priority = std::min(_priority + 1, kLeastPriority);
    Scene& scene = GetScene();
    const Transform& bot =
        *_botTemplates[scene.GetRandom().Range(0, static_cast<int>(_botTemplates.size()))];
    Object& copy = scene.Copy(bot.GetObject());
    Customer& customer = *copy.GetComponent<Customer>();
    copy.GetTransform().SetPosition(GetTransform().Position());
    copy.GetTransform().SetRotation(GetTransform().Rotation());
    customer.Agent()->SetAvoidancePriority(_priority);
    _bots.emplace_back(&customer);
}

void CustomerController::OnFrame() {
    // A copy, so that the list can shrink while it is gone through.
    _botsCopy.assign(_bots.begin(), _bots.end());
    for (const Ref<Customer>& customer : _botsCopy) {
        if (customer && customer->GetObject().ActiveSelf()) {
            continue;
        }
        _priority = std::max(_priority - 1, 0);
        std::erase(_bots, customer);
        if (customer) {
            GetScene().Destroy(customer->GetObject());
        }
    }
    _botsCopy.clear();
}

}  // namespace pinfall
