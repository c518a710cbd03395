/*
 * Keeps the scene supplied with customers through two paths that share `_bots`. Spawn() is a
 * delayed call that schedules itself again and appends a copy unless the list has reached the
 * maximum; OnFrame() takes out entries whose customer is gone or inactive, which makes room for a
 * later attempt. `_priority` follows the list, going up with each copy and down with each removal.
 */
#include "game/customers/CustomerController.h"

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavAgent.h"

namespace pinfall {

const ComponentType& CustomerController::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<CustomerController>("CustomerController")
            .PINFALL_FIELD(_botTemplates, Required("the customer templates") | StoredTemplate())
            .PINFALL_FIELD(_spawnInterval, SecondsRange())
            .PINFALL_FIELD(_maxCustomers, CountRange(1000))
            .PINFALL_FIELD(_bots)
            .PINFALL_FIELD(_priority, InRange(0.0, 99.0))
            .PINFALL_OPERATION(Spawn)
            .Validate([](const CustomerController& spawner, std::vector<std::string>& problems) {
                // Spawn() dereferences the copy's Customer without a check, so a template lacking
                // one is reported here. Null entries are passed over.
                for (std::size_t i = 0; i < spawner._botTemplates.size(); ++i) {
                    const Transform* bot = spawner._botTemplates[i].Get();
                    if (bot != nullptr && bot->GetObject().GetComponent<Customer>() == nullptr) {
                        problems.push_back("CustomerController on '" + spawner.GetObject().Name() +
                                           "': _botTemplates[" + std::to_string(i) + "] (\"" +
                                           bot->GetObject().Name() + "\") has no Customer");
                    }
                }
            })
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
    // Scheduled before the early return, so that a full house skips one attempt and does not end
    // the chain.
    Invoke(&CustomerController::Spawn, _spawnInterval);
    if (static_cast<int>(_bots.size()) == _maxCustomers) {
        return;
    }
    // Raised before use: from the default 5 the first customer gets 6 and, if none has left, the
    // second 7.
    ++_priority;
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
        --_priority;
        // `customer` refers into the copy, so it stays valid when the entry leaves `_bots`.
        std::erase(_bots, customer);
        if (customer) {
            GetScene().Destroy(customer->GetObject());
        }
    }
    // Clearing drops the references but keeps the memory for the next frame.
    _botsCopy.clear();
}

}  // namespace pinfall
