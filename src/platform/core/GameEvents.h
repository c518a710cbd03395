#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace pinfall {

// What the game says has happened, for whoever listens (sound, books, tests). The game
// announces; nothing it does depends on who hears.
enum class GameEventKind : std::uint8_t {
    PlayerTookItem,  // the player took an item from a source onto its stack
    HelperTookItem,  // a helper took an item from a source onto its stack
    ItemBinned,      // the bin took an item from the player
    BallRacked,      // a ball handed to a lane's rack lies in its slot
    PinFell,         // a lane counted one more pin down; amount: pins down in the throw
    Strike,          // a throw brought every pin of a lane down; amount: the pins
    MoneyIn,         // money reached the wallet; amount: how much
    PileCollected,   // the player took a cash pile from a till; amount: its worth
    ZoneBought,      // a paid zone or lane upgrade was paid in full and opened
    HelperHired,     // a hiring point was paid in full and hired a helper
    DoorSwung,       // a door leaf at rest started to swing
};

// How many kinds there are.
inline constexpr std::size_t kGameEventKindCount = 11;
static_assert(static_cast<std::size_t>(GameEventKind::DoorSwung) + 1 == kGameEventKindCount,
              "a new kind goes before the count, with its name below");

// The kinds' names, as data files and the docs spell them.
inline constexpr std::array<std::string_view, kGameEventKindCount> kGameEventKindNames = {
    "player-took-item", "helper-took-item", "item-binned", "ball-racked",  "pin-fell",  "strike",
    "money-in",         "pile-collected",   "zone-bought", "helper-hired", "door-swung"};

// The name of `kind`, as kGameEventKindNames spells it.
inline constexpr std::string_view GameEventKindName(GameEventKind kind) {
    return kGameEventKindNames[static_cast<std::size_t>(kind)];
}

// The kind of that name, or none.
inline constexpr std::optional<GameEventKind> FindGameEventKind(std::string_view name) {
    for (std::size_t i = 0; i < kGameEventKindCount; ++i) {
        if (kGameEventKindNames[i] == name) {
            return static_cast<GameEventKind>(i);
        }
    }
    return std::nullopt;
}

// One announcement: what, where in the world, and an amount whose meaning the kind gives
// (0 where it gives none). Passed by reference and never kept by the dispatcher.
struct GameEvent {
    GameEventKind kind;
    Vec3 where;
    float amount = 0.0f;
};

// Hears every announcement of the scene it subscribed to, at the moment it is made, inside
// the game's frame. It must not announce in turn from OnGameEvent.
class GameEventListener {
  public:
    virtual ~GameEventListener() = default;
    // One announcement, as it is made.
    virtual void OnGameEvent(const GameEvent& event) = 0;
};

// The scene's announcements, reached by components through Scene::Events(). Listeners are
// kept in subscription order; an announcement with nobody listening costs one test, and one
// with listeners calls them without allocating. A listener may unsubscribe (itself or
// another) while it hears.
class GameEvents {
  public:
    GameEvents() = default;
    GameEvents(const GameEvents&) = delete;
    GameEvents& operator=(const GameEvents&) = delete;

    // Adds `listener`, which must outlive its subscription; subscribing twice is once.
    void Subscribe(GameEventListener& listener) {
        if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end()) {
            listeners_.push_back(&listener);
        }
    }
    // Removes `listener`; one not subscribed is ignored.
    void Unsubscribe(GameEventListener& listener) {
        auto found = std::find(listeners_.begin(), listeners_.end(), &listener);
        if (found == listeners_.end()) {
            return;
        }
        if (dispatching_ > 0) {
            // The loop below still walks the list: leave a hole and close it after.
            *found = nullptr;
            holes_ = true;
        } else {
            listeners_.erase(found);
        }
    }
    // Whether anyone listens.
    bool HasListeners() const { return !listeners_.empty(); }

    // Tells every listener, in the order they subscribed, that `kind` happened at `where`.
    void Announce(GameEventKind kind, Vec3 where, float amount = 0.0f) {
        if (listeners_.empty()) {
            return;
        }
        const GameEvent event{kind, where, amount};
        ++dispatching_;
        // By index: a listener subscribed while hearing is in the list, not yet called.
        const std::size_t count = listeners_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (GameEventListener* listener = listeners_[i]) {
                listener->OnGameEvent(event);
            }
        }
        if (--dispatching_ == 0 && holes_) {
            std::erase(listeners_, nullptr);
            holes_ = false;
        }
    }

  private:
    std::vector<GameEventListener*> listeners_;
    int dispatching_ = 0;
    bool holes_ = false;
};

}  // namespace pinfall
