/*
 * Checks how GameEvents delivers announcements to its listeners, and that the names of event kinds
 * lead back to their kinds. Several Ear listeners write into one shared list, so the order across
 * listeners can be read from it. An Ear can also run a callback in the middle of a delivery, which
 * is how the second test changes the subscriptions while they are being walked.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/GameEvents.h"

namespace pinfall::test {
namespace {

// Writes down what it hears under its name, and may act while it hears.
class Ear : public GameEventListener {
  public:
    // The list is held by reference and must outlive the Ear; the name is the Ear's own.
    Ear(std::string name, std::vector<std::string>& heard)
        : name_(std::move(name)), heard_(heard) {}
    void OnGameEvent(const GameEvent& event) override {
        // Written before the callback runs, so the entry stands whatever the callback does to the
        // subscriptions.
        heard_.push_back(name_ + " " + std::string(GameEventKindName(event.kind)));
        if (onHear) {
            onHear();
        }
    }
    // Empty unless a test sets it, and calling an empty std::function throws, hence the check
    // before the call.
    std::function<void()> onHear;

  private:
    std::string name_;
    std::vector<std::string>& heard_;
};

TEST(GameEventsTest, ListenersHearInTheOrderTheySubscribedOnceEachUntilTheyUnsubscribe) {
    GameEvents events;
    events.Announce(GameEventKind::Strike, {});  // nobody listening
    EXPECT_FALSE(events.HasListeners());
    std::vector<std::string> heard;
    Ear a("a", heard);
    Ear b("b", heard);
    events.Subscribe(b);
    events.Subscribe(a);
    // A repeated subscription neither adds a second delivery nor moves b from its first place.
    events.Subscribe(b);
    events.Announce(GameEventKind::Strike, {1.0f, 2.0f, 3.0f}, 10.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"b strike", "a strike"}));
    events.Unsubscribe(b);
    // Unsubscribing a listener that is no longer there must do no harm.
    events.Unsubscribe(b);
    events.Announce(GameEventKind::DoorSwung, {});
    EXPECT_EQ(heard.back(), "a door-swung");
    // Two entries from the strike and one from the door: b added nothing after leaving.
    EXPECT_EQ(heard.size(), 3u);
}

TEST(GameEventsTest, ListenersMayComeAndGoWhileTheyHear) {
    GameEvents events;
    std::vector<std::string> heard;
    Ear a("a", heard);
    Ear b("b", heard);
    Ear c("c", heard);
    events.Subscribe(a);
    events.Subscribe(b);
    // While hearing, a sends b away and brings c, which hears from the next announcement.
    a.onHear = [&] {
        // b is still waiting for its turn in this very announcement, so it must be passed over and
        // not merely dropped from the next one.
        events.Unsubscribe(b);
        events.Subscribe(c);
        // Removing itself ends a's part after this call, so the second announcement doesn't run
        // the callback again.
        events.Unsubscribe(a);
    };
    events.Announce(GameEventKind::MoneyIn, {}, 5.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"a money-in"}));
    events.Announce(GameEventKind::MoneyIn, {}, 5.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"a money-in", "c money-in"}));
}

TEST(GameEventsTest, EveryKindHasANameThatFindsIt) {
    for (std::size_t i = 0; i < kGameEventKindCount; ++i) {
        const auto kind = static_cast<GameEventKind>(i);
        // The round trip also catches two kinds that share a name, since the lookup can return
        // only one of them.
        EXPECT_EQ(FindGameEventKind(GameEventKindName(kind)), kind);
    }
    EXPECT_EQ(FindGameEventKind("pin-fallen"), std::nullopt);
}

}  // namespace
}  // namespace pinfall::test
