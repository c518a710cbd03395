/*
 * Plays a short scene for each kind of game event and checks the event log against a count taken
 * independently from the scene. Each row of the table opens a world, steers it before a frame and
 * reads it after the frame, and Memory carries the earlier readings from one frame to the next.
 * The parameterised test starts the world, takes one reading as a baseline, then repeats steer,
 * step, read and compare. A last test makes sure that no event kind lacks a row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/customers/Door.h"
#include "game/economy/CashierPeople.h"
#include "game/economy/SpawnHelper.h"
#include "game/economy/UnlockZone.h"
#include "game/economy/Upgrade.h"
#include "game/economy/ZonesScene.h"
#include "game/helpers/BallHelper.h"
#include "game/helpers/HelpersScene.h"
#include "game/lane/Track.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/WorldText.h"
#include "support/BusyAlley.h"
#include "support/CaseName.h"
#include "support/EventLog.h"
#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

// What a case remembers between frames: earlier readings of the scene, by slot.
struct Memory {
    // Running total of sightings, compared with the log's count after every frame, so it must
    // never be reset during a case.
    std::size_t seen = 0;
    std::vector<int> readings;
    std::vector<Quat> rotations;
    // Balls already counted as racked. A ball stays in its slot for many frames, and this list
    // keeps it from being counted again.
    std::vector<const Transform*> rested;
    // The unlock zone first, then the upgrade. A reference that has turned empty is read as a
    // purchase.
    std::vector<Ref<Component>> zones;
    std::unique_ptr<AlleyKeeper> keeper;
    bool knocked = false;

    // Counts one sighting each time the reading in `slot` goes up (the first reading of a
    // slot is where it starts).
    void Rise(std::size_t slot, int now) {
        // A new slot is filled with the current value, so the comparison below finds no rise and
        // whatever already stands in the scene isn't counted.
        if (slot >= readings.size()) {
            readings.resize(slot + 1, now);
        }
        // A rise counts once whatever its size: going from 0 to 3 in one frame adds 1, not 3.
        seen += now > readings[slot] ? 1 : 0;
        readings[slot] = now;
    }
    // Negated, a drop becomes a rise: 3 to 2 is stored as -3 to -2 and counts. The slot then holds
    // negated values, so the same slot must not also be used with Rise.
    void Fall(std::size_t slot, int now) { Rise(slot, -now); }
};

// One kind of event, the play that makes it happen, and how a player would see it happen,
// counted from the scene after every frame. The announcements must match the sightings after
// every frame: each once, in the frame it happens.
struct EventCase {
    const char* name;
    GameEventKind kind;
    std::unique_ptr<GameTestScene> (*open)();
    int frames;
    // Keeps a case from passing on silence: with no events and no sightings, 0 equals 0 in every
    // frame.
    std::size_t atLeast;
    void (*prepare)(GameTestScene&);                   // before the scene starts, or null
    void (*tend)(GameTestScene&, Memory&, int frame);  // before each frame
    void (*look)(GameTestScene&, Memory&);             // after each frame
};

// GoogleTest finds this by argument lookup and prints the name for a failing case instead of the
// struct's raw bytes.
void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.name;
}

std::unique_ptr<GameTestScene> CarryScene() {
    return std::make_unique<GameTestScene>();
}
// The BallRacked row casts the world back to HelpersScene, which holds only because that row opens
// it here. The ZonesScene rows depend on their opener in the same way.
std::unique_ptr<GameTestScene> HelpersWorld() {
    return std::make_unique<HelpersScene>();
}
std::unique_ptr<GameTestScene> ZonesWorld() {
    return std::make_unique<ZonesScene>();
}
std::unique_ptr<GameTestScene> AlleyWithCustomers() {
    return std::make_unique<GameTestScene>(ShippedAlley(), true);
}
std::unique_ptr<GameTestScene> AlleyWithoutCustomers() {
    auto world = std::make_unique<GameTestScene>(ShippedAlley(), true);
    // Switched off before the scene starts. The object can still be looked up by name, and the
    // till's play uses its transform as the payer's.
    world->Named("Spawn point").SetActive(false);
    return world;
}

void StandAt(GameTestScene& world, const std::string& name) {
    world.PlayerTransform().SetPosition(world.Named(name).GetTransform().Position());
}
// Signed on purpose: Fall negates the reading, and an unsigned count would wrap around.
int Carried(GameTestScene& world) {
    return static_cast<int>(world.ThePlayer().CarriedCount());
}
Track& AlleyLane1(GameTestScene& world) {
    return world.Get<Track>("Lane 1");
}
// Every lane's pins down as in a perfect throw, once the first bowler on lane 1 has thrown.
void KeepTheAlleyAndKnockLane1(GameTestScene& world, Memory& memory, int) {
    if (!memory.keeper) {
        memory.keeper = std::make_unique<AlleyKeeper>(world);
    }
    memory.keeper->Tend();
    // The flag makes this a single knock. Without it the pins would be thrown upward again in each
    // frame that the lane has a bowler.
    if (!memory.knocked && AlleyLane1(world).CustomerPlayer() != nullptr) {
        memory.knocked = true;
        for (const Track::Pin& pin : AlleyLane1(world).Pins()) {
            pin.Rigidbody->SetVelocity({0.0f, 3.0f, 0.0f});
        }
    }
}
// A till with five piles waiting, then the player beside it.
void FivePilesAtTheTill(GameTestScene& world, Memory&, int frame) {
    auto& till = *world.scene.FindFirst<CashierPeople>();
    // The 50 becomes five piles of 10. Their arrival takes the negated pile count from 0 to -5,
    // which is no rise, so only the later collecting is counted.
    if (frame == 2) {
        till.AddCash(world.Named("Spawn point").GetTransform(), 50.0f);
    } else if (frame == 10) {
        world.PlayerTransform().SetPosition(till.CashPlace()->Position() +
                                            Vec3{0.0f, -0.84f, 1.2f});
    }
}

const EventCase kCases[] = {
    {"PlayerTookItem", GameEventKind::PlayerTookItem, CarryScene, 400, 4, nullptr,
     [](GameTestScene& world, Memory&, int frame) {
         // Nothing is put down between the two shelves, so the raised limit has to leave room for
         // the takes at both.
         if (frame == 0) {
             world.ThePlayer().IncreaseItemLimit();
             world.ThePlayer().IncreaseItemLimit();
             StandAt(world, "Ball Shelf");
         } else if (frame == 200) {
             StandAt(world, "Box Shelf");
         }
     },
     [](GameTestScene& world, Memory& memory) { memory.Rise(0, Carried(world)); }},
    {"ItemBinned", GameEventKind::ItemBinned, CarryScene, 400, 2, nullptr,
     [](GameTestScene& world, Memory&, int frame) {
         if (frame == 0) {
             StandAt(world, "Ball Shelf");
         } else if (frame == 150) {
             StandAt(world, "Trash Box");
         }
     },
     [](GameTestScene& world, Memory& memory) { memory.Fall(0, Carried(world)); }},
    {"HelperTookItem", GameEventKind::HelperTookItem, HelpersWorld, 60 * 20, 2, nullptr,
     [](GameTestScene&, Memory&, int) {},
     [](GameTestScene& world, Memory& memory) {
         memory.Rise(0, static_cast<int>(world.Get<BallHelper>("Ball Helper").CarriedCount()));
     }},
    {"BallRacked", GameEventKind::BallRacked, HelpersWorld, 180, 3, nullptr,
     [](GameTestScene& world, Memory&, int frame) {
         if (frame == 1) {
             static_cast<HelpersScene&>(world).Rack(1, 3);
         }
     },
     [](GameTestScene& world, Memory& memory) {
         // In its slot exactly: the glide ends there.
         const auto& balls = world.Get<Track>("Lane 1").Balls();
         for (std::size_t i = 0; i < balls.size(); ++i) {
             const Transform* ball = balls[i].Get();
             if (ball != nullptr &&
                 ball->LocalPosition() == Vec3{0.0f, 0.0f, static_cast<float>(i)} &&
                 std::find(memory.rested.begin(), memory.rested.end(), ball) ==
                     memory.rested.end()) {
                 memory.rested.push_back(ball);
                 ++memory.seen;
             }
         }
     }},
    {"PinFell", GameEventKind::PinFell, AlleyWithCustomers, 60 * 60, 10, nullptr,
     KeepTheAlleyAndKnockLane1,
     [](GameTestScene& world, Memory& memory) {
         // Slots run on through the pins of all lanes, so lanes and pins must come in the same
         // order each frame. A pin stood up again drops from 1 to 0 uncounted, and its next fall
         // counts anew.
         std::size_t slot = 0;
         for (const Track* lane : world.scene.FindAll<Track>()) {
             for (const Track::Pin& pin : lane->Pins()) {
                 memory.Rise(slot++, pin.IsFall ? 1 : 0);
             }
         }
     }},
    {"Strike", GameEventKind::Strike, AlleyWithCustomers, 60 * 60, 1, nullptr,
     KeepTheAlleyAndKnockLane1,
     [](GameTestScene& world, Memory& memory) {
         std::size_t slot = 0;
         for (const Track* lane : world.scene.FindAll<Track>()) {
             memory.Rise(slot++, lane->Counter()->GetText() == "STRIKE!" ? 1 : 0);
         }
     }},
    {"MoneyIn", GameEventKind::MoneyIn, AlleyWithoutCustomers, 240, 5, nullptr, FivePilesAtTheTill,
     [](GameTestScene& world, Memory& memory) {
         // Rounded rather than cut off, so a float just under a whole amount doesn't read as one
         // less.
         memory.Rise(0, static_cast<int>(std::lround(world.ThePlayer().Cash())));
     }},
    {"PileCollected", GameEventKind::PileCollected, AlleyWithoutCustomers, 240, 5, nullptr,
     FivePilesAtTheTill,
     [](GameTestScene& world, Memory& memory) {
         memory.Fall(
             0, static_cast<int>(world.scene.FindFirst<CashierPeople>()->WaitingPiles().size()));
     }},
    {"ZoneBought", GameEventKind::ZoneBought, ZonesWorld, 60 * 20, 2,
     [](GameTestScene& world) { static_cast<ZonesScene&>(world).GiveCash(1000.0f); },
     [](GameTestScene& world, Memory& memory, int) {
         // The unlock zone first, then the lane's upgrade, until both are bought.
         if (memory.zones.front()) {
             StandAt(world, "Zone A Area");
         } else if (memory.zones.back()) {
             StandAt(world, "Upgrade Point");
         }
     },
     [](GameTestScene& world, Memory& memory) {
         // Filled by the reading before the first frame. The play calls front() and back() from
         // frame 0 on, which would be undefined on an empty list.
         if (memory.zones.empty()) {
             memory.zones.emplace_back(&world.Get<UnlockZone>("Zone A"));
             memory.zones.emplace_back(world.Named("Lane").GetComponentInChildren<Upgrade>());
         }
         // Recounted from scratch each frame rather than added to, giving 0, 1, then 2 as the
         // references empty.
         memory.seen = static_cast<std::size_t>(std::count_if(
             memory.zones.begin(), memory.zones.end(), [](const auto& zone) { return !zone; }));
     }},
    {"HelperHired", GameEventKind::HelperHired, ZonesWorld, 60 * 6, 1,
     [](GameTestScene& world) { static_cast<ZonesScene&>(world).GiveCash(100.0f); },
     [](GameTestScene& world, Memory&, int) { StandAt(world, "Hire Spot"); },
     [](GameTestScene& world, Memory& memory) {
         // The first helper is free, hired without a payment.
         const auto hired = static_cast<int>(world.Get<SpawnHelper>("Hire Point").Hired().size());
         // Clamped at zero because the free helper would otherwise move the reading from -1 to 0
         // and count as a payment. Two hired reads 1, the first sighting.
         memory.Rise(0, std::max(0, hired - 1));
     }},
    {"DoorSwung", GameEventKind::DoorSwung, AlleyWithCustomers, 60 * 30, 2, nullptr,
     [](GameTestScene&, Memory&, int) {},
     [](GameTestScene& world, Memory& memory) {
         // A still leaf that starts to turn.
         const Door& door = *Door::FindMain(world.scene);
         const Transform* leaves[] = {door.EnterLeaf(), door.ExitLeaf()};
         memory.rotations.resize(2);
         for (std::size_t i = 0; i < 2; ++i) {
             const Quat now = leaves[i]->LocalRotation();
             // The first reading is 0 because there is no earlier rotation to compare. After that
             // 1 means the leaf moved since the last frame, so a swing over many frames counts
             // once, and the leaf must rest for a frame before another can count.
             memory.Rise(i, memory.readings.size() > i && !(now == memory.rotations[i]) ? 1 : 0);
             memory.rotations[i] = now;
         }
     }},
};

class GameEventsTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(GameEventsTest, IsAnnouncedOnceInTheFrameItHappens) {
    const EventCase& c = GetParam();
    std::unique_ptr<GameTestScene> world = c.open();
    ASSERT_TRUE(world->loaded) << world->Problems();
    if (c.prepare != nullptr) {
        c.prepare(*world);
    }
    world->Start();
    // Opened after the start, next to the baseline reading, so that both counts begin from the
    // same state.
    EventLog log(world->scene);
    Memory memory;
    c.look(*world, memory);  // how things stand before the first frame
    for (int frame = 0; frame < c.frames; ++frame) {
        c.tend(*world, memory, frame);
        world->Step();
        c.look(*world, memory);
        // The totals are compared in every frame, so an event announced a frame late fails even if
        // the counts agree again afterwards.
        ASSERT_EQ(log.Count(c.kind), memory.seen) << "after frame " << frame;
    }
    EXPECT_GE(memory.seen, c.atLeast) << "the play made it happen";
}

INSTANTIATE_TEST_SUITE_P(EveryKind, GameEventsTest, ::testing::ValuesIn(kCases), CaseName());

// The table has a case for every kind the game announces.
TEST(GameEventsTableTest, CoversEveryKind) {
    // Walks the kinds by number, which relies on their values running from 0 without gaps.
    for (std::size_t i = 0; i < kGameEventKindCount; ++i) {
        const auto kind = static_cast<GameEventKind>(i);
        EXPECT_TRUE(std::any_of(std::begin(kCases), std::end(kCases), [kind](const EventCase& c) {
            return c.kind == kind;
        })) << GameEventKindName(kind);
    }
}

}  // namespace
}  // namespace pinfall::test
