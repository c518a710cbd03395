#pragma once

#include "platform/core/Scene.h"

namespace pinfall {

class Component;

// Where money enters and leaves the player's wallet. Every credit and every debit names
// what kind of flow it is and the part of the game it comes from or goes to, so that the
// books can tell a lane's reward from a till's pile. The economy's Ledger keeps the book;
// the parts below the economy in the order of folders (the lanes) reach it through this.
class ICashBook {
  public:
    // The kinds of money flow: what pays the player, and what the player pays for.
    enum class Flow {
        RackReward = 0,      // a ball come to rest in a lane's rack (the lane)
        ResetReward = 1,     // a lane's pins stood up again (the lane)
        TillPile = 2,        // a cash pile collected at a till (the till)
        ZonePayment = 3,     // a tick's payment toward an unlock zone (the zone)
        UpgradePayment = 4,  // a tick's payment toward a lane's upgrade (the upgrade zone)
        HirePayment = 5      // a tick's payment toward a helper's hire (the hiring point)
    };
    static constexpr int kFlowCount = 6;

    // Puts `amount` in the wallet from `source`.
    virtual void Credit(Flow flow, float amount, const Component& source) = 0;
    // Takes `cost` from the wallet for `sink` if it holds that much; false, and nothing
    // changes, if not.
    virtual bool Debit(Flow flow, float cost, const Component& sink) = 0;

    // The scene's book; null only in a scene built without the game's catalog.
    static ICashBook* Of(const Scene& scene) { return scene.FindService<ICashBook>(); }

  protected:
    ICashBook() = default;
    ICashBook(const ICashBook&) = default;
    ICashBook& operator=(const ICashBook&) = default;
    ~ICashBook() = default;
};

}  // namespace pinfall
