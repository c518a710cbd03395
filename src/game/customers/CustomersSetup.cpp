#include <string>
#include <vector>

#include "game/GameSetup.h"
#include "game/customers/Customer.h"
#include "game/customers/CustomerController.h"
#include "game/customers/CustomerExit.h"
#include "game/customers/Door.h"
#include "platform/core/Catalog.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneRules.h"

namespace pinfall {

namespace {

// Active spawners, and whether any customer is placed or stored as a template.
struct CustomerCensus {
    int spawners = 0;
    bool customers = false;
};

CustomerCensus CountCustomers(const Scene& scene) {
    CustomerCensus census;
    for (const auto& object : scene.Objects()) {
        if (object == nullptr) {
            continue;
        }
        for (const auto& c : object->Components()) {
            if (dynamic_cast<const CustomerController*>(c.get()) != nullptr &&
                object->ActiveInHierarchy() && c->Enabled()) {
                ++census.spawners;
            }
            if (dynamic_cast<const Customer*>(c.get()) != nullptr) {
                census.customers = true;
            }
        }
    }
    return census;
}

// A level may do without customers (a small test level), but it holds at most one spawner,
// and wherever customers come it gives them the one main door and the exit marker they
// walk through.
void CheckCustomerScene(const Scene& scene, std::vector<std::string>& problems) {
    const CustomerCensus census = CountCustomers(scene);
    if (census.spawners > 1) {
        problems.push_back("the scene may hold at most one active CustomerController, found " +
                           std::to_string(census.spawners));
    }
    if (census.spawners == 0 && !census.customers) {
        return;
    }
    int mainDoors = 0;
    for (const Door* door : scene.FindAll<Door>()) {
        if (door->Kind() == Door::DoorType::Main) {
            ++mainDoors;
        }
    }
    if (mainDoors != 1) {
        problems.push_back(
            "customers need exactly one active Door with \"_type\": \"Main\", found " +
            std::to_string(mainDoors));
    }
    std::vector<std::string> marker;
    SceneRules::TagWithChild(CustomerExit::kMarkerTag)(scene, marker);
    for (const std::string& line : marker) {
        problems.push_back("customers leave through the exit marker: " + line);
    }
}

}  // namespace

void RegisterCustomerComponents(Catalog& catalog) {
    catalog.Register(Customer::StaticType());
    catalog.Register(CustomerController::StaticType());
    catalog.Register(Door::StaticType());
    catalog.Rules().Add("customers", CheckCustomerScene);
}

}  // namespace pinfall
