#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace pinfall {

// A short burst of particles from the object's position, e.g. when a ball lands on a shelf.
// The game only plays it; the renderer draws it from the readable state below.
class ParticleEffect : public Component {
    PINFALL_COMPONENT(ParticleEffect)
  public:
    // Starts (or restarts) the burst now. Also a named operation ("Play").
    void Play();
    // Ends the burst early.
    void Stop();
    // True from Play until `duration` seconds of game time have passed (or Stop).
    bool IsPlaying() const;
    // Game seconds since the last Play, or a negative value if it has never played.
    float TimeSincePlay() const;

    Color GetColor() const { return _color; }
    void SetColor(Color color) { _color = color; }
    // Particles in one burst.
    int Count() const { return _count; }
    // Seconds a burst lasts.
    float Duration() const { return _duration; }
    // Initial speed of the particles, units per second.
    float Speed() const { return _speed; }
    // Diameter of one particle in world units.
    float ParticleSize() const { return _size; }

  private:
    Color _color;            // scene field
    int _count = 12;         // scene field
    float _duration = 0.5f;  // scene field
    float _speed = 2.0f;     // scene field
    float _size = 0.1f;      // scene field
    double playedAt_ = 0.0;
    bool played_ = false;
    bool stopped_ = false;
};

}  // namespace pinfall
