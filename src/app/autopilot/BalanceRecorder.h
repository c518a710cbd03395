#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/economy/Ledger.h"
#include "platform/core/GameEvents.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace pinfall {

class Scene;
class Cashier;
class Customer;
class CustomerMode;
class PaidZone;
class RectTransform;
class Text;
class Transform;
class Track;
class Cafe;
class CustomerController;
class Autopilot;

// Watches a run from outside and keeps the books a designer asks for: every purchase with
// its game time, money earned by source and spent by zone (as the ledger enters them),
// customers spawned and served, their waits, and the longest any of them stayed in one
// mode. It also keeps the soak's checks: the wallet must equal what the ledger booked in
// minus what it booked out, to the cent; every pile the tills made must lie on the floor,
// fly or have been credited as a till's pile (the books count the piles themselves, after
// every frame); and nothing may pile up without bound. It only reads the scene; the scene
// must outlive it. Its own memory is bounded however long the run: the money curves keep at
// most a fixed number of points (see Samples()), and the rest is kept per zone, till and
// customer in the alley.
class BalanceRecorder : private Ledger::Observer, private GameEventListener {
  public:
    // One purchase: an unlock zone bought, a lane's upgrade, or a paid hire.
    struct Purchase {
        double time = 0.0;
        std::string name;
        std::string kind;  // "zone", "upgrade" or "hire"
        float price = 0.0f;
    };
    // One point of the money curves.
    struct Sample {
        double time = 0.0;
        double wallet = 0.0;
        double earned = 0.0;
    };
    // Money spent in one paid zone.
    struct Spending {
        std::string name;
        double spent = 0.0;
    };

    // How many points the money curves keep: a sample a game second for a little over an
    // hour, and twice as far apart at each doubling of the run's length after that.
    static constexpr std::size_t kSampleCapacity = 4096;

    // Opens the books on a started scene, taking the wallet as it is as the opening balance.
    // The curves keep at most `sampleCapacity` points (an even number, at least 2).
    explicit BalanceRecorder(Scene& scene, std::size_t sampleCapacity = kSampleCapacity);
    ~BalanceRecorder();
    BalanceRecorder(const BalanceRecorder&) = delete;
    BalanceRecorder& operator=(const BalanceRecorder&) = delete;

    // Books, from now on, money paid into a zone other than the one `pilot` is headed for,
    // and every item the bin takes (the autopilot never takes one there): what a player
    // would lose by crossing a pad or passing the bin. `pilot` must outlive the books.
    void FollowPilot(const Autopilot& pilot) { pilot_ = &pilot; }

    // Reads the scene as the frame just ended left it. `idle` says whether the player stood
    // with nothing to do in that frame.
    void Observe(bool idle);

    // The soak's checks at a game minute; each broken one adds a line to Failures().
    void CheckMinute(std::size_t residentBytes);
    // The conservation check alone: empty when the books balance, else what is off.
    std::string CheckMoney() const;

    const std::vector<Purchase>& Purchases() const { return purchases_; }
    // The money curves, oldest first: a sample every SampleSpacing() seconds of game time.
    // The spacing starts at a second; each time the capacity fills, every other sample goes
    // and the spacing doubles, so the points stay evenly spread over the whole run.
    const std::vector<Sample>& Samples() const { return samples_; }
    double SampleSpacing() const;
    // The most money earned or in the wallet at any second's sample, kept or thinned out.
    double SampledPeak() const { return sampledPeak_; }
    const std::vector<Spending>& Spent() const { return spending_; }
    const std::vector<std::string>& Failures() const { return failures_; }

    double RackRewards() const { return rackRewards_; }
    double PinResets() const { return pinResets_; }
    double BowlingPiles() const { return bowlingPiles_; }
    double CafePiles() const { return cafePiles_; }
    double Earned() const { return rackRewards_ + pinResets_ + bowlingPiles_ + cafePiles_; }
    double SpentTotal() const;
    // What the wallet could not hold of the entries booked (a full wallet's income).
    double HeldBack() const { return heldBack_; }
    // Money paid into zones the followed autopilot was not headed for.
    double PaidByAccident() const { return paidByAccident_; }
    // Items the bin took while the autopilot was followed.
    std::uint64_t ItemsBinned() const { return itemsBinned_; }
    double Wallet() const { return wallet_; }
    // What the wallet held when the books were opened (0 in the shipped alley).
    double Opening() const { return opening_; }
    double OnFloor() const { return onFloor_; }
    double InFlight() const;
    double PilesMade() const { return pilesMade_; }
    // Piles collected the frame they were made, so never seen on the floor: the tills'
    // tallies of what they made tell their worth.
    std::uint64_t UnseenPiles() const { return unseenPiles_; }
    // What the books saw reach the cash display as piles' icons landed.
    double PilesLanded() const { return pilesLanded_; }

    std::uint64_t CustomersSpawned() const { return spawned_; }
    // Payments made at the tills (a customer who stays for another game pays again).
    std::uint64_t Payments() const { return payments_; }
    std::uint64_t SeatStays() const { return seatStays_; }
    std::uint64_t Plays() const { return laneWaits_; }
    double MeanLaneWait() const { return laneWaits_ ? laneWaitSum_ / laneWaits_ : 0.0; }
    double MeanSeatTime() const { return seatStays_ ? seatSum_ / seatStays_ : 0.0; }
    double LongestInOneMode() const { return longestMode_; }
    double IdleShare() const { return frames_ ? static_cast<double>(idleFrames_) / frames_ : 0.0; }
    double Time() const { return now_; }
    std::size_t ObjectPeak() const { return objectPeak_; }
    std::size_t ResidentAtTen() const { return residentAtTen_; }
    std::size_t ResidentPeak() const { return residentPeak_; }

    // Longest a customer may stand in one mode at one spot before the soak calls it stuck.
    static constexpr double kStuckSeconds = 120.0;

  private:
    struct Pile {
        Ref<Transform> pile;
        Ref<RectTransform> icon;
        float money = 0.0f;
        bool bowling = false;
    };
    struct Till {
        Ref<Cashier> till;
        bool bowling = false;
        std::vector<Pile> waiting;    // mirrors the till's stack, bottom first
        std::uint64_t pilesMade = 0;  // the till's tallies when last seen
        double moneyPiled = 0.0;
    };
    struct Zone {
        Ref<PaidZone> zone;
        std::string name;
        std::string kind;
        float cost = 0.0f;
        float fullPrice = 0.0f;
        std::size_t hired = 0;
        std::size_t spending = 0;  // index into spending_
    };
    struct Visitor {
        Ref<Customer> customer;
        const CustomerMode* mode = nullptr;
        double modeSince = 0.0;
        Vec3 spot;
        double spotSince = 0.0;
        double queuedAt = -1.0;
        bool played = false;
        double seatedAt = -1.0;
    };
    // A ledger entry, as it happens inside the frame.
    void OnEntry(const Ledger::Entry& entry) override;
    // What the game announces: the piles players take from the tills, heard apart from the
    // ledger, so that a pile taken but never credited (or credited twice) shows.
    void OnGameEvent(const GameEvent& event) override;
    void ObserveTills();
    // Piles taken in the very frame they were made never show on the floor; their icons do.
    void ObserveUnseenPiles();
    void ObserveZones();
    Zone& KnownZone(PaidZone& zone);
    void ObserveCustomers();
    void Fail(const std::string& what);
    // Takes this frame's point of the money curves, thinning them when they are full.
    void TakeSample();
    static std::string ZoneName(const PaidZone& zone);

    Scene& scene_;
    Ledger* ledger_ = nullptr;
    const Autopilot* pilot_ = nullptr;
    double paidByAccident_ = 0.0;
    std::uint64_t itemsBinned_ = 0;
    double now_ = 0.0;
    double wallet_ = 0.0;
    double opening_ = 0.0;
    double rackRewards_ = 0.0;
    double heldBack_ = 0.0;
    double pinResets_ = 0.0;
    double bowlingPiles_ = 0.0;
    double cafePiles_ = 0.0;
    double pilesMade_ = 0.0;
    double pilesLanded_ = 0.0;
    double onFloor_ = 0.0;
    double nextSample_ = 0.0;
    std::uint64_t sampleTicks_ = 0;   // seconds sampled so far
    std::uint64_t sampleStride_ = 1;  // in seconds: of these, one in this many is kept
    double sampledPeak_ = 0.0;
    std::size_t sampleCapacity_;
    std::uint64_t customerWatermark_ = 0;
    std::uint64_t frames_ = 0;
    std::uint64_t idleFrames_ = 0;
    std::uint64_t spawned_ = 0;
    std::uint64_t payments_ = 0;
    std::uint64_t laneWaits_ = 0;
    double laneWaitSum_ = 0.0;
    std::uint64_t seatStays_ = 0;
    double seatSum_ = 0.0;
    double longestMode_ = 0.0;
    std::size_t objectPeak_ = 0;
    std::size_t objectPeakEarly_ = 0;
    std::size_t residentAtTen_ = 0;
    std::size_t residentPeak_ = 0;

    std::vector<Till> tills_;
    std::vector<Pile> inFlight_;
    // Icons of piles taken the frame they were made, flying, and what those piles are worth
    // together; it has landed once the last of them has.
    std::vector<Ref<Transform>> unseenFlight_;
    double unseenFlying_ = 0.0;
    double pilesHeardTaken_ = 0.0;  // worth of the piles the game announced taken
    std::uint64_t iconWatermark_ = 0;
    std::uint64_t unseenPiles_ = 0;
    std::vector<Zone> zones_;
    std::unordered_map<const Customer*, Visitor> visitors_;
    std::vector<Purchase> purchases_;
    std::vector<Sample> samples_;
    std::vector<Spending> spending_;
    std::vector<std::string> failures_;

    // Kept between frames so the searches allocate nothing.
    std::vector<Cashier*> foundTills_;
    std::vector<PaidZone*> foundZones_;
    std::vector<Track*> foundLanes_;
    std::vector<Cafe*> foundCafes_;
};

}  // namespace pinfall
