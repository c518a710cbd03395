#include "app/autopilot/BalanceRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/autopilot/Autopilot.h"
#include "game/cafe/Cafe.h"
#include "game/customers/Customer.h"
#include "game/customers/CustomerBowling.h"
#include "game/customers/CustomerCafe.h"
#include "game/customers/CustomerController.h"
#include "game/customers/CustomerEnter.h"
#include "game/customers/CustomerExit.h"
#include "game/customers/CustomerFree.h"
#include "game/economy/Cashier.h"
#include "game/economy/CashierPeople.h"
#include "game/economy/SpawnHelper.h"
#include "game/economy/UnlockZone.h"
#include "game/economy/Upgrade.h"
#include "game/lane/Track.h"
#include "game/player/Player.h"
#include "game/player/UI.h"
#include "platform/core/Scene.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace pinfall {

namespace {

// What a customer is doing, in a designer's words, for the stuck-customer message.
const char* ModeLabel(const CustomerMode* mode) {
    if (mode == nullptr) {
        return "no mode";
    }
    if (const auto* bowling = dynamic_cast<const CustomerBowling*>(mode)) {
        // There is no default case: a step not listed leaves the switch and goes on to the casts
        // below.
        switch (bowling->Step()) {
            case CustomerBowling::GameType::Prepare:
                return "bowling, choosing a lane";
            case CustomerBowling::GameType::Order:
                return "bowling, in a lane's queue";
            case CustomerBowling::GameType::GetBall:
                return "bowling, fetching a ball";
            case CustomerBowling::GameType::PrepareGame:
                return "bowling, going to throw";
            case CustomerBowling::GameType::Game:
                return "bowling, throwing";
            case CustomerBowling::GameType::Cashier:
                return "bowling, going to pay";
        }
    }
    if (dynamic_cast<const CustomerCafe*>(mode) != nullptr) {
        return "at the cafe";
    }
    if (dynamic_cast<const CustomerEnter*>(mode) != nullptr) {
        return "entering";
    }
    if (dynamic_cast<const CustomerExit*>(mode) != nullptr) {
        return "leaving";
    }
    if (dynamic_cast<const CustomerFree*>(mode) != nullptr) {
        return "wandering";
    }
    return "in a mode of its own";
}

constexpr double kSampleSeconds = 1.0;
// Half a cent, the largest difference the money checks put down to rounding.
constexpr double kCent = 0.005;

}  // namespace

BalanceRecorder::BalanceRecorder(Scene& scene, std::size_t sampleCapacity)
    : scene_(scene),
      ledger_(Ledger::Of(scene)),
      sampleCapacity_(std::max<std::size_t>(2, sampleCapacity & ~std::size_t{1})) {
    samples_.reserve(sampleCapacity_);
    if (const Player* player = scene_.FindFirst<Player>()) {
        opening_ = wallet_ = player->Cash();
    }
    if (ledger_ != nullptr) {
        ledger_->Subscribe(*this);
    }
    scene_.Events().Subscribe(*this);
    // The piles a game loaded from a dump holds already are on the books from the start, as
    // made; they are no customer's payment in this run.
    ObserveTills();
    payments_ = 0;
}

BalanceRecorder::~BalanceRecorder() {
    if (ledger_ != nullptr) {
        ledger_->Unsubscribe(*this);
    }
    scene_.Events().Unsubscribe(*this);
}

void BalanceRecorder::OnGameEvent(const GameEvent& event) {
    if (event.kind == GameEventKind::PileCollected) {
        pilesHeardTaken_ += event.amount;
    }
    if (event.kind == GameEventKind::ItemBinned && pilot_ != nullptr) {
        ++itemsBinned_;
    }
}

void BalanceRecorder::OnEntry(const Ledger::Entry& entry) {
    using Flow = Ledger::Flow;
    heldBack_ += entry.heldBack;
    switch (entry.flow) {
        case Flow::RackReward:
            rackRewards_ += entry.amount;
            return;
        case Flow::ResetReward:
            pinResets_ += entry.amount;
            return;
        case Flow::TillPile:
            // Bowlers pay at the staffed till, cafe customers at their cafe's.
            if (dynamic_cast<const CashierPeople*>(entry.party) != nullptr) {
                bowlingPiles_ += entry.amount;
            } else {
                cafePiles_ += entry.amount;
            }
            return;
        case Flow::ZonePayment:
        case Flow::UpgradePayment:
        case Flow::HirePayment:
            if (const auto* zone = dynamic_cast<const PaidZone*>(entry.party)) {
                const Zone& z = KnownZone(const_cast<PaidZone&>(*zone));
                spending_[z.spending].spent += entry.amount;
                if (pilot_ != nullptr && pilot_->DestinationZone() != zone) {
                    paidByAccident_ += entry.amount;
                }
            }
            return;
    }
}

double BalanceRecorder::SampleSpacing() const {
    return kSampleSeconds * static_cast<double>(sampleStride_);
}

double BalanceRecorder::SpentTotal() const {
    double total = 0.0;
    for (const Spending& s : spending_) {
        total += s.spent;
    }
    return total;
}

double BalanceRecorder::InFlight() const {
    double total = unseenFlying_;
    for (const Pile& pile : inFlight_) {
        total += pile.money;
    }
    return total;
}

void BalanceRecorder::Observe(bool idle) {
    now_ = scene_.GetTime().time;
    ++frames_;
    if (idle) {
        ++idleFrames_;
    }
    const Player* player = scene_.FindFirst<Player>();
    wallet_ = player != nullptr ? player->Cash() : 0.0;
    ObserveTills();
    ObserveZones();
    ObserveUnseenPiles();
    ObserveCustomers();
    objectPeak_ = std::max(objectPeak_, scene_.ObjectCount());
    if (now_ < 600.0) {
        objectPeakEarly_ = objectPeak_;
    }
    if (now_ + 1e-9 >= nextSample_) {
        TakeSample();
    }
}

void BalanceRecorder::TakeSample() {
    // The peak is read at every second's sample, kept or not, so it does not depend on how
    // far the curves have been thinned.
    sampledPeak_ = std::max({sampledPeak_, wallet_, Earned()});
    nextSample_ += kSampleSeconds;
    const std::uint64_t tick = sampleTicks_++;
    if (tick % sampleStride_ != 0) {
        return;
    }
    samples_.push_back({now_, wallet_, Earned()});
    if (samples_.size() < sampleCapacity_) {
        return;
    }
    // Full: keep every other one. The capacity is even, so the kept ones are the seconds
    // that are multiples of the doubled stride, and so is the next one kept.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < samples_.size(); i += 2) {
        samples_[kept++] = samples_[i];
    }
    samples_.resize(kept);
    sampleStride_ *= 2;
}

void BalanceRecorder::ObserveTills() {
    scene_.FindAll(foundTills_);
    for (Cashier* till : foundTills_) {
        auto known = std::find_if(tills_.begin(), tills_.end(),
                                  [&](const Till& t) { return t.till.Get() == till; });
        if (known == tills_.end()) {
            tills_.push_back(
                {Ref<Cashier>(till), dynamic_cast<CashierPeople*>(till) != nullptr, {}, 0, 0.0});
        }
    }
    onFloor_ = 0.0;
    for (Till& till : tills_) {
        Cashier* cashier = till.till.Get();
        if (cashier == nullptr) {
            continue;
        }
        const std::vector<CashStack>& piles = cashier->WaitingPiles();
        // The till's piles are a stack: what still matches from the bottom stayed, what
        // was above it in our copy was taken, what is above it now is new.
        std::size_t same = 0;
        while (same < piles.size() && same < till.waiting.size() &&
               piles[same].Transform.Get() == till.waiting[same].pile.Get()) {
            ++same;
        }
        for (std::size_t i = same; i < till.waiting.size(); ++i) {
            inFlight_.push_back(till.waiting[i]);
        }
        till.waiting.resize(same);
        if (piles.size() > same) {
            ++payments_;
        }
        double seenWorth = 0.0;
        for (std::size_t i = same; i < piles.size(); ++i) {
            Pile pile{piles[i].Transform, piles[i].Icon, piles[i].Money, till.bowling};
            pilesMade_ += pile.money;
            seenWorth += pile.money;
            till.waiting.push_back(pile);
        }
        // What the till made beyond the piles that showed up is piles taken the frame they
        // were made: flying now, their icons among the new ones.
        const std::uint64_t seenCount = piles.size() - same;
        const std::uint64_t madeCount = cashier->PilesMade() - till.pilesMade;
        if (madeCount > seenCount) {
            const double unseen = (cashier->MoneyPiled() - till.moneyPiled) - seenWorth;
            unseenPiles_ += madeCount - seenCount;
            unseenFlying_ += unseen;
            pilesMade_ += unseen;
        }
        till.pilesMade = cashier->PilesMade();
        till.moneyPiled = cashier->MoneyPiled();
        for (const Pile& pile : till.waiting) {
            onFloor_ += pile.money;
        }
    }
    // A taken pile's icon flies to the cash display and is destroyed as its money arrives.
    auto landed = std::remove_if(inFlight_.begin(), inFlight_.end(), [&](const Pile& pile) {
        if (pile.icon.Get() != nullptr) {
            return false;
        }
        pilesLanded_ += pile.money;
        return true;
    });
    inFlight_.erase(landed, inFlight_.end());
}

void BalanceRecorder::ObserveUnseenPiles() {
    const UI* ui = scene_.FindFirst<UI>();
    if (ui == nullptr) {
        return;
    }
    // Every pile's icon is made under the cash display's object; an icon newer than the
    // last frame's that belongs to no pile we saw is a pile taken as it was made.
    const Transform& parent = ui->GetTransform();
    std::uint64_t newest = iconWatermark_;
    for (std::size_t i = 0; i < parent.ChildCount(); ++i) {
        Transform& icon = parent.Child(i);
        const std::uint64_t sequence = icon.GetObject().Sequence();
        if (sequence <= iconWatermark_) {
            continue;
        }
        newest = std::max(newest, sequence);
        bool known = false;
        for (const Till& till : tills_) {
            for (const Pile& pile : till.waiting) {
                known = known || (pile.icon.Get() != nullptr &&
                                  &pile.icon->GetObject() == &icon.GetObject());
            }
        }
        for (const Pile& pile : inFlight_) {
            known = known ||
                    (pile.icon.Get() != nullptr && &pile.icon->GetObject() == &icon.GetObject());
        }
        if (!known) {
            unseenFlight_.emplace_back(&icon);
        }
    }
    iconWatermark_ = newest;
    const auto landed =
        std::remove_if(unseenFlight_.begin(), unseenFlight_.end(),
                       [](const Ref<Transform>& icon) { return icon.Get() == nullptr; });
    unseenFlight_.erase(landed, unseenFlight_.end());
    // Their money is due once the last of them has reached the cash display.
    if (unseenFlight_.empty()) {
        pilesLanded_ += unseenFlying_;
        unseenFlying_ = 0.0;
    }
}

std::string BalanceRecorder::ZoneName(const PaidZone& zone) {
    if (dynamic_cast<const Upgrade*>(&zone) != nullptr) {
        // Every lane's upgrade zone has the same name; the lane tells them apart.
        if (const Track* lane = static_cast<const Upgrade&>(zone).Lane()) {
            return lane->GetObject().Name() + " upgrade";
        }
    }
    return zone.GetObject().Name();
}

BalanceRecorder::Zone& BalanceRecorder::KnownZone(PaidZone& zone) {
    auto known = std::find_if(zones_.begin(), zones_.end(),
                              [&](const Zone& z) { return z.zone.Get() == &zone; });
    if (known != zones_.end()) {
        return *known;
    }
    Zone z;
    z.zone = Ref<PaidZone>(&zone);
    z.name = ZoneName(zone);
    z.kind = dynamic_cast<Upgrade*>(&zone) != nullptr       ? "upgrade"
             : dynamic_cast<SpawnHelper*>(&zone) != nullptr ? "hire"
                                                            : "zone";
    z.cost = zone.Cost();
    z.fullPrice = zone.Cost();
    if (auto* hire = dynamic_cast<SpawnHelper*>(&zone)) {
        z.hired = hire->Hired().size();
        z.fullPrice = hire->CostDefault() > 0.0f ? hire->CostDefault() : zone.Cost();
    }
    z.spending = spending_.size();
    spending_.push_back({z.name, 0.0});
    zones_.push_back(std::move(z));
    return zones_.back();
}

void BalanceRecorder::ObserveZones() {
    // What each zone was paid comes from the ledger; here the books see what was bought.
    scene_.FindAll(foundZones_);
    for (PaidZone* zone : foundZones_) {
        KnownZone(*zone);
    }
    for (Zone& z : zones_) {
        if (z.cost <= 0.0f && z.zone.Get() == nullptr) {
            continue;  // bought and counted
        }
        PaidZone* zone = z.zone.Get();
        if (zone == nullptr) {
            // Gone: a zone goes once its price is reached.
            purchases_.push_back({now_, z.name, z.kind, z.fullPrice});
            z.cost = 0.0f;
            continue;
        }
        const float cost = zone->Cost();
        if (auto* hire = dynamic_cast<SpawnHelper*>(zone)) {
            // A paid hire: the price started again from the full price.
            const std::size_t hired = hire->Hired().size();
            if (hired > z.hired && cost > z.cost) {
                purchases_.push_back({now_, z.name, z.kind, hire->CostDefault()});
            }
            z.hired = hired;
        }
        z.cost = cost;
    }
}

void BalanceRecorder::ObserveCustomers() {
    const CustomerController* spawner = scene_.FindFirst<CustomerController>();
    if (spawner != nullptr) {
        std::uint64_t newest = customerWatermark_;
        for (const Ref<Customer>& bot : spawner->Bots()) {
            const Customer* customer = bot.Get();
            if (customer == nullptr) {
                continue;
            }
            const std::uint64_t sequence = customer->GetObject().Sequence();
            if (sequence > customerWatermark_) {
                ++spawned_;
                newest = std::max(newest, sequence);
            }
            auto [it, fresh] = visitors_.try_emplace(customer);
            Visitor& v = it->second;
            const Vec3 at = customer->GetTransform().Position();
            if (fresh) {
                v.customer = Ref<Customer>(const_cast<Customer*>(customer));
                v.mode = customer->Mode();
                v.modeSince = now_;
                v.spot = at;
                v.spotSince = now_;
            }
            if (customer->Mode() != v.mode) {
                v.mode = customer->Mode();
                v.modeSince = now_;
            }
            if ((at - v.spot).Length() > 0.5f) {
                v.spot = at;
                v.spotSince = now_;
            }
            longestMode_ = std::max(longestMode_, now_ - v.modeSince);
        }
        customerWatermark_ = newest;
    }
    // Waits: from joining a lane's queue to bowling, and from taking a seat to leaving it.
    scene_.FindAll(foundLanes_);
    scene_.FindAll(foundCafes_);
    for (Track* lane : foundLanes_) {
        for (const Ref<IBowler>& queued : lane->OrderCustomers()) {
            auto it = visitors_.find(dynamic_cast<const Customer*>(queued.Get()));
            if (it != visitors_.end() && it->second.queuedAt < 0.0 && !it->second.played) {
                it->second.queuedAt = now_;
            }
        }
        if (const auto* bowler = dynamic_cast<const Customer*>(lane->CustomerPlayer())) {
            auto it = visitors_.find(bowler);
            if (it != visitors_.end() && !it->second.played && it->second.queuedAt >= 0.0) {
                laneWaitSum_ += now_ - it->second.queuedAt;
                ++laneWaits_;
                it->second.played = true;
                it->second.queuedAt = -1.0;
            }
        }
    }
    for (auto it = visitors_.begin(); it != visitors_.end();) {
        Visitor& v = it->second;
        const Customer* customer = v.customer.Get();
        bool seated = false;
        if (customer != nullptr) {
            for (const Cafe* cafe : foundCafes_) {
                seated = seated || cafe->SeatOf(*customer) != nullptr;
            }
        }
        if (seated && v.seatedAt < 0.0) {
            v.seatedAt = now_;
        } else if (!seated && v.seatedAt >= 0.0) {
            seatSum_ += now_ - v.seatedAt;
            ++seatStays_;
            v.seatedAt = -1.0;
        }
        if (customer == nullptr) {
            it = visitors_.erase(it);
        } else {
            ++it;
        }
    }
}

std::string BalanceRecorder::CheckMoney() const {
    char line[256];
    if (ledger_ == nullptr) {
        return "money: the scene keeps no ledger, so nothing that paid the player was booked";
    }
    // Money put in or taken out past the ledger shows here.
    const double expected = opening_ + Earned() - SpentTotal() - heldBack_;
    if (std::fabs(wallet_ - expected) > kCent) {
        std::snprintf(line, sizeof line,
                      "money: the wallet holds %.2f but it opened at %.2f and the ledger booked "
                      "%.2f in and %.2f out, %.2f of it held back (%.2f)",
                      wallet_, opening_, Earned(), SpentTotal(), heldBack_, expected);
        return line;
    }
    // A pile lost or paid twice on its way to the wallet shows here: every pile the books
    // counted lies on the floor, flies, or was credited once as a till's pile.
    const double credited = bowlingPiles_ + cafePiles_;
    const double accounted = onFloor_ + InFlight() + credited;
    if (std::fabs(pilesMade_ - accounted) > kCent) {
        std::snprintf(line, sizeof line,
                      "money: the tills made piles worth %.2f: %.2f lie on the floor, %.2f fly, "
                      "%.2f reached the cash display, but the ledger credited %.2f for piles",
                      pilesMade_, onFloor_, InFlight(), pilesLanded_, credited);
        return line;
    }
    // Every pile the game said a player took is either on its way to the wallet or credited.
    if (std::fabs(pilesHeardTaken_ - (InFlight() + credited)) > kCent) {
        std::snprintf(line, sizeof line,
                      "money: players took piles worth %.2f from the tills, but %.2f fly and the "
                      "ledger credited %.2f for piles",
                      pilesHeardTaken_, InFlight(), credited);
        return line;
    }
    return {};
}

void BalanceRecorder::Fail(const std::string& what) {
    char at[64];
    // The time is that of the last Observe, since now_ is set only there.
    std::snprintf(at, sizeof at, "game time %.1f s: ", now_);
    failures_.push_back(at + what);
}

// A failed check does not stop the ones after it, so one call can add several failures. The list
// is not cleared here.
void BalanceRecorder::CheckMinute(std::size_t residentBytes) {
    if (std::string money = CheckMoney(); !money.empty()) {
        Fail(money);
    }
    if (const CustomerController* spawner = scene_.FindFirst<CustomerController>()) {
        std::size_t live = 0;
        for (const Ref<Customer>& bot : spawner->Bots()) {
            live += bot.Get() != nullptr ? 1 : 0;
        }
        // The maximum with 0 keeps a negative limit from turning into a huge unsigned number.
        if (live > static_cast<std::size_t>(std::max(0, spawner->MaxCustomers()))) {
            Fail("customers: " + std::to_string(live) + " in the alley, more than the spawner's " +
                 std::to_string(spawner->MaxCustomers()));
        }
    }
    for (const auto& [customer, v] : visitors_) {
        // Both clocks must be over the limit, so neither a long walk in one mode nor a change of
        // mode on the spot counts. The message gives the time since the later of the two: mode
        // since 100 and spot since 160 read as 240 s at time 400.
        if (v.customer.Get() != nullptr && now_ - v.modeSince > kStuckSeconds &&
            now_ - v.spotSince > kStuckSeconds) {
            char line[200];
            std::snprintf(line, sizeof line,
                          "stuck customer: '%s' has stood at (%.1f, %.1f) for %.0f s, %s",
                          v.customer->GetObject().Name().c_str(), v.spot.x, v.spot.z,
                          now_ - std::max(v.modeSince, v.spotSince), ModeLabel(v.mode));
            Fail(line);
        }
    }
    // Texts, piles, icons and food copies come and go; after the first ten minutes (when the
    // alley has filled up) the number of objects must not keep growing.
    if (now_ > 600.0 && scene_.ObjectCount() > objectPeakEarly_ * 3 / 2 + 100) {
        // The limit is half as much again as the early peak, plus 100: a peak of 1000 allows 1600
        // objects.
        Fail("objects: " + std::to_string(scene_.ObjectCount()) +
             " live, the first ten minutes peaked at " + std::to_string(objectPeakEarly_));
    }
    if (residentBytes > 0) {
        // The first reading at ten minutes or later becomes the baseline and is not changed
        // afterwards.
        if (now_ >= 600.0 && residentAtTen_ == 0) {
            residentAtTen_ = residentBytes;
        }
        residentPeak_ = std::max(residentPeak_, residentBytes);
        // A baseline of 200 MiB allows 220. The check that sets the baseline compares it with
        // itself and so passes.
        if (residentAtTen_ > 0 && residentBytes > residentAtTen_ + residentAtTen_ / 10) {
            Fail("memory: resident " + std::to_string(residentBytes / 1024) +
                 " KiB, more than 10 % over the " + std::to_string(residentAtTen_ / 1024) +
                 " KiB at ten minutes");
        }
    }
}

}  // namespace pinfall
