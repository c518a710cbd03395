#pragma once

#include <functional>
#include <string>

#include "game/customers/Customer.h"
#include "game/customers/CustomerController.h"
#include "game/customers/CustomerEnter.h"
#include "game/customers/Door.h"
#include "support/GameTestScene.h"

namespace pinfall::test {

// The small customers level (tests/fixtures/game/customers_scene.json): a floor, a front
// wall with the main door, a second door of another kind, the exit marker inside with its
// child outside, and a spawner with one visitor template. No lanes and no cafe.
inline std::string CustomersSceneText() {
    return ReadFixture("game/customers_scene.json");
}

// `text` with the first `from` replaced by `to`; throws if `from` is not in it, so that a
// test never runs on a fixture it did not change.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) {
        throw std::runtime_error("fixture text lacks: " + from);
    }
    return text.replace(at, from.size(), to);
}

// A started customers level with helpers for its pieces.
class CustomerScene : public GameTestScene {
  public:
    explicit CustomerScene(std::uint64_t seed = 1, const std::string& text = CustomersSceneText())
        : GameTestScene(text, true, seed) {
        if (loaded) {
            Start();
        }
    }

    CustomerController& Spawner() const { return *scene.FindFirst<CustomerController>(); }
    Door& MainDoor() const { return *Door::FindMain(scene); }

    // A visitor copied from the template and standing at `at`; it starts at its first frame.
    Customer& MakeCustomer(Vec3 at = {0, 0, -3}) {
        return *MakeItem("Visitor", at).GetObject().GetComponent<Customer>();
    }
    // A visitor that has entered and now waits in free choice (nothing to visit here).
    Customer& WaitingCustomer(Vec3 at = {0, 0, -3}) {
        Customer& customer = MakeCustomer(at);
        StepUntil([&] { return customer.Mode() != nullptr && !IsEntering(customer); }, 60);
        return customer;
    }
    static bool IsEntering(const Customer& customer) { return customer.IsInMode<CustomerEnter>(); }

    // Steps frames until `done` holds (true) or `maxFrames` have run (false).
    bool StepUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) {
                return true;
            }
            Step();
        }
        return done();
    }
};

}  // namespace pinfall::test
