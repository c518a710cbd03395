#pragma once

#include <array>

#include "engine/audio/SoundMap.h"
#include "platform/audio/AudioService.h"
#include "platform/core/GameEvents.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace pinfall {

class Camera;
class PhysicsWorld;
class Scene;

// Chooses the sound effects of a scene. It hears what the game announces (GameEvents) and
// plays what its SoundMap gives for each kind, panned to where the event happened on the
// screen, leaving out a play that comes sooner than the map's gap after the last of its kind
// from the same place; and after each frame it sums the contact impulses of bodies whose visual is
// a bowling pin into a clatter, louder the harder the frame's hits, spaced so that many lanes at
// once stay clean. It never calls game code and changes nothing in the scene.
class SoundObserver : public GameEventListener {
  public:
    // Contacts that change a pin's speed by less than this in one step are resting, not
    // struck (units per second).
    static constexpr float kContactSpeedChange = 0.5f;
    // The frame's pin impulses (mass times speed) that make a clatter at all, and at full
    // loudness; between them the volume grows with the square root from
    // kSoftestClatterVolume, so that even a light knock of pins is louder than an item
    // picked up.
    static constexpr float kQuietestClatter = 1.0f;
    static constexpr float kLoudestClatter = 150.0f;
    static constexpr float kSoftestClatterVolume = 0.55f;
    // At most this many clatters sound at once, the next starting no sooner than
    // kClatterGap seconds after the last.
    static constexpr int kMaxClatters = 2;
    static constexpr float kClatterGap = 0.1f;
    // Events of one kind this close together (world units) come from one place for the
    // map's gap: the two leaves of a door, 3.8 units apart, are one door.
    static constexpr float kSamePlaceUnits = 5.0f;
    // How many places the gaps are kept for; past that the oldest is forgotten.
    static constexpr int kGapPlaces = 16;

    // Listens to `scene` and plays on `audio`; both must outlive the observer. Turns on the
    // physics' contact reporting when the scene has physics.
    SoundObserver(Scene& scene, AudioService& audio, const SoundMap& sounds);
    SoundObserver(const SoundObserver&) = delete;
    SoundObserver& operator=(const SoundObserver&) = delete;
    ~SoundObserver() override;

    // Call once after every frame: the frame's pin hits.
    void Observe();

    // Plays what the map gives for the event's kind, if anything.
    void OnGameEvent(const GameEvent& event) override;

  private:
    // Stereo position of a world point: where it is across the screen, or the middle.
    float PanOf(Vec3 world);
    // Whether `kind` at `where` may sound now under a gap of `gapSeconds`; when it may, the
    // place's last play becomes now.
    bool PastGap(GameEventKind kind, Vec3 where, float gapSeconds);

    // The last play of a kind with a gap, at one place.
    struct LastPlay {
        GameEventKind kind = GameEventKind::PlayerTookItem;
        Vec3 where;
        double at = -1e9;
    };

    Scene& scene_;
    AudioService& audio_;
    SoundMap sounds_;
    PhysicsWorld* physics_ = nullptr;

    // Pin impulses not yet sounded, with their impulse-weighted place.
    float clatterImpulse_ = 0.0f;
    Vec3 clatterWeightedPosition_;
    std::array<double, kMaxClatters> clatterStarts_{};
    std::array<LastPlay, kGapPlaces> lastPlays_{};

    Ref<Camera> camera_;
};

}  // namespace pinfall
