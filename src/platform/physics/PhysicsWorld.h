#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneService.h"

namespace pinfall {

class Collider;
class Rigidbody;

// A moving body that was struck hard during the last physics stage: by another body or by
// a fixed collider. Only kept while contact reporting is on.
struct ContactHit {
    Ref<Rigidbody> body;  // reads absent once the body is gone
    // The sum of the contact impulses on it over the stage's steps (mass times speed).
    float impulse = 0.0f;
    // The largest speed change one step's contacts gave it, units per second.
    float peakSpeedChange = 0.0f;
};

// The layer mask that selects one physics layer: bit `layer` set (layer 3 = 8, layer 6 = 64).
constexpr std::uint32_t LayerMaskOf(int layer) {
    return std::uint32_t{1} << layer;
}
// The layer mask that selects every layer.
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

// The scene's rigid-body physics. In the physics stage of each frame it moves the bodies
// and colliders that game code has moved since the last stage, advances the simulation in
// fixed sub-steps, and writes the moving bodies' new poses back into their transforms.
// Game code asks it which colliders overlap a box or a sphere.
class PhysicsWorld : public SceneService {
  public:
    // How the simulation steps.
    struct Settings {
        Vec3 gravity{0.0f, -9.81f, 0.0f};
        // Length of one simulation step in seconds.
        float fixedStep = 1.0f / 120.0f;
        // Steps at most per frame; frame time beyond that is dropped, so a long stall does
        // not snowball. Time short of a whole step is carried to the next frame.
        int maxStepsPerFrame = 8;
        // A body all but still (slower than a sixteenth of Bullet's sleeping speeds of 0.8
        // units/s and 1 rad/s) for this long falls asleep, with what it touches; one that
        // moves slowly but more (a pin just past its tipping point, turning before it falls)
        // gets Bullet's own wait of 2 s. 0, or 2 s or more, leaves Bullet's wait for all.
        // Pins stood again stop costing about five times sooner.
        float sleepAfterSeconds = 0.4f;
        // The contact solver's passes a step (Bullet's default is 10): with 8 the throws
        // knock down as many pins and strike as often, for a little less work.
        int solverIterations = 8;
    };

    PhysicsWorld();
    explicit PhysicsWorld(Settings settings);
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    ~PhysicsWorld() override;

    const Settings& GetSettings() const { return settings_; }
    void SetGravity(Vec3 gravity);

    void StepPhysics(const Time& time) override;
    // Spare body records (a thrown ball takes one as it gets its body) and the lists' room
    // for the bodies they would add.
    void KeepRoomAhead() override;

    // The colliders that touch or lie inside the box (world centre, half size on each of its
    // own axes, rotation), on the layers of `layerMask`. Disabled colliders and colliders of
    // inactive objects are not in the world and are never found. Each collider appears
    // once, in creation order of the collider components (Component::Sequence()). Bodies
    // are found where the last physics stage left them; fixed colliders that game code has
    // moved before (walking carriers, carried items) are brought up to date first, others
    // stand where the last physics stage found them. The view stays valid until the next
    // query on this world.
    std::span<Collider* const> OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation,
                                          std::uint32_t layerMask = kAllLayers);
    // As OverlapBox, for a sphere.
    std::span<Collider* const> OverlapSphere(Vec3 center, float radius,
                                             std::uint32_t layerMask = kAllLayers);
    // As above, into the caller's vector (cleared first), for results kept across queries.
    void OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, std::uint32_t layerMask,
                    std::vector<Collider*>& out);
    void OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask,
                       std::vector<Collider*>& out);

    // Contact reporting, for sound: from now on each physics stage lists the bodies whose
    // impacts changed their speed by at least `minSpeedChange` units per second in one
    // step (a body resting on the floor gets about g times the step, 0.08). Impacts are
    // contacts in their first few steps, so a body lying under a heavy one is not struck
    // again and again by its weight. 0 turns it off.
    void SetContactReporting(float minSpeedChange);
    // The bodies struck during the last physics stage, each once, in no promised order.
    std::span<const ContactHit> ContactHits() const { return contactHits_; }

    // Bodies in the world, and those of them awake after the last physics stage.
    std::size_t BodyCount() const;
    std::size_t AwakeBodyCount() const;
    // Simulation steps taken since the world was made.
    std::uint64_t StepCount() const { return stepCount_; }

    // Moving bodies that fall below `height` (through a floor) are stopped there and made
    // kinematic after each physics stage; see KillHeight, the scene's way to set it. Without
    // one, the world's first stage sets a height of its own, kDefaultKillDrop below the
    // lowest fixed collider then in the world, so that a body beside the floor never falls
    // for ever. Either way a body that goes further than kLevelReach from the origin along
    // any axis is stopped too.
    void SetKillHeight(float height);
    void ClearKillHeight();
    // The height bodies are stopped below at present, if any.
    std::optional<float> KillHeightInForce() const;
    static constexpr float kDefaultKillDrop = 10.0f;
    static constexpr float kLevelReach = 9000.0f;
    // Bodies stopped that way since the world was made.
    std::size_t KilledBodyCount() const { return killedBodies_; }

  private:
    friend class Collider;
    friend class Rigidbody;
    struct State;

    // Called by the components as they enter and leave the world.
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void RebuildCollider(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    // Re-applies mass, flags, damping and gravity after a Rigidbody setting changed.
    void RefreshBodySettings(Rigidbody& body);
    // Lets the body sleep as soon as it is still (Rigidbody::SetDownAtRest).
    void SetDownAtRest(Rigidbody& body);

    // Stops the moving bodies below the kill height or out of reach (last step of the
    // physics stage).
    void StopFallenBodies();
    // Sets the world's own kill height from the fixed colliders, once (first stage).
    void MeasureFloor();

    Settings settings_;
    std::unique_ptr<State> state_;
    bool hasKillHeight_ = false;
    float killHeight_ = 0.0f;
    // The height of the world's own, measured at its first stage.
    bool measuredFloor_ = false;
    std::optional<float> defaultKillHeight_;
    std::size_t killedBodies_ = 0;
    double carriedTime_ = 0.0;
    std::uint64_t stepCount_ = 0;
    float contactReportSpeed_ = 0.0f;
    std::vector<ContactHit> contactHits_;
};

}  // namespace pinfall
