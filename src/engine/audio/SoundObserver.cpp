/*
 * Turns game events and pin contacts into calls on the audio service. Events play as they arrive
 * in OnGameEvent, subject to the map's gap; contacts are gathered by Observe, which carries
 * impulses over from frame to frame until they are strong enough and a clatter may start. Both
 * paths take real time from the scene and use PanOf for the stereo position. Subscribing and
 * contact reporting last from construction to destruction.
 */
#include "engine/audio/SoundObserver.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/SoundBank.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Camera.h"
#include "platform/ui/MeshRenderer.h"
#include "platform/ui/Screen.h"

namespace pinfall {

namespace {

bool IsPin(const Object& object) {
    const auto* visual = object.GetComponent<MeshRenderer>();
    return visual != nullptr && visual->GetShape() == MeshRenderer::Shape::Pin;
}

}  // namespace

SoundObserver::SoundObserver(Scene& scene, AudioService& audio, const SoundMap& sounds)
    : scene_(scene), audio_(audio), sounds_(sounds) {
    // Far enough in the past that the first clatter passes both time checks in Observe; zeros
    // would hold it back while real time is near zero.
    clatterStarts_.fill(-1e9);
    physics_ = scene_.FindService<PhysicsWorld>();
    if (physics_ != nullptr) {
        physics_->SetContactReporting(kContactSpeedChange);
    }
    scene_.Events().Subscribe(*this);
}

SoundObserver::~SoundObserver() {
    scene_.Events().Unsubscribe(*this);
    if (physics_ != nullptr) {
        physics_->SetContactReporting(0.0f);
    }
}

void SoundObserver::OnGameEvent(const GameEvent& event) {
    const std::optional<SoundMap::Sound>& sound = sounds_.For(event.kind);
    // A centred sound is heard from no place, so its gap holds wherever the event happened.
    const Vec3 place = sound && sound->placed ? event.where : Vec3{};
    // PastGap records a play as well as testing for one, so kinds without a gap skip it and take
    // up none of the places.
    if (sound && (sound->gapSeconds <= 0.0f || PastGap(event.kind, place, sound->gapSeconds))) {
        audio_.Play(sound->effect, sound->volume, sound->placed ? PanOf(event.where) : 0.0f);
    }
}

void SoundObserver::Observe() {
    if (physics_ == nullptr) {
        return;
    }
    for (const ContactHit& hit : physics_->ContactHits()) {
        const Rigidbody* body = hit.body.Get();
        if (body == nullptr || !IsPin(body->GetObject())) {
            continue;
        }
        clatterImpulse_ += hit.impulse;
        clatterWeightedPosition_ =
            clatterWeightedPosition_ + body->GetTransform().Position() * hit.impulse;
    }
    if (clatterImpulse_ < kQuietestClatter) {
        // Stray knocks too soft to hear do not add up over a long quiet time.
        if (physics_->ContactHits().empty()) {
            clatterImpulse_ = 0.0f;
            clatterWeightedPosition_ = {};
        }
        return;
    }
    const double now = scene_.GetTime().realTime;
    // The oldest of the clatters that may sound together decides whether one more fits.
    double* oldest = std::min_element(clatterStarts_.begin(), clatterStarts_.end());
    const double newest = *std::max_element(clatterStarts_.begin(), clatterStarts_.end());
    // With starts at 10.0 and 10.3, a clatter at 10.35 fails the first test; at 10.5 it passes
    // that, but still waits until the one from 10.0 is kClatterSeconds old.
    if (now - newest < kClatterGap || now - *oldest < SoundBank::kClatterSeconds) {
        return;  // the hits wait and join the next clatter
    }
    const float loudness =
        kSoftestClatterVolume + (1.0f - kSoftestClatterVolume) *
                                    std::sqrt(std::min(1.0f, clatterImpulse_ / kLoudestClatter));
    // The mean place leans to the harder hits: impulse 3 at x = 0 and 1 at x = 8 give x = 2. The
    // total is at least kQuietestClatter here, so it cannot be zero.
    const Vec3 where = clatterWeightedPosition_ * (1.0f / clatterImpulse_);
    audio_.Play(SoundEffect::PinClatter, loudness, PanOf(where));
    *oldest = now;
    clatterImpulse_ = 0.0f;
    clatterWeightedPosition_ = {};
}

bool SoundObserver::PastGap(GameEventKind kind, Vec3 where, float gapSeconds) {
    const double now = scene_.GetTime().realTime;
    LastPlay* slot = &lastPlays_[0];
    for (LastPlay& last : lastPlays_) {
        if (last.kind == kind && last.at > -1e9 && Distance(last.where, where) <= kSamePlaceUnits) {
            // A refused play leaves the time alone, so it does not stretch the gap: with a gap of
            // 2 s and a play at 0, one at 1 is refused and one at 2 sounds.
            if (now - last.at < gapSeconds) {
                return false;
            }
            slot = &last;
            break;
        }
        if (last.at < slot->at) {
            slot = &last;  // the oldest, unless the place is found
        }
    }
    slot->kind = kind;
    slot->where = where;
    slot->at = now;
    return true;
}

float SoundObserver::PanOf(Vec3 world) {
    if (!camera_) {
        camera_ = Camera::Main(scene_);
    }
    const Screen* screen = scene_.FindService<Screen>();
    if (!camera_ || screen == nullptr) {
        return 0.0f;
    }
    const Vec3 point = camera_->WorldToScreenPoint(world);
    if (point.z <= 0.0f) {
        return 0.0f;
    }
    // Not fully to one side: both ears hear everything on screen.
    const float across = point.x / static_cast<float>(screen->Width()) * 2.0f - 1.0f;
    // A point three quarters across the screen gives 0.5, and so a pan of 0.35.
    return 0.7f * std::clamp(across, -1.0f, 1.0f);
}

}  // namespace pinfall
