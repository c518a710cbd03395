#include "app/autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/cafe/Cafe.h"
#include "game/economy/Cashier.h"
#include "game/economy/PaidZone.h"
#include "game/economy/SpawnHelper.h"
#include "game/economy/UnlockZone.h"
#include "game/economy/Upgrade.h"
#include "game/items/BallContainer.h"
#include "game/items/BoxContainer.h"
#include "game/items/TrashBox.h"
#include "game/lane/Track.h"
#include "game/player/Player.h"
#include "platform/core/FloatMaths.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/Bounds.h"
#include "platform/physics/BoxCollider.h"

namespace pinfall {

namespace {

float FlatDistance(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// So much cash waiting at a till is worth a trip even when it buys nothing yet.
constexpr float kCashHoard = 150.0f;
// A fetch that has waited this long at an empty source leaves with what it has.
constexpr double kFetchPatience = 3.0;
// Paid zones take money only while the figure stands within a unit of their point.
constexpr float kPadRadius = 0.3f;
// A walk that gains no ground for this long tries a way round.
constexpr double kStuckSeconds = 0.75;
// The bin takes whatever the hands hold within 1.5 units; a carrying figure keeps clear.
constexpr float kBinBerth = 1.8f;
// Pads that take money from whoever stands on them, kept this far from when walking to
// something else: an upgrade or hire point takes it within PaidZone::kPresenceDistance of
// its point, an unlock zone's box from the figure's capsule reaching into it (the figure's
// radius and a margin round its paying area).
constexpr float kPointPadBerth = PaidZone::kPresenceDistance + 0.6f;
constexpr float kAreaPadMargin = 0.45f;
// Points along a walk looked at for whether it comes within that margin of a paying area.
constexpr int kWalkSamples = 16;
// How often the way to the goal is planned again (figures move, areas open).
constexpr double kPlanSeconds = 0.5;
// A corner counts as passed this close. Corners lie on the open floor's edge (the end of a
// lane's bed): aiming past one from a few centimetres short walks off the edge, where the
// floor holds the figure still.
constexpr float kCornerPassed = 0.02f;

// How far `p` lies from a box on the ground (0 inside).
float FromBox(Vec3 p, const Bounds& box) {
    const float dx = std::max(std::fabs(p.x - box.center.x) - box.extents.x, 0.0f);
    const float dz = std::max(std::fabs(p.z - box.center.z) - box.extents.z, 0.0f);
    return std::sqrt(dx * dx + dz * dz);
}

// Whether a figure at `p` reaches into the paying area `box`, or nearly.
bool Reaches(Vec3 p, const Bounds& box) {
    return FromBox(p, box) < kAreaPadMargin;
}

// An unlock zone's paying area, or nothing for a zone that pays at a point.
std::optional<Bounds> AreaOf(const PaidZone& zone) {
    const auto* unlock = dynamic_cast<const UnlockZone*>(&zone);
    if (unlock == nullptr || unlock->PayingArea() == nullptr) {
        return std::nullopt;
    }
    return unlock->PayingArea()->WorldBounds();
}

}  // namespace

Autopilot::Autopilot(Scene& scene) : scene_(scene) {}

const PaidZone* Autopilot::DestinationZone() const {
    if (const PaidZone* left = steppingOff_.Get()) {
        return left;
    }
    return zone_.Get();
}

const char* Autopilot::TaskName(Task task) {
    switch (task) {
        case Task::Idle:
            return "idle";
        case Task::FetchBalls:
            return "fetch balls";
        case Task::FetchBoxes:
            return "fetch boxes";
        case Task::FillRack:
            return "fill a rack";
        case Task::ResetPins:
            return "reset pins";
        case Task::FillCafe:
            return "fill the cafe";
        case Task::CollectCash:
            return "collect cash";
        case Task::BuyZone:
            return "buy a zone";
        case Task::BuyUpgrade:
            return "buy an upgrade";
        case Task::HireHelper:
            return "hire a helper";
    }
    return "?";
}

void Autopilot::Poll(double now, Pointer& pointer) {
    now_ = now;
    const Player* player = scene_.FindFirst<Player>();
    if (player == nullptr) {
        if (held_) {
            pointer.Release(kAnchor);
            held_ = false;
        }
        task_ = Task::Idle;
        zone_ = nullptr;
        return;
    }
    scene_.FindAll(lanes_);
    scene_.FindAll(cafes_);
    scene_.FindAll(tills_);
    scene_.FindAll(zones_);
    scene_.FindAll(upgrades_);
    scene_.FindAll(hiring_);
    const Goal goal = Choose(*player);
    // A pad paid into until the wallet ran dry takes what comes in while the figure steps off
    // it: that money still goes toward what it was buying, so the pad stays its destination
    // until the figure is off it.
    if (const PaidZone* last = zone_.Get(); last != nullptr && goal.zone != last) {
        steppingOff_ = last;
    }
    if (const PaidZone* left = steppingOff_.Get()) {
        if (goal.zone == left || !IsOnPad(player->GetTransform().Position(), *left)) {
            steppingOff_ = nullptr;
        }
    }
    task_ = goal.task;
    target_ = goal.point;
    zone_ = goal.zone;
    Drive(*player, goal, pointer);
}

Autopilot::Goal Autopilot::Choose(const Player& player) {
    Goal goal;
    // Spending comes first: the next area opens more income than anything else here.
    if (ChooseSpending(player, goal)) {
        return goal;
    }
    // Cash matters when it buys the next thing; until then keeping the lanes going earns more
    // than a walk to a till for every payment.
    if (ChooseCash(player, CashTripWorth(player), goal)) {
        return goal;
    }
    if (ChooseDelivery(player, goal)) {
        return goal;
    }
    // Pins down keep a whole lane idle: cheap to fix, and paid. A throw that felled nothing
    // still leaves the pins to be set up again, so count the standing pins, as the counter's
    // "REFRESH" does, rather than the fallen ones.
    for (Track* lane : lanes_) {
        const auto pins = static_cast<int>(lane->Pins().size());
        if (!lane->IsUpgraded() && !lane->IsPlay() && lane->ReadyPinsCount() < pins) {
            goal.task = Task::ResetPins;
            goal.point = lane->GoResetPins(player.GetTransform());
            goal.radius = 0.2f;
            return goal;
        }
    }
    if (ChooseFetch(player, goal)) {
        return goal;
    }
    if (ChooseCash(player, 0.5f, goal)) {
        return goal;
    }
    // Nothing to do: wait by the ball shelf, out of the customers' way (a figure left standing
    // in a rack box keeps the bowler from reaching its ball).
    if (const BallContainer* shelf = scene_.FindFirst<BallContainer>()) {
        goal.point = shelf->GetTopUpPoint();
        goal.radius = 0.6f;
        goal.reach = 1.6f;
    }
    return goal;
}

bool Autopilot::ChooseSpending(const Player& player, Goal& goal) {
    const float cash = player.Cash();
    // Unlock zones: the one on sale whose rest of the price the wallet covers.
    for (UnlockZone* zone : zones_) {
        BoxCollider* area = zone->PayingArea();
        if (area == nullptr || zone->CostPerTick() > cash) {
            continue;
        }
        // Once paying, stay until the wallet runs dry; otherwise start only when it all fits.
        const bool paying = task_ == Task::BuyZone &&
                            FlatDistance(target_, area->GetTransform().Position()) < 0.01f;
        if (paying || zone->Cost() <= cash) {
            goal.task = Task::BuyZone;
            goal.point = area->GetTransform().Position();
            goal.radius = kPadRadius;
            goal.zone = zone;
            return true;
        }
    }
    // Upgrades and hires pay for themselves; buy them when the whole price is there and no
    // unlock zone is waiting for the same money.
    float nextZone = 0.0f;
    for (UnlockZone* zone : zones_) {
        nextZone = std::max(nextZone, zone->Cost());
    }
    const float spare = cash - nextZone;
    for (Upgrade* upgrade : upgrades_) {
        Transform* point = upgrade->Point();
        if (point == nullptr) {
            continue;
        }
        const bool paying =
            task_ == Task::BuyUpgrade && FlatDistance(target_, point->Position()) < 0.01f;
        if ((paying && cash >= upgrade->CostPerTick()) || upgrade->Cost() <= spare) {
            goal.task = Task::BuyUpgrade;
            goal.point = point->Position();
            goal.radius = kPadRadius;
            goal.zone = upgrade;
            return true;
        }
    }
    for (SpawnHelper* hire : hiring_) {
        Transform* point = hire->SpawnPoint();
        if (point == nullptr || hire->Limit() <= 0) {
            continue;
        }
        const bool paying =
            task_ == Task::HireHelper && FlatDistance(target_, point->Position()) < 0.01f;
        if ((paying && cash >= hire->CostPerTick()) || hire->Cost() <= spare) {
            goal.task = Task::HireHelper;
            goal.point = point->Position();
            goal.radius = kPadRadius;
            goal.zone = hire;
            return true;
        }
    }
    return false;
}

float Autopilot::CashTripWorth(const Player& player) const {
    // A trip under way goes on while there is anything left to pick up.
    if (task_ == Task::CollectCash) {
        return 0.5f;
    }
    const float cash = player.Cash();
    float cheapest = kCashHoard;
    const auto consider = [&](float cost) {
        if (cost > cash) {
            cheapest = std::min(cheapest, cost - cash);
        }
    };
    for (const UnlockZone* zone : zones_) {
        consider(zone->Cost());
    }
    for (const Upgrade* upgrade : upgrades_) {
        consider(upgrade->Cost());
    }
    for (const SpawnHelper* hire : hiring_) {
        if (hire->Limit() > 0) {
            consider(hire->Cost());
        }
    }
    return std::max(cheapest, 0.5f);
}

bool Autopilot::ChooseCash(const Player& player, float atLeast, Goal& goal) {
    Cashier* best = nullptr;
    float bestWorth = 0.0f;
    for (Cashier* till : tills_) {
        float worth = 0.0f;
        for (const CashStack& pile : till->WaitingPiles()) {
            worth += pile.Money;
        }
        if (worth < atLeast || till->CashPlace() == nullptr) {
            continue;
        }
        // A trip under way keeps its till while piles wait there: two busy tills would
        // otherwise take turns at being the richer, and the walk would turn back and forth
        // between them without reaching either (the lanes meanwhile left unreset).
        if (task_ == Task::CollectCash &&
            FlatDistance(target_, till->CashPlace()->Position()) < 0.01f) {
            best = till;
            break;
        }
        if (worth > bestWorth) {
            best = till;
            bestWorth = worth;
        }
    }
    if (best == nullptr) {
        return false;
    }
    (void)player;  // the worth is all that counts; the walk goes round anything between
    goal.task = Task::CollectCash;
    goal.point = best->CashPlace()->Position();
    // Collection reaches 2 units; a little inside that keeps it going.
    goal.radius = 1.6f;
    goal.reach = 1.85f;
    return true;
}

bool Autopilot::ChooseDelivery(const Player& player, Goal& goal) {
    const CarriedStack& carried = player.Carried();
    if (!carried.OfKind(PickableType::Ball).empty()) {
        // A dry rack with customers queueing stops a lane outright, the longest queue first;
        // then the most room, and of equals the nearest. Serving a queue shortens it, so two
        // dry lanes take turns: by distance alone the nearer one, drained again by the time
        // the next balls came, took every delivery while the farther one's queue stood.
        const Vec3 at = player.GetTransform().Position();
        Track* best = nullptr;
        int bestRank = 0;
        float bestDistance = 0.0f;
        for (Track* lane : lanes_) {
            const int room = lane->BallCountMax() - lane->BallCount();
            if (room <= 0) {
                continue;
            }
            const bool stalled = lane->BallCount() == 0 && lane->OrderCount() > 0;
            const int rank = room + (stalled ? 1000 + 10 * lane->OrderCount() : 0);
            const float distance = FlatDistance(at, lane->GoTopUpBall());
            if (rank > bestRank || (rank == bestRank && distance < bestDistance)) {
                best = lane;
                bestRank = rank;
                bestDistance = distance;
            }
        }
        if (best != nullptr) {
            goal.task = Task::FillRack;
            goal.point = best->GoTopUpBall();
            goal.radius = 0.25f;
            return true;
        }
    }
    if (!carried.OfKind(PickableType::Box).empty()) {
        for (Cafe* cafe : cafes_) {
            if (cafe->CurrentBoxes() < cafe->BoxesCountMax()) {
                goal.task = Task::FillCafe;
                goal.point = cafe->GoTopUpBoxes();
                goal.radius = 0.25f;
                return true;
            }
        }
    }
    return false;
}

bool Autopilot::ChooseFetch(const Player& player, Goal& goal) {
    const auto carried = static_cast<float>(player.CarriedCount());
    if (carried >= player.ItemLimit()) {
        return false;
    }
    int ballsWanted = 0;
    for (Track* lane : lanes_) {
        ballsWanted += lane->BallCountMax() - lane->BallCount();
    }
    ballsWanted -= static_cast<int>(player.Carried().OfKind(PickableType::Ball).size());
    int boxesWanted = 0;
    for (Cafe* cafe : cafes_) {
        boxesWanted += cafe->BoxesCountMax() - cafe->CurrentBoxes();
    }
    boxesWanted -= static_cast<int>(player.Carried().OfKind(PickableType::Box).size());

    // An empty rack or an empty counter stops customers outright; that comes before topping
    // up. A cafe without a box keeps three seats waiting, a dry lane one queue.
    int ballsUrgent = 0;
    for (Track* lane : lanes_) {
        ballsUrgent += lane->BallCount() == 0 ? 1 : 0;
    }
    int boxesUrgent = 0;
    for (Cafe* cafe : cafes_) {
        boxesUrgent += cafe->CurrentBoxes() == 0 ? 3 : 0;
    }
    // Keep fetching from the same source until full, or until it has stood dry a while.
    Task kind = Task::Idle;
    if (sticky_ != Task::Idle && now_ - stickySince_ < 30.0) {
        kind = sticky_;
    } else if (boxesWanted > 0 && boxesUrgent > ballsUrgent) {
        kind = Task::FetchBoxes;
    } else if (ballsWanted > 0 && (ballsUrgent > 0 || ballsWanted >= boxesWanted)) {
        kind = Task::FetchBalls;
    } else if (boxesWanted > 0) {
        kind = Task::FetchBoxes;
    }
    if (kind == Task::Idle) {
        sticky_ = Task::Idle;
        return false;
    }
    const Container* source = nullptr;
    if (kind == Task::FetchBalls) {
        source = scene_.FindFirst<BallContainer>();
    } else {
        source = scene_.FindFirst<BoxContainer>();
    }
    if (source == nullptr) {
        sticky_ = Task::Idle;
        return false;
    }
    if (sticky_ != kind) {
        sticky_ = kind;
        stickySince_ = now_;
    }
    // A dry source: leave with what the hands hold once it has made us wait.
    if (source->ReadyCount() == 0 && carried > 0.0f && now_ - stickySince_ > kFetchPatience) {
        sticky_ = Task::Idle;
        return false;
    }
    goal.task = kind;
    goal.point = source->GetTopUpPoint();
    goal.radius = 0.25f;
    goal.reach = 1.4f;
    return true;
}

void Autopilot::Plan(Vec3 from, Vec3 to) {
    plannedAt_ = now_;
    corners_.clear();
    const NavigationWorld* nav = scene_.FindService<NavigationWorld>();
    if (nav == nullptr) {
        return;
    }
    if (nav->FindPath(from, to, corners_)) {
        return;
    }
    // Goals inside furniture (a shelf, a till's cash place): walk to the nearest open floor.
    if (const std::optional<Vec3> open = nav->ClosestPoint(to);
        !open || !nav->FindPath(from, *open, corners_)) {
        corners_.clear();
    }
}

Vec3 Autopilot::NextCorner(Vec3 at, Vec3 goal) const {
    for (std::size_t i = 1; i < corners_.size(); ++i) {
        if (FlatDistance(at, corners_[i]) > kCornerPassed) {
            return corners_[i];
        }
    }
    return goal;
}

bool Autopilot::Around(Vec3 at, Vec3 aim, Vec3 centre, float berth, Vec3& steer) {
    // The nearest point of the walk to the centre, on the ground.
    const float sx = aim.x - at.x;
    const float sz = aim.z - at.z;
    const float length2 = sx * sx + sz * sz;
    float t = length2 > 1e-6f ? ((centre.x - at.x) * sx + (centre.z - at.z) * sz) / length2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const Vec3 nearest{at.x + sx * t, 0.0f, at.z + sz * t};
    if (FlatDistance(nearest, centre) >= berth) {
        return false;
    }
    // Steer out past the berth, on the side the walk already passes.
    float ox = nearest.x - centre.x;
    float oz = nearest.z - centre.z;
    float o = std::sqrt(ox * ox + oz * oz);
    if (o < 1e-3f) {
        ox = -sz;
        oz = sx;
        o = std::max(std::sqrt(ox * ox + oz * oz), 1e-3f);
    }
    steer = {centre.x + ox / o * (berth + 0.3f), at.y, centre.z + oz / o * (berth + 0.3f)};
    return true;
}

Vec3 Autopilot::AroundBins(Vec3 at, Vec3 aim) {
    scene_.FindAll(bins_);
    Vec3 steer;
    for (const TrashBox* bin : bins_) {
        if (Around(at, aim, bin->GetTransform().Position(), kBinBerth, steer)) {
            return steer;
        }
    }
    return aim;
}

bool Autopilot::IsOnPad(Vec3 at, const PaidZone& zone) {
    if (const std::optional<Bounds> area = AreaOf(zone)) {
        return Reaches(at, *area);
    }
    const Transform* pad = zone.Pad();
    return pad != nullptr && FlatDistance(at, pad->Position()) < kPointPadBerth;
}

bool Autopilot::Enters(Vec3 from, Vec3 to, const Bounds& area) {
    for (int i = 0; i <= kWalkSamples; ++i) {
        const float t = static_cast<float>(i) / kWalkSamples;
        if (Reaches(from + (to - from) * t, area)) {
            return true;
        }
    }
    return false;
}

bool Autopilot::AroundArea(Vec3 at, Vec3 aim, const Bounds& area, bool otherWay, Vec3& steer) {
    if (!Enters(at, aim, area)) {
        return false;
    }
    // Standing in it: straight out across the nearer side.
    const float dx = at.x - area.center.x;
    const float dz = at.z - area.center.z;
    const float out = kAreaPadMargin + 0.3f;
    if (Reaches(at, area)) {
        steer = at;
        if (area.extents.x - std::fabs(dx) < area.extents.z - std::fabs(dz)) {
            steer.x = area.center.x + (dx < 0.0f ? -1.0f : 1.0f) * (area.extents.x + out);
        } else {
            steer.z = area.center.z + (dz < 0.0f ? -1.0f : 1.0f) * (area.extents.z + out);
        }
        return true;
    }
    // Otherwise by the corner, of those in plain sight, that makes the shorter way round; a
    // walk that has stopped gaining ground there (someone stands in the way) tries the other
    // way round.
    float shortest = 0.0f;
    bool found = false;
    for (const float sx : {-1.0f, 1.0f}) {
        for (const float sz : {-1.0f, 1.0f}) {
            const Vec3 corner{area.center.x + sx * (area.extents.x + out), at.y,
                              area.center.z + sz * (area.extents.z + out)};
            const float way =
                (FlatDistance(at, corner) + FlatDistance(corner, aim)) * (otherWay ? -1.0f : 1.0f);
            // A corner reached is passed: the next one round is in sight from it.
            if (FlatDistance(at, corner) > 0.3f && !Enters(at, corner, area) &&
                (!found || way < shortest)) {
                found = true;
                shortest = way;
                steer = corner;
            }
        }
    }
    return found;
}

Vec3 Autopilot::AroundPads(Vec3 at, Vec3 aim, Vec3 goal, const PaidZone* buying) const {
    Vec3 steer;
    const auto avoid = [&](const PaidZone& zone) {
        const Transform* pad = zone.Pad();
        // The pad the walk ends on is its goal's business: a zone on sale that the goal lies
        // in is walked to, not round.
        if (&zone == buying || pad == nullptr || !zone.IsOpen() || IsOnPad(goal, zone)) {
            return false;
        }
        if (const std::optional<Bounds> area = AreaOf(zone)) {
            return AroundArea(at, aim, *area, detour_ % 4 >= 2, steer);
        }
        return Around(at, aim, pad->Position(), kPointPadBerth, steer);
    };
    for (const UnlockZone* zone : zones_) {
        if (avoid(*zone)) {
            return steer;
        }
    }
    for (const Upgrade* upgrade : upgrades_) {
        if (avoid(*upgrade)) {
            return steer;
        }
    }
    for (const SpawnHelper* hire : hiring_) {
        if (hire->Limit() > 0 && avoid(*hire)) {
            return steer;
        }
    }
    return aim;
}

bool Autopilot::HasPlace(const Goal& goal) {
    return goal.radius > 0.0f && (goal.point.x != 0.0f || goal.point.z != 0.0f);
}

void Autopilot::Drive(const Player& player, const Goal& goal, Pointer& pointer) {
    const Vec3 at = player.GetTransform().Position();
    if (FlatDistance(goal.point, walkGoal_) > 0.01f) {
        walkGoal_ = goal.point;
        detour_ = 0;
        bestDistance_ = FlatDistance(at, goal.point);
        bestSince_ = now_;
        plannedAt_ = -1.0;
    }
    const float toGoal = FlatDistance(at, goal.point);
    if (toGoal <= goal.radius || (goal.task == Task::Idle && !HasPlace(goal))) {
        if (held_) {
            pointer.Release(pointer.Position());
            held_ = false;
        }
        return;
    }
    if (toGoal < bestDistance_ - 0.05f) {
        bestDistance_ = toGoal;
        bestSince_ = now_;
    } else if (now_ - bestSince_ > kStuckSeconds && toGoal <= goal.reach) {
        // As near as the floor allows, and near enough: stand here.
        if (held_) {
            pointer.Release(pointer.Position());
            held_ = false;
        }
        return;
    } else if (now_ - bestSince_ > kStuckSeconds) {
        ++detour_;
        bestSince_ = now_;
    }
    if (plannedAt_ < 0.0 || now_ - plannedAt_ > kPlanSeconds) {
        Plan(at, goal.point);
    }
    Vec3 aim = NextCorner(at, goal.point);
    if (detour_ > 0 && detour_ % 2 == 0) {
        // Eight points around the goal, nearer than the reach, tried in turn.
        constexpr float kTurn = 0.7853982f;
        const float angle = kTurn * static_cast<float>((detour_ / 2 - 1) % 8);
        const float r = std::max(goal.radius * 0.7f, 0.3f);
        aim = goal.point + Vec3{Cos(angle) * r, 0.0f, Sin(angle) * r};
    }
    // Whatever the way, it keeps off the pads not being bought and clear of the bins.
    aim = AroundPads(at, aim, goal.point, goal.zone);
    if (player.CarriedCount() > 0) {
        aim = AroundBins(at, aim);
    }
    const float dx = aim.x - at.x;
    const float dz = aim.z - at.z;
    const float distance = std::max(std::sqrt(dx * dx + dz * dz), 1e-4f);
    if (!held_) {
        // The press frame does not walk: the drag starts next frame.
        pointer.Press(kAnchor);
        held_ = true;
        return;
    }
    // Screen right walks world +x and screen up walks +z; slow down over the last half unit
    // so the figure stops inside small pads instead of overshooting them.
    const float length = std::min(kFullDrag, kFullDrag * distance / 0.6f + 5.0f);
    pointer.MoveTo(kAnchor + Vec2{dx / distance, dz / distance} * length);
}

}  // namespace pinfall
