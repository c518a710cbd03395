#pragma once

#include <string>

#include "game/cafe/Barista.h"
#include "game/cafe/Cafe.h"
#include "game/customers/Customer.h"
#include "game/customers/CustomerCafe.h"
#include "game/customers/CustomerEnter.h"
#include "game/economy/Cashier.h"
#include "platform/navigation/NavAgent.h"
#include "support/GameTestScene.h"

namespace pinfall::test {

// The small cafe level (tests/fixtures/game/cafe_scene.json): a floor, the player, the main
// door with its exit marker, a locked box shelf, and an open cafe with a counter, a
// delivery volume, three seats, its barista and its own till. No spawner: tests make the
// customers they need.
inline std::string CafeSceneText() {
    return ReadFixture("game/cafe_scene.json");
}

// A started cafe level with helpers for its pieces.
class CafeScene : public GameTestScene {
  public:
    explicit CafeScene(std::uint64_t seed = 1, const std::string& text = CafeSceneText())
        : GameTestScene(text, true, seed) {
        if (loaded) {
            Start();
            Step();  // the first frame: the cafe sets itself up
        }
    }

    Cafe& TheCafe() const { return Get<Cafe>("Cafe"); }
    Barista& TheBarista() const { return Get<Barista>("Barista"); }
    Cashier& Till() const { return Get<Cashier>("Cafe till"); }
    Transform& Delivery() const { return Named("Delivery").GetTransform(); }

    // A box put straight into the player's hands, at rest in its column.
    void GiveBoxes(int count) {
        for (int i = 0; i < count; ++i) {
            ThePlayer().TakeItem(PickableType::Box, MakeItem("Food box", {-8, 1, 4}));
        }
        RunSeconds(1.1);
    }
    // Walks the player (a jump) into the delivery volume, or away from it.
    void PlayerToCounter() {
        PlayerTransform().SetPosition(Delivery().Position() - Vec3{0, 0.5f, 0});
    }
    void PlayerAway() { PlayerTransform().SetPosition({-8, 0, 4}); }

    // Boxes handed over by the player until `count` have landed on the counter.
    void LandBoxes(int count) {
        GiveBoxes(count);
        PlayerToCounter();
        StepUntil([&] { return TheCafe().BoxesCount() >= count; }, 60 * 5);
        PlayerAway();
        Step();
    }

    // A customer that exists but does nothing on its own (its first frame never comes).
    Customer& IdleCustomer() {
        Transform& t = MakeItem("Visitor", {-5, 0, 0});
        t.GetObject().SetActive(false);
        return *t.GetObject().GetComponent<Customer>();
    }

    // A customer that has come in and is now on a cafe visit.
    Customer& CafeCustomer(Vec3 at = {0, 0, 4}) {
        Customer& customer = *MakeItem("Visitor", at).GetObject().GetComponent<Customer>();
        StepUntil([&] { return customer.Mode() != nullptr && !customer.IsInMode<CustomerEnter>(); },
                  60);
        if (!customer.IsInMode<CustomerCafe>()) {
            customer.SwitchMode<CustomerCafe>();
        }
        return customer;
    }
    static CustomerCafe& Visit(const Customer& customer) {
        return *customer.FindMode<CustomerCafe>();
    }
    static bool IsSeated(const Customer& customer) {
        return customer.IsInMode<CustomerCafe>() && !customer.Agent()->Enabled();
    }
    // A cafe customer that has walked to its seat and sat down.
    Customer& SeatedCustomer(Vec3 at = {0, 0, 4}) {
        Customer& customer = CafeCustomer(at);
        StepUntil([&] { return IsSeated(customer); }, 60 * 10);
        return customer;
    }
};

}  // namespace pinfall::test
