#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace pinfall {

// Plays a figure's animation controller: holds the parameter values the game sets, the
// current state and its clip time, and calls the clips' events on the figure's object.
// Stepped once per frame in the animation stage. The controller is read through the
// scene's AssetStore on first use; a missing or broken controller, an unknown parameter
// name or an event naming an operation no component of the object has throws.
// A figure may name a hand point (field "hand", a transform under the figure): while its state
// swings the arm, each step puts that point at the drawn right hand, so whatever it holds
// moves with the arm; in other states the point rests where the scene placed it.
class Animator : public Component {
    PINFALL_COMPONENT(Animator)
  public:
    Animator();
    ~Animator() override;

    // The controller's asset path, e.g. "animation/player.json".
    const std::string& ControllerPath() const { return _controller; }
    // Switches to another controller file; it is read on next use, from its default state.
    void SetControllerPath(std::string path);

    // Parameter values. The name must be a parameter of that type in the controller.
    void SetFloat(std::string_view name, float value);
    void SetBool(std::string_view name, bool value);
    // Sets a trigger; it stays set until a transition that tests it fires.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    bool IsTriggerSet(std::string_view name) const;

    // The current state's name, and what the renderer should pose it as.
    const std::string& StateName() const;
    FigurePose Pose() const;
    // How far the figure strides, 0 to 1: the current state's stride parameter, or 0.
    float Stride() const;
    // Seconds since the current clip started (a looping clip counts from its last start).
    float ClipTime() const;
    // What the renderer draws: the pose, the time through the clip, the stride and the swing.
    // The walk phase is left at 0 for the caller.
    FigureState Figure() const;
    // The hand point (field "hand"), or null.
    Transform* Hand() const { return _hand.Get(); }
    // Names the hand point; where it stands now is its rest.
    void SetHand(Transform* hand);
    // ClipTime over the clip's length: 0 to 1 within one play of the clip.
    float NormalizedTime() const;
    // Whole plays of the current clip completed since its state was entered.
    int CompletedLoops() const;

    // The loaded controller (reading it if needed), for the renderer and tools.
    const AnimatorController& Controller() const;
    // The current values, parallel to Controller().parameters: floats as is, bools and
    // triggers as 0 or 1.
    const std::vector<float>& ParameterValues() const;

    // Advances the controller by `deltaTime` seconds: takes the first transition whose
    // conditions hold, then moves the clip on and fires the events it passes.
    void Step(float deltaTime);

    // Problems with this animator as loaded from a scene: no controller, a controller that
    // cannot be read or parsed, events naming unknown operations. One line each.
    void CollectProblems(std::vector<std::string>& problems) const;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void EnsureLoaded() const;
    void Load() const;
    std::size_t ParameterIndex(std::string_view name, AnimatorController::ParameterType type,
                               const char* operation) const;
    void EnterState(std::size_t state);
    void Advance(float deltaTime);
    bool ConditionsHold(const AnimatorController::Transition& transition) const;
    void FireEventsBetween(float from, float to, bool includeFrom);
    void FireEvent(const AnimatorController::Event& event);
    // Puts the hand point at the drawn right hand at clip time `clipTime` of a swinging
    // state, or back at its rest in any other.
    void PlaceHand(float clipTime);
    std::string Describe() const;

    std::string _controller;  // scene field
    Ref<Transform> _hand;     // scene field

    // Loaded lazily (the scene sets the path after the component is made).
    mutable std::shared_ptr<const AnimatorController> controller_;
    mutable std::vector<float> values_;
    std::size_t state_ = 0;
    float clipTime_ = 0.0f;
    int loops_ = 0;
    bool freshState_ = true;  // an event at time 0 fires on the clip's first step
    // Where the scene put the hand point, taken at its first placing.
    Vec3 handRest_;
    bool handRestTaken_ = false;
};

}  // namespace pinfall
