/*
 * Keeps the timing of an effect and draws nothing itself: Play stamps the scene time, and the
 * queries measure from that stamp.
 */
#include "platform/ui/ParticleEffect.h"

#include "platform/core/ComponentType.h"
#include "platform/core/Scene.h"

namespace pinfall {

const ComponentType& ParticleEffect::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<ParticleEffect>("ParticleEffect")
            .Field("color", &ParticleEffect::_color, FractionRange())
            .Field("count", &ParticleEffect::_count, CountRange(10000))
            .Field("duration", &ParticleEffect::_duration, SecondsRange())
            .Field("speed", &ParticleEffect::_speed, SpeedRange())
            .Field("size", &ParticleEffect::_size, SizeRange())
            .Operation("Play", &ParticleEffect::Play)
            .Operation("Stop", &ParticleEffect::Stop)
            .Build();
    return type;
}

// Playing again restarts the clock and cancels an earlier Stop.
void ParticleEffect::Play() {
    playedAt_ = GetScene().GetTime().time;
    played_ = true;
    stopped_ = false;
}

void ParticleEffect::Stop() {
    stopped_ = true;
}

// With Play at time 10 and a duration of 2, this holds until just before 12, without any call to
// Stop.
bool ParticleEffect::IsPlaying() const {
    return played_ && !stopped_ && TimeSincePlay() < _duration;
}

// Stop does not reset this value; -1 means that Play has never run.
float ParticleEffect::TimeSincePlay() const {
    if (!played_) {
        return -1.0f;
    }
    return static_cast<float>(GetScene().GetTime().time - playedAt_);
}

}  // namespace pinfall
