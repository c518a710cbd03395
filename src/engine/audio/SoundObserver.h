#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/SoundRules.h"
#include "platform/audio/AudioService.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace pinfall {

class Camera;
class Component;
class Object;
class PhysicsWorld;
class Scene;
class Text;
class Transform;
class WorldText;

// Chooses the sound effects from what happens in a scene, by looking at it after each
// frame: it never calls game code and changes nothing in the scene. It watches
//   - the hand points of carriers: a new child is a pick-up;
//   - the rack boxes of lanes: a ball that arrives and lies still has come to rest;
//   - world texts: a change to "STRIKE!" is a strike;
//   - the contact impulses of bodies whose visual is a bowling pin: the frame's sum sets
//     the clatter's loudness, and clatters are spaced so that many lanes at once stay
//     clean;
//   - the wallet's display: a rise of its number is money in;
//   - paid zones: one that was for sale and is destroyed has been bought;
//   - door leaves: a still leaf that starts to turn swings.
// Only objects active at two looks in a row count, so what appears, opens or is set up
// in a frame makes no sound. Objects made at run time are picked up as they appear.
class SoundObserver {
  public:
    // Contacts that change a pin's speed by less than this in one step are resting, not
    // struck (units per second).
    static constexpr float kContactSpeedChange = 0.5f;
    // The frame's pin impulses (mass times speed) that make a clatter at all, and at full
    // loudness; between them the loudness grows with the square root.
    static constexpr float kQuietestClatter = 1.0f;
    static constexpr float kLoudestClatter = 150.0f;
    // At most this many clatters sound at once, the next starting no sooner than
    // kClatterGap seconds after the last.
    static constexpr int kMaxClatters = 2;
    static constexpr float kClatterGap = 0.1f;

    // Looks at `scene` and plays on `audio`; both must outlive the observer. Make it once
    // the scene has started, before its first frame: what is there then makes no sound.
    // Turns on the physics' contact reporting when the scene has physics.
    SoundObserver(Scene& scene, AudioService& audio, SoundRules rules = {});
    SoundObserver(const SoundObserver&) = delete;
    SoundObserver& operator=(const SoundObserver&) = delete;
    ~SoundObserver();

    // Call once after every frame. The wallet is first read after the first frame, which
    // fills its display: that fill is not money in.
    void Observe();

    // What it watches now, for tests and the overlay.
    struct Counts {
        std::size_t hands = 0, racks = 0, texts = 0, zones = 0, leaves = 0;
        bool wallet = false;
    };
    Counts Watching() const;

  private:
    struct HandWatch {
        Ref<Transform> hand;
        float volume = 1.0f;
        bool wasActive = false;
        std::vector<std::uint64_t> children;  // sequences of the items seen in the hand
    };
    struct Resting {
        std::uint64_t sequence = 0;
        Vec3 lastPosition;
        int stillLooks = 0;
        bool rested = false;
        bool seen = false;
    };
    struct RackWatch {
        Ref<Transform> rack;
        bool wasActive = false;
        std::vector<Resting> balls;
    };
    struct TextWatch {
        Ref<WorldText> text;
        bool wasActive = false;
        bool wasStrike = false;
    };
    struct ZoneWatch {
        Ref<Object> zone;
        Vec3 lastPosition;
        bool forSale = false;  // seen active and not being destroyed
    };
    struct LeafWatch {
        Ref<Transform> leaf;
        Quat lastRotation;
        bool wasActive = false;
        bool turning = false;
    };

    void Discover();
    void Watch(Object& object);
    void WatchComponent(Component& component);
    void WatchWallet(Component& component);
    void LookAtHands(bool sound);
    void LookAtRacks(bool sound);
    void LookAtTexts(bool sound);
    void LookAtZones(bool sound);
    void LookAtLeaves(bool sound);
    void LookAtWallet(bool sound);
    void LookAtPins(bool sound);
    // Stereo position of a world point: where it is across the screen, or the middle.
    float PanOf(Vec3 world);

    Scene& scene_;
    AudioService& audio_;
    SoundRules rules_;
    PhysicsWorld* physics_ = nullptr;
    bool walletPrimed_ = false;
    std::uint64_t lastSequence_ = 0;

    std::vector<HandWatch> hands_;
    std::vector<RackWatch> racks_;
    std::vector<TextWatch> texts_;
    std::vector<ZoneWatch> zones_;
    std::vector<LeafWatch> leaves_;

    Ref<Component> walletOwner_;  // the display component whose field names the icon
    Ref<Text> walletLabel_;
    std::string walletText_;
    float walletAmount_ = 0.0f;
    bool walletKnown_ = false;
    double walletRetryAt_ = 0.0;

    // Pin impulses not yet sounded, with their impulse-weighted place.
    float clatterImpulse_ = 0.0f;
    Vec3 clatterWeightedPosition_;
    std::array<double, kMaxClatters> clatterStarts_{};

    Ref<Camera> camera_;
};

}  // namespace pinfall
