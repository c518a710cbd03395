#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "game/shared/ICashBook.h"
#include "platform/core/SceneService.h"

namespace pinfall {

class Component;
class Scene;

// The one place money passes through: every credit and debit of the player's wallet, with
// its kind and the part of the game it comes from or goes to. The wallet (Player's cash)
// and the cash display follow each entry, and subscribers hear of it as it happens.
//
// The wallet is a float, which holds every whole amount up to bounds::kMoney exactly (the
// loader bounds every amount a level gives to that). The books stay exact past it too: the
// wallet never goes above bounds::kMoney, and it only ever takes the part of an entry it can
// hold to the last bit; whatever it cannot (income past the bound, a fraction too fine for
// a full wallet) is held back, booked with the entry and counted in HeldBack().
//
// It is a scene service, not a scene object: it holds no state a level sets or a dump
// keeps (the wallet stays the player's), and every scene built from the game's catalog has
// one from before its first hook, so that no payment can happen without the book.
class Ledger : public SceneService, public ICashBook {
  public:
    // One credit or debit as it happened.
    struct Entry {
        Flow flow = Flow::RackReward;
        float amount = 0.0f;               // always positive; the flow says which way
        const Component* party = nullptr;  // the source or sink; valid during the call only
        float wallet = 0.0f;               // the wallet after the entry
        // The part of `amount` the wallet could not hold: the wallet moved by `amount` less
        // this (a credit) or by `amount` plus this (a debit). 0 in all but the fullest wallets.
        double heldBack = 0.0;
    };

    // Hears of every entry the moment it is made, inside the frame; it may read the scene
    // but must not change it.
    class Observer {
      public:
        virtual void OnEntry(const Entry& entry) = 0;

      protected:
        Observer() = default;
        Observer(const Observer&) = default;
        Observer& operator=(const Observer&) = default;
        ~Observer() = default;
    };

    explicit Ledger(Scene& scene);

    // For the game catalog: a fresh book for each scene.
    static std::unique_ptr<SceneService> Make(Scene& scene);
    // The scene's book, or null in a scene built without the game's catalog.
    static Ledger* Of(const Scene& scene) { return scene.FindService<Ledger>(); }

    void Credit(Flow flow, float amount, const Component& source) override;
    bool Debit(Flow flow, float cost, const Component& sink) override;
    // Opens the wallet at a saved game's amount before the first frame: the balance the
    // books start from, so nothing is booked and no subscriber hears of it. False without
    // a player.
    bool OpenWallet(float cash);

    // Observers are told in the order they subscribed; subscribing twice is harmless.
    void Subscribe(Observer& observer);
    void Unsubscribe(Observer& observer);

    // True for the flows that pay the player, false for those the player pays.
    static bool IsCredit(Flow flow) { return flow <= Flow::TillPile; }

    // Everything entered of one flow since the scene was made, and the sums both ways.
    double Total(Flow flow) const { return totals_[static_cast<std::size_t>(flow)]; }
    double Credited() const;
    double Debited() const;
    // Everything the wallet could not hold of the entries made (see Entry::heldBack).
    double HeldBack() const { return heldBack_; }

  private:
    void Enter(Flow flow, float amount, const Component& party, float wallet, double heldBack);

    Scene& scene_;
    std::vector<Observer*> observers_;
    std::array<double, kFlowCount> totals_{};
    double heldBack_ = 0.0;
};

}  // namespace pinfall
