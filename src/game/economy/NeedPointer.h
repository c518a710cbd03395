#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace pinfall {

class Cafe;
class Camera;
class Cashier;
class Player;
class Text;
class Track;

// Points from the edge of the screen at a need of the alley that the player cannot see: a
// dry rack with customers queueing, pins to set up, a cafe out of food, cash waiting at a
// till, the most urgent first. Hidden while nothing is needed out of view; what is in view
// shows its own signs.
class NeedPointer : public Component {
    PINFALL_COMPONENT(NeedPointer)
  public:
    // What the pointer points at, the most urgent first.
    enum class Need { None, Balls, Pins, Food, Cash };

    Need Showing() const { return static_cast<Need>(_need); }

  protected:
    void OnFirstFrame() override;
    void OnLateFrame() override;

  private:
    // The most urgent need whose place the camera does not show, and that place.
    Need FindNeedOutOfView(const Camera& camera, Vec2 screen, Vec3& where);
    // Puts the pointer on the screen's edge toward `where` and turns its arrow that way.
    void PointAt(const Camera& camera, Vec2 screen, Vec3 where);
    void Show(Need need);

    Ref<Transform> _pointer;  // the screen element put on the edge
    Ref<Transform> _arrow;    // turned toward the need; drawn pointing up the screen
    Ref<Text> _label;         // names the need
    float _margin = 64.0f;    // reference pixels kept between the pointer and the edge
    Ref<Player> _player;      // found at the first frame
    int _need = 0;            // a Need

    // Kept between frames so the searches allocate nothing.
    std::vector<Track*> lanes_;
    std::vector<Cafe*> cafes_;
    std::vector<Cashier*> tills_;
};

}  // namespace pinfall
