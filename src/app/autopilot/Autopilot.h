#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Pointer.h"
#include "platform/core/Ref.h"

namespace pinfall {

class Scene;
class Player;
class Track;
class Cafe;
class Cashier;
class Container;
class UnlockZone;
class Upgrade;
class SpawnHelper;
class BallContainer;
class BoxContainer;
class TrashBox;
class PaidZone;
struct Bounds;

// Plays the alley as a good player would, through the pointer alone: each frame it looks at
// what a player could see (where things stand, racks, pins, piles, prices, the cash total)
// and presses, drags or lets go of the same pointer the mouse and the touch screen feed. It
// never moves anything itself and never calls into the game. Its choices depend only on the
// scene, so a run with the same seed repeats.
class Autopilot : public PointerSource {
  public:
    // What the autopilot is busy with; reported, and used by the balance report's idle share.
    enum class Task {
        Idle,
        FetchBalls,
        FetchBoxes,
        FillRack,
        ResetPins,
        FillCafe,
        CollectCash,
        BuyZone,
        BuyUpgrade,
        HireHelper
    };

    explicit Autopilot(Scene& scene);

    // Decides this frame's pointer from the scene as the last frame left it.
    void Poll(double now, Pointer& pointer) override;

    Task CurrentTask() const { return task_; }
    // Where the autopilot is walking the figure to (meaningful unless idle).
    Vec3 Target() const { return target_; }
    // The paid zone it is walking to or paying into (a pad it paid into until the wallet ran
    // dry, while it steps off it), or null when it is not buying: money any other zone takes
    // was paid by accident.
    const PaidZone* DestinationZone() const;
    static const char* TaskName(Task task);

    // The screen point where every drag starts, the middle of the default portrait screen.
    static constexpr Vec2 kAnchor{270.0f, 480.0f};
    // A full-speed drag, in pixels.
    static constexpr float kFullDrag = 100.0f;

  private:
    // A place to go and how close counts as there.
    struct Goal {
        Task task = Task::Idle;
        Vec3 point;
        float radius = 0.2f;
        // Close enough when furniture keeps the figure from getting within `radius` (a shelf
        // reaches the hands from its side; a till's piles from two units).
        float reach = 0.2f;
        // The paid zone the goal stands in, when buying.
        const PaidZone* zone = nullptr;
    };

    Goal Choose(const Player& player);
    bool ChooseSpending(const Player& player, Goal& goal);
    bool ChooseDelivery(const Player& player, Goal& goal);
    bool ChooseFetch(const Player& player, Goal& goal);
    bool ChooseCash(const Player& player, float atLeast, Goal& goal);
    // How much cash must wait at a till before a trip there beats keeping the lanes going:
    // what the next purchase still lacks, or a hoard worth fetching anyway.
    float CashTripWorth(const Player& player) const;
    // Whether an idle goal names a place to wait at.
    static bool HasPlace(const Goal& goal);
    void Drive(const Player& player, const Goal& goal, Pointer& pointer);
    void Plan(Vec3 from, Vec3 to);
    // The next corner of the planned way that is not already underfoot, or `goal`.
    Vec3 NextCorner(Vec3 at, Vec3 goal) const;
    // Whether the walk from `at` to `aim` passes within `berth` of `centre`; if so `steer`
    // is a point just past the berth on the side the walk passes.
    static bool Around(Vec3 at, Vec3 aim, Vec3 centre, float berth, Vec3& steer);
    // Whether the walk from `at` to `aim` comes within the figure's reach of the paying area
    // `area`; if so `steer` takes it out of reach or round a corner on the shorter way (the
    // longer with `otherWay`).
    static bool AroundArea(Vec3 at, Vec3 aim, const Bounds& area, bool otherWay, Vec3& steer);
    // Whether a straight walk from `from` to `to` comes within the figure's reach of `area`.
    static bool Enters(Vec3 from, Vec3 to, const Bounds& area);
    // Whether a figure at `at` stands where `zone` takes its money.
    static bool IsOnPad(Vec3 at, const PaidZone& zone);
    // `aim`, or a point that takes a walk from `at` wide of the bins, which would empty the
    // hands of a figure passing too close.
    Vec3 AroundBins(Vec3 at, Vec3 aim);
    // `aim`, or a point that takes a walk from `at` wide of the pads that take money from
    // whoever stands on them, all but `buying` and a pad `goal` lies on; a figure standing
    // on one is steered off it.
    Vec3 AroundPads(Vec3 at, Vec3 aim, Vec3 goal, const PaidZone* buying) const;

    Scene& scene_;
    Task task_ = Task::Idle;
    Vec3 target_;
    // Refs: a zone bought is destroyed at the end of its frame.
    Ref<const PaidZone> zone_;
    // The pad last paid into, while the figure is still on it.
    Ref<const PaidZone> steppingOff_;
    bool held_ = false;
    // Getting round what stands between the figure and its goal: when a walk stops gaining
    // ground, aim at the next of eight points around the goal, still within reach of it.
    Vec3 walkGoal_;
    // The way there on the navigation mesh (what a player sees as the open floor), planned
    // again every half second: corners, the figure's own position first.
    std::vector<Vec3> corners_;
    double plannedAt_ = -1.0;
    int detour_ = 0;
    float bestDistance_ = 0.0f;
    double bestSince_ = 0.0;
    // A fetch goes on until the hands are full or the source runs dry, not one item at a time.
    Task sticky_ = Task::Idle;
    double stickySince_ = 0.0;
    double now_ = 0.0;

    // Kept between frames so the searches allocate nothing.
    std::vector<Track*> lanes_;
    std::vector<Cafe*> cafes_;
    std::vector<Cashier*> tills_;
    std::vector<UnlockZone*> zones_;
    std::vector<Upgrade*> upgrades_;
    std::vector<SpawnHelper*> hiring_;
    std::vector<TrashBox*> bins_;
};

}  // namespace pinfall
