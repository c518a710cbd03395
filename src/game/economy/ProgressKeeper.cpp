/*
 * Follows the purchases of a run by their effects on the scene, and turns them into a save and
 * back. The constructor must see the scene before its first frame, while prices and hire limits
 * are still the level's. From then on zones_ keeps its size and order, since purchases_ holds
 * indices into it and Find hands out pointers. Restore checks the whole save and then replays it,
 * marking each purchase as known. Observe adds new ones by comparing the scene with those marks,
 * and Snapshot joins the noted purchases with the money and prices it reads from the scene.
 */
#include "game/economy/ProgressKeeper.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "game/economy/Cashier.h"
#include "game/economy/Ledger.h"
#include "game/economy/SpawnHelper.h"
#include "game/economy/UnlockZone.h"
#include "game/economy/Upgrade.h"
#include "game/player/Player.h"
#include "game/player/UI.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace pinfall {

namespace {

// "'Unlock zones/Zone cafe'": a zone's path as messages quote it.
std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

std::string Amount(float money) {
    return UI::FormatAmount(money);
}

}  // namespace

ProgressKeeper::ProgressKeeper(Scene& scene) : scene_(scene) {
    std::size_t mostPurchases = 0;
    for (const auto& object : scene.Objects()) {
        if (object == nullptr || object->IsTemplate()) {
            continue;
        }
        for (const auto& component : object->Components()) {
            auto* zone = dynamic_cast<PaidZone*>(component.get());
            if (zone == nullptr) {
                continue;
            }
            Zone z;
            z.zone = zone;
            // Read now because payments lower Cost(): Snapshot later takes the difference as what
            // was paid. A level price of 500 with 380 still to pay means 120 paid.
            z.levelCost = zone->Cost();
            if (auto* unlock = dynamic_cast<UnlockZone*>(zone)) {
                if (!unlock->IsNeedUnlock()) {
                    continue;  // not for sale: it removed itself at creation
                }
                z.kind = Kind::Zone;
            } else if (dynamic_cast<Upgrade*>(zone) != nullptr) {
                z.kind = Kind::Upgrade;
            } else if (auto* hiring = dynamic_cast<SpawnHelper*>(zone)) {
                z.kind = Kind::Hire;
                z.hireLimit = hiring->Limit();
            } else {
                continue;
            }
            z.path = PathOf(*object);
            mostPurchases += z.kind == Kind::Hire ? static_cast<std::size_t>(z.hireLimit) : 1u;
            zones_.push_back(std::move(z));
        }
    }
    // Room for every purchase the level offers, so that noting one allocates nothing.
    purchases_.reserve(mostPurchases);
}

// Climbs from the object to its root, then builds the path in reverse, counting at each level the
// earlier siblings of the same name. The third "Lane" under "Hall" becomes "Hall/Lane#3", the
// first plain "Hall/Lane". The number depends on sibling order, so a saved path finds its zone
// again only while that order and the names stay the same.
std::string ProgressKeeper::PathOf(const Object& object) {
    std::vector<const Object*> chain;
    for (const Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
        chain.push_back(&t->GetObject());
    }
    const std::vector<Object*> roots = object.GetScene().Roots();
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Object& here = **it;
        const Transform* parent = here.GetTransform().Parent();
        int same = 1;
        // Returns false at the object itself, which ends the loop, so later siblings of the same
        // name do not count.
        auto countEarlier = [&](const Object& sibling) {
            if (&sibling == &here) {
                return false;
            }
            same += sibling.Name() == here.Name() ? 1 : 0;
            return true;
        };
        if (parent != nullptr) {
            for (const Transform* sibling : parent->Children()) {
                if (!countEarlier(sibling->GetObject())) {
                    break;
                }
            }
        } else {
            for (const Object* sibling : roots) {
                if (!countEarlier(*sibling)) {
                    break;
                }
            }
        }
        if (!path.empty()) {
            path += "/";
        }
        path += here.Name();
        if (same > 1) {
            path += "#" + std::to_string(same);
        }
    }
    return path;
}

ProgressKeeper::Zone* ProgressKeeper::Find(const std::string& path) {
    for (Zone& z : zones_) {
        if (z.path == path) {
            return &z;
        }
    }
    return nullptr;
}

// Adds a line for each fault it meets instead of stopping at the first, and changes neither the
// scene nor zones_. Whether a zone is open at its turn cannot be told here, as that depends on the
// purchases before it; Restore tests it during the replay.
void ProgressKeeper::Check(const SavedProgress& saved, std::vector<std::string>& problems) {
    // isfinite is needed for NaN, for which both comparisons are false.
    if (!std::isfinite(saved.cash) || saved.cash < 0.0f || saved.cash > bounds::kMoney) {
        problems.push_back("cash: " + Amount(saved.cash) + " is not an amount from 0 to " +
                           Amount(static_cast<float>(bounds::kMoney)));
    }
    std::unordered_map<const Zone*, int> times;
    for (std::size_t i = 0; i < saved.bought.size(); ++i) {
        const SavedProgress::Purchase& purchase = saved.bought[i];
        const std::string where = "bought[" + std::to_string(i) + "]: ";
        const Zone* z = Find(purchase.zone);
        if (z == nullptr) {
            problems.push_back(where + "the level has no paid zone " + Quoted(purchase.zone));
            continue;
        }
        if (z->kind != purchase.kind) {
            problems.push_back(where + Quoted(purchase.zone) + " is " +
                               std::string(SavedProgress::KindName(z->kind)) + ", not " +
                               std::string(SavedProgress::KindName(purchase.kind)));
            continue;
        }
        const int count = ++times[z];
        if (z->kind != Kind::Hire && count == 2) {
            problems.push_back(where + Quoted(purchase.zone) + " is bought a second time");
        }
        // The limit includes the free hire, so a limit of 3 leaves two for pay and the third entry
        // is the first too many. With max, a limit of 0 or 1 fails at its first paid hire. Testing
        // for equality gives one line per point however many entries follow.
        if (z->kind == Kind::Hire && count == std::max(1, z->hireLimit)) {
            problems.push_back(where + Quoted(purchase.zone) + " hires " + std::to_string(count) +
                               " helpers for pay; it offers " +
                               std::to_string(std::max(0, z->hireLimit - 1)) +
                               " after the free one");
        }
    }
    std::unordered_map<const Zone*, int> payments;
    for (std::size_t i = 0; i < saved.paid.size(); ++i) {
        const SavedProgress::Payment& payment = saved.paid[i];
        const std::string where = "paid[" + std::to_string(i) + "]: ";
        const Zone* z = Find(payment.zone);
        if (z == nullptr) {
            problems.push_back(where + "the level has no paid zone " + Quoted(payment.zone));
            continue;
        }
        if (++payments[z] == 2) {
            problems.push_back(where + Quoted(payment.zone) + " is listed a second time");
        }
        const auto boughtTimes = times.find(z);
        const int bought = boughtTimes == times.end() ? 0 : boughtTimes->second;
        // Written as a negated range so that NaN is refused too. A payment equal to the price is
        // refused because the zone would then have been bought.
        if (!(payment.paid >= 0.0f && payment.paid < z->levelCost)) {
            problems.push_back(where + Amount(payment.paid) + " paid toward " +
                               Quoted(payment.zone) + ", whose price is " + Amount(z->levelCost) +
                               ": a payment is from 0 to less than the price");
        } else if (z->kind != Kind::Hire && bought > 0) {
            problems.push_back(where + Quoted(payment.zone) + " is bought, yet paid toward");
        } else if (z->kind == Kind::Hire && bought >= z->hireLimit - 1 && payment.paid > 0.0f) {
            // With a limit of 3, two paid hires exhaust the point. A payment of 0 is let through
            // for it, whereas a bought zone or upgrade may not be listed at all.
            problems.push_back(where + Quoted(payment.zone) +
                               " has hired every helper it offers, yet is paid toward");
        }
    }
}

bool ProgressKeeper::Restore(const SavedProgress& saved, std::vector<std::string>& problems) {
    // The caller's list may already hold lines, so only its growth tells that Check found a fault.
    const std::size_t before = problems.size();
    Check(saved, problems);
    if (problems.size() > before) {
        return false;
    }
    Ledger* book = Ledger::Of(scene_);
    if (book == nullptr || !book->OpenWallet(saved.cash)) {
        problems.push_back("cash: the level has no player to hold it");
        return false;
    }
    // Each purchase in its turn, so that a zone opened by an earlier one is open for it.
    for (std::size_t i = 0; i < saved.bought.size(); ++i) {
        // Check has matched every name by now, so Find cannot return null here.
        Zone& z = *Find(saved.bought[i].zone);
        PaidZone* zone = z.zone.Get();
        if (zone == nullptr || !zone->IsOpen()) {
            problems.push_back("bought[" + std::to_string(i) + "]: " + Quoted(z.path) +
                               " is not open at its turn: no purchase before it opens it");
            return false;
        }
        if (z.kind == Kind::Zone) {
            static_cast<UnlockZone*>(zone)->DeliverSaved();
            z.bought = true;
        } else if (z.kind == Kind::Upgrade) {
            static_cast<Upgrade*>(zone)->DeliverSaved();
            z.bought = true;
        } else {
            // Before the first frame this only stores the hire. Counting it in paidHires now keeps
            // Observe from noting it again when the helper appears: two saved hires and the free
            // one make three, and 3 - 1 equals the count.
            static_cast<SpawnHelper*>(zone)->RestoreHires(1);
            ++z.paidHires;
        }
        NotePurchase(static_cast<std::size_t>(&z - zones_.data()));
    }
    for (std::size_t i = 0; i < saved.paid.size(); ++i) {
        Zone& z = *Find(saved.paid[i].zone);
        PaidZone* zone = z.zone.Get();
        if (zone == nullptr || !zone->IsOpen()) {
            problems.push_back("paid[" + std::to_string(i) + "]: " + Quoted(z.path) +
                               " is not open with the purchases saved, so nothing can have "
                               "been paid toward it");
            return false;
        }
        // A hiring point puts the amount aside until its first frame, so the keeper holds its own
        // copy for a Snapshot taken before then.
        zone->RestorePaid(saved.paid[i].paid);
        z.restoredPaid = saved.paid[i].paid;
    }
    return true;
}

void ProgressKeeper::NotePurchase(std::size_t zone) {
    purchases_.push_back(zone);
}

// Purchases are found by their traces: a longer list of hired helpers, or a zone that no longer
// exists. Those made within one frame are noted in zones_ order, since their order inside the
// frame leaves no trace here.
void ProgressKeeper::Observe() {
    for (std::size_t i = 0; i < zones_.size(); ++i) {
        Zone& z = zones_[i];
        if (z.kind == Kind::Hire) {
            const auto* hiring = static_cast<const SpawnHelper*>(z.zone.Get());
            if (hiring == nullptr) {
                continue;
            }
            // The first helper comes free; every one after it was paid for.
            const int paid = std::max(0, static_cast<int>(hiring->Hired().size()) - 1);
            while (z.paidHires < paid) {
                ++z.paidHires;
                NotePurchase(i);
            }
        } else if (!z.bought && z.zone.Get() == nullptr) {
            // An unlock zone or an upgrade goes once its price is reached.
            z.bought = true;
            NotePurchase(i);
        }
    }
}

SavedProgress ProgressKeeper::Snapshot() const {
    SavedProgress progress;
    double cash = 0.0;
    if (const Player* player = scene_.FindFirst<Player>()) {
        cash = player->Cash();
    }
    // Customers, balls and piles start afresh in the next session: the piles' money goes
    // with the wallet.
    for (const Cashier* till : scene_.FindAll<Cashier>()) {
        for (const CashStack& pile : till->WaitingPiles()) {
            cash += pile.Money;
        }
        cash += till->MoneyFlying();
    }
    progress.cash = static_cast<float>(cash);
    progress.bought.reserve(purchases_.size());
    for (std::size_t index : purchases_) {
        progress.bought.push_back({zones_[index].path, zones_[index].kind});
    }
    for (const Zone& z : zones_) {
        const PaidZone* zone = z.zone.Get();
        if (zone == nullptr || z.bought) {
            continue;
        }
        // A hiring point learns its full price at its first frame and takes what was paid
        // off it only then.
        const bool waiting = z.kind == Kind::Hire && !zone->HasStarted();
        // With 30 saved toward a price of 100, a waiting point's Cost() is still 100 and the
        // difference would lose the 30. Once a hire has put the price back to 100, the difference
        // is 0 and the point is left out.
        const float paid = waiting ? z.restoredPaid : z.levelCost - zone->Cost();
        if (paid > 0.0f) {
            progress.paid.push_back({z.path, paid});
        }
    }
    return progress;
}

}  // namespace pinfall
