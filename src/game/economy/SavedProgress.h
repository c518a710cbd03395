#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pinfall {

// What a saved game keeps of the player's progress, not of the moment: the money, the
// purchases in the order they were made, and what has been paid toward each paid zone not
// yet bought. A zone is named by its path in the level: the object names from the top of
// the scene down, joined by "/" (a name shared by earlier siblings gets "#2", "#3", ...).
struct SavedProgress {
    // What a purchase bought: an unlock zone, a lane's upgrade or one paid hire.
    enum class Kind { Zone, Upgrade, Hire };

    // One purchase; a hiring point appears once per paid hire.
    struct Purchase {
        std::string zone;
        Kind kind = Kind::Zone;

        bool operator==(const Purchase&) const = default;
    };

    // Money paid toward a zone that is not bought (toward the next hire, for a hiring point).
    struct Payment {
        std::string zone;
        float paid = 0.0f;

        bool operator==(const Payment&) const = default;
    };

    // The wallet with the cash piles that lay by the tills or flew to it.
    float cash = 0.0f;
    std::vector<Purchase> bought;
    std::vector<Payment> paid;

    bool operator==(const SavedProgress&) const = default;

    // "zone", "upgrade", "hire": a kind as a save spells it.
    static std::string_view KindName(Kind kind) {
        return kind == Kind::Zone ? "zone" : kind == Kind::Upgrade ? "upgrade" : "hire";
    }
    // The kind a save spells so, or none.
    static std::optional<Kind> FindKind(std::string_view name) {
        for (Kind kind : {Kind::Zone, Kind::Upgrade, Kind::Hire}) {
            if (KindName(kind) == name) {
                return kind;
            }
        }
        return std::nullopt;
    }
};

}  // namespace pinfall
