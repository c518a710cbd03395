/*
 * Plays one figure's animation as a state machine: a step tries the transitions, moves the clip
 * time on, fires the events it passes and then places the hand. The controller is loaded on first
 * use, by a step or by an accessor of parameters or state, and loading also fills the parameter
 * values and enters the default state. The parsed controller is const and can be shared, so what
 * changes per figure is kept in this object. An event runs an operation of a component, which may
 * disable this animator or switch its file, so the stepping code checks for both before it goes
 * on.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/FigureRig.h"
#include "engine/core/HookPlace.h"
#include "platform/core/AssetStore.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/MeshRenderer.h"

namespace pinfall {

namespace {

using ParameterType = AnimatorController::ParameterType;

const char* TypeName(ParameterType type) {
    switch (type) {
        case ParameterType::Float:
            return "float";
        case ParameterType::Bool:
            return "bool";
        case ParameterType::Trigger:
            return "trigger";
    }
    // Reached only for a value outside the enum. With no default case, a compiler can warn when a
    // new type is missing above.
    return "?";
}

// The first component of `object` whose class has the named operation, or null.
Component* OperationTarget(const Object& object, std::string_view operation,
                           const OperationInfo*& info) {
    for (const auto& c : object.Components()) {
        // A component about to be destroyed is passed over, so a live one further on can still
        // answer the operation.
        if (c->IsDestroyPending()) {
            continue;
        }
        if (const OperationInfo* found = c->Type().FindOperation(operation)) {
            info = found;
            return c.get();
        }
    }
    info = nullptr;
    return nullptr;
}

// Seconds as a designer writes them ("0.4", not "0.400000").
std::string SecondsText(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Safety valve for a tiny looping clip under a huge frame: play at most this many loops.
constexpr int kMaxLoopsPerStep = 1000;

}  // namespace

const ComponentType& Animator::StaticType() {
    // Built once, on the first call. The validation hook goes to CollectProblems, which checks an
    // animator without starting it.
    static const ComponentType type =
        ComponentTypeBuilder<Animator>("Animator")
            .Field("controller", &Animator::_controller)
            .Field("hand", &Animator::_hand)
            .Validate([](const Animator& animator, std::vector<std::string>& problems) {
                animator.CollectProblems(problems);
            })
            .Build();
    return type;
}

Animator::Animator() = default;
Animator::~Animator() = default;

// Parameter indexes belong to one file, so the values go with the old controller. The next
// EnsureLoaded reads the new path, and the machine starts again at its default state with default
// values, even when the path is the same.
void Animator::SetControllerPath(std::string path) {
    _controller = std::move(path);
    controller_.reset();
    values_.clear();
}

std::string Animator::Describe() const {
    return "Animator on '" + GetObject().Name() + "' (" +
           (_controller.empty() ? std::string("no controller") : "'" + _controller + "'") + ")";
}

// A null controller_ is the one sign of "not loaded". Const accessors come through here too, so a
// read can trigger the load and can throw.
void Animator::EnsureLoaded() const {
    if (controller_ == nullptr) {
        Load();
    }
}

// Throws on failure, and writes no member until the controller is at hand, so a failed load leaves
// the animator unloaded and the next use tries again.
void Animator::Load() const {
    if (_controller.empty()) {
        throw std::runtime_error(Describe() + ": no controller set (field \"controller\")");
    }
    const AssetStore* store = GetScene().FindService<AssetStore>();
    if (store == nullptr) {
        throw std::logic_error(Describe() + ": the scene has no AssetStore to read it from");
    }
    std::vector<std::string> problems;
    std::shared_ptr<const AnimatorController> loaded;
    if (auto* system = GetScene().FindService<AnimationSystem>()) {
        loaded = system->Load(*store, _controller, problems);
    } else {
        loaded = LoadAnimatorController(*store, _controller, problems);
    }
    if (loaded == nullptr) {
        std::string message = Describe() + ": the controller cannot be used:";
        for (const std::string& problem : problems) {
            message += "\n  " + problem;
        }
        throw std::runtime_error(message);
    }
    controller_ = std::move(loaded);
    // Triggers keep the 0 assigned here, as the loop below writes only float and bool defaults. A
    // bool that defaults to true becomes 1.
    values_.assign(controller_->parameters.size(), 0.0f);
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const auto& parameter = controller_->parameters[i];
        if (parameter.type == ParameterType::Float) {
            values_[i] = parameter.defaultFloat;
        } else if (parameter.type == ParameterType::Bool) {
            values_[i] = parameter.defaultBool ? 1.0f : 0.0f;
        }
    }
    // The state lives outside the const interface: loading is the one place that starts it.
    auto& self = const_cast<Animator&>(*this);
    // Parse refuses a file whose default state is not found, so state_ is a valid index from here
    // on.
    self.EnterState(controller_->defaultState);
}

// The shared path of the setters and getters: it loads if needed, which also sizes values_, then
// resolves the name and insists on the type. `operation` only names the caller in the message.
std::size_t Animator::ParameterIndex(std::string_view name, ParameterType type,
                                     const char* operation) const {
    EnsureLoaded();
    auto index = controller_->FindParameter(name);
    if (!index) {
        throw std::invalid_argument(Describe() + ": " + operation + ": no parameter named '" +
                                    std::string(name) + "'");
    }
    ParameterType actual = controller_->parameters[*index].type;
    if (actual != type) {
        throw std::invalid_argument(Describe() + ": " + operation + ": '" + std::string(name) +
                                    "' is a " + TypeName(actual) + " parameter, not a " +
                                    TypeName(type));
    }
    return *index;
}

void Animator::SetFloat(std::string_view name, float value) {
    values_[ParameterIndex(name, ParameterType::Float, "SetFloat")] = value;
}

void Animator::SetBool(std::string_view name, bool value) {
    values_[ParameterIndex(name, ParameterType::Bool, "SetBool")] = value ? 1.0f : 0.0f;
}

// Stays set until a transition that tests it fires, a state that clears it is stepped,
// ResetTrigger is called or the controller is replaced. Setting it twice before that counts once.
void Animator::SetTrigger(std::string_view name) {
    values_[ParameterIndex(name, ParameterType::Trigger, "SetTrigger")] = 1.0f;
}

void Animator::ResetTrigger(std::string_view name) {
    values_[ParameterIndex(name, ParameterType::Trigger, "ResetTrigger")] = 0.0f;
}

float Animator::GetFloat(std::string_view name) const {
    return values_[ParameterIndex(name, ParameterType::Float, "GetFloat")];
}

bool Animator::GetBool(std::string_view name) const {
    return values_[ParameterIndex(name, ParameterType::Bool, "GetBool")] != 0.0f;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    return values_[ParameterIndex(name, ParameterType::Trigger, "IsTriggerSet")] != 0.0f;
}

const std::string& Animator::StateName() const {
    EnsureLoaded();
    return controller_->states[state_].name;
}

FigurePose Animator::Pose() const {
    EnsureLoaded();
    return controller_->states[state_].pose;
}

// The parameter itself keeps its raw value and only the result is clamped: 1.4 reads as 1 here. A
// state without a stride parameter gives 0.
float Animator::Stride() const {
    EnsureLoaded();
    const auto& stride = controller_->states[state_].stride;
    return stride ? std::clamp(values_[*stride], 0.0f, 1.0f) : 0.0f;
}

float Animator::ClipTime() const {
    EnsureLoaded();
    return clipTime_;
}

// Measured within the current loop: 0.3 s into a 1.2 s clip is 0.25, however many loops went
// before. Parse refuses lengths of 0 or less, so the division is defined.
float Animator::NormalizedTime() const {
    EnsureLoaded();
    return clipTime_ / controller_->states[state_].length;
}

FigureState Animator::Figure() const {
    EnsureLoaded();
    const auto& state = controller_->states[state_];
    FigureState figure;
    figure.pose = state.pose;
    figure.stride = Stride();
    figure.normalizedTime = clipTime_ / state.length;
    figure.swing = state.swing;
    return figure;
}

// Counted since the current state was entered. A clip that does not loop goes to 1 when it reaches
// its end and stays there.
int Animator::CompletedLoops() const {
    EnsureLoaded();
    return loops_;
}

// The reference lasts only while the controller is held, and SetControllerPath drops this
// animator's share of it.
const AnimatorController& Animator::Controller() const {
    EnsureLoaded();
    return *controller_;
}

// In the order of Controller().parameters, with bools and triggers stored as 0 or 1.
const std::vector<float>& Animator::ParameterValues() const {
    EnsureLoaded();
    return values_;
}

// Entering the state that is already playing restarts its clip. The fresh mark makes the next step
// include the clip's very start, so an event at time 0 fires.
void Animator::EnterState(std::size_t state) {
    state_ = state;
    clipTime_ = 0.0f;
    loops_ = 0;
    freshState_ = true;
}

bool Animator::ConditionsHold(const AnimatorController::Transition& transition) const {
    if (transition.onClipEnd) {
        const auto& state = controller_->states[state_];
        // A looping clip wraps and so does not rest at its end: one finished loop counts as ended,
        // and stays so until the state is left. Other clips are held exactly at their length.
        bool ended = state.loop ? loops_ >= 1 : clipTime_ >= state.length;
        if (!ended) {
            return false;
        }
    }
    for (const auto& condition : transition.conditions) {
        float value = values_[condition.parameter];
        switch (condition.test) {
            case AnimatorController::Test::TriggerSet:
                if (value == 0.0f) {
                    return false;
                }
                break;
            case AnimatorController::Test::BoolIs:
                if ((value != 0.0f) != condition.value) {
                    return false;
                }
                break;
            case AnimatorController::Test::Greater:
                // Both float tests are strict, so a value equal to the threshold passes neither.
                // The negated form also makes a NaN value fail.
                if (!(value > condition.threshold)) {
                    return false;
                }
                break;
            case AnimatorController::Test::Less:
                if (!(value < condition.threshold)) {
                    return false;
                }
                break;
        }
    }
    return true;
}

void Animator::Step(float deltaTime) {
    Advance(deltaTime);
    // An event may have called SetControllerPath during Advance, which leaves no controller to
    // pose from.
    if (controller_ != nullptr) {
        // Events put the hand where it was at their own times, so it is placed once more for the
        // end of the step.
        PlaceHand(clipTime_);
    }
}

void Animator::SetHand(Transform* hand) {
    _hand = hand;
    // Makes the next PlaceHand record the rest position of the new hand instead of reusing the old
    // one's.
    handRestTaken_ = false;
}

// Takes the time as an argument because, while events fire, clipTime_ already stands at the end of
// the stretch being played.
void Animator::PlaceHand(float clipTime) {
    Transform* hand = _hand.Get();
    if (hand == nullptr) {
        return;
    }
    // The rest must be read before the first write to the hand, or a swung position would be taken
    // for it.
    if (!handRestTaken_) {
        handRest_ = hand->LocalPosition();
        handRestTaken_ = true;
    }
    const auto& state = controller_->states[state_];
    // Without swing keys the hand goes back to its rest, so leaving a throw does not strand it in
    // mid-swing.
    if (state.swing.empty()) {
        hand->SetLocalPosition(handRest_);
        return;
    }
    FigureState figure = Figure();
    // For an event at 0.2 s of a 0.8 s clip this is 0.25, even when the step ends at 0.3 s.
    figure.normalizedTime = clipTime / state.length;
    const Vec3 drawn = FigureRig::Hand(FigureRig::Pose(figure), 1.0f);
    const float height = FigureRig::Height(GetObject().GetComponent<MeshRenderer>());
    hand->SetPosition(TransformPoint(GetTransform().LocalToWorld(), drawn * height));
}

// Transitions are tried once, before time moves. A clip that ends during this step can therefore
// trigger an onClipEnd transition at the next step at the earliest.
void Animator::Advance(float deltaTime) {
    EnsureLoaded();
    const AnimatorController* controller = controller_.get();

    // The exits are in file order and the first one that holds wins, so their order is their
    // priority.
    for (std::size_t exit : controller->states[state_].exits) {
        const auto& transition = controller->transitions[exit];
        // A transition from any state is skipped when its target is already playing, or it would
        // restart the clip on each step its conditions hold. One that names the state as its own
        // source may restart it.
        if ((!transition.from && transition.to == state_) || !ConditionsHold(transition)) {
            continue;
        }
        for (const auto& condition : transition.conditions) {
            if (condition.test == AnimatorController::Test::TriggerSet) {
                values_[condition.parameter] = 0.0f;  // consumed by the transition it fired
            }
        }
        EnterState(transition.to);
        break;
    }

    const auto& state = controller->states[state_];
    // An event may switch this animator to another file: its data is kept alive until this
    // step is done with it. Only a state with events can do that.
    std::shared_ptr<const AnimatorController> keep;
    if (!state.events.empty()) {
        keep = controller_;
    }
    // Comes after the transitions, so a trigger can still fire an exit of this state. If it fires
    // none, it is dropped here and does not wait for a later state.
    for (std::size_t trigger : state.clearsTriggers) {
        values_[trigger] = 0.0f;
    }
    const float from = clipTime_;
    // The start was already covered by the step before, so it counts only in a fresh state.
    // Otherwise an event exactly there would fire twice.
    const bool includeFrom = freshState_;
    freshState_ = false;
    float to = from + std::max(deltaTime, 0.0f);
    if (!state.loop || to < state.length) {
        to = std::min(to, state.length);
        // Set before the events fire, because an event can load another controller and enter its
        // first state, and a later write would overwrite that.
        clipTime_ = to;
        if (!state.loop && to >= state.length && loops_ == 0) {
            loops_ = 1;
        }
        FireEventsBetween(from, to, includeFrom);
        return;
    }
    // A looping clip that wraps: play to its end, any whole loops, then into the next loop.
    clipTime_ = state.length;
    ++loops_;
    FireEventsBetween(from, state.length, includeFrom);
    to -= state.length;
    for (int wraps = 0; to >= state.length && wraps < kMaxLoopsPerStep; ++wraps) {
        if (controller_.get() != controller || !IsActiveAndEnabled()) {
            return;
        }
        ++loops_;
        FireEventsBetween(0.0f, state.length, true);
        to -= state.length;
    }
    if (controller_.get() != controller || !IsActiveAndEnabled()) {
        return;
    }
    // Matters when the loop above stopped at its limit with more than one clip length left: the
    // surplus time is dropped.
    to = std::min(to, state.length);
    clipTime_ = to;
    FireEventsBetween(0.0f, to, true);
}

// Called from Step alone, which keeps the data of a state with events alive.
void Animator::FireEventsBetween(float from, float to, bool includeFrom) {
    const AnimatorController* controller = controller_.get();
    const std::size_t state = state_;
    for (const auto& event : controller->states[state].events) {
        // Parse sorts events by time, so none after this one can be in range.
        if (event.time > to) {
            break;
        }
        // The range leaves out its start and takes in its end: a step from 0.2 to 0.3 fires an
        // event at 0.3, and the next step does not fire it again.
        if (event.time < from || (event.time == from && !includeFrom)) {
            continue;
        }
        // What the event does with the hand's load starts from where the hand is then.
        PlaceHand(event.time);
        FireEvent(event);
        // An event may switch this animator off or to another controller: stop there.
        if (controller_.get() != controller || state_ != state || !IsActiveAndEnabled()) {
            return;
        }
    }
}

// The target is looked up at each firing, so components added or destroyed since the last one
// count.
void Animator::FireEvent(const AnimatorController::Event& event) {
    const OperationInfo* operation = nullptr;
    Component* target = OperationTarget(GetObject(), event.operation, operation);
    if (target == nullptr) {
        throw std::runtime_error(Describe() + ": the event at " + SecondsText(event.time) +
                                 " s of state '" + controller_->states[state_].name + "' calls '" +
                                 event.operation + "', which no component of '" +
                                 GetObject().Name() + "' has");
    }
    GuardHook(*target, "animation event", event.operation, [&] { operation->call(*target); });
}

// Reports what would fail in play without throwing, and works on a local controller, so the check
// neither loads nor starts this animator.
void Animator::CollectProblems(std::vector<std::string>& problems) const {
    if (const Transform* hand = _hand.Get()) {
        const Transform* above = hand->Parent();
        // Starts at the hand's parent, so a hand point that is the figure's own transform is
        // reported as well.
        while (above != nullptr && above != &GetTransform()) {
            above = above->Parent();
        }
        if (above == nullptr) {
            problems.push_back(Describe() + ": the hand point '" + hand->GetObject().Name() +
                               "' (field \"hand\") is not under the figure");
        }
    }
    if (_controller.empty()) {
        problems.push_back(Describe() + ": no controller set (field \"controller\")");
        return;
    }
    const AssetStore* store = GetScene().FindService<AssetStore>();
    if (store == nullptr) {
        problems.push_back(Describe() + ": the scene has no AssetStore to read the controller");
        return;
    }
    std::vector<std::string> fileProblems;
    std::shared_ptr<const AnimatorController> controller;
    if (auto* system = GetScene().FindService<AnimationSystem>()) {
        controller = system->Load(*store, _controller, fileProblems);
    } else {
        controller = LoadAnimatorController(*store, _controller, fileProblems);
    }
    for (const std::string& problem : fileProblems) {
        problems.push_back("Animator on '" + GetObject().Name() + "': " + problem);
    }
    if (controller == nullptr) {
        return;
    }
    for (const auto& state : controller->states) {
        for (const auto& event : state.events) {
            const OperationInfo* operation = nullptr;
            // The same lookup as FireEvent makes, so an event that would throw there is found
            // here, given the components present now.
            if (OperationTarget(GetObject(), event.operation, operation) == nullptr) {
                problems.push_back(Describe() + ": state '" + state.name + "' has an event at " +
                                   SecondsText(event.time) + " s calling '" + event.operation +
                                   "', which no component of '" + GetObject().Name() + "' has");
            }
        }
    }
}

void Animator::OnEnable() {
    if (auto* system = GetScene().FindService<AnimationSystem>()) {
        system->Add(*this);
    }
}

void Animator::OnDisable() {
    if (auto* system = GetScene().FindService<AnimationSystem>()) {
        system->Remove(*this);
    }
}

// The system keeps plain pointers, so this one must be taken out before the object is gone.
void Animator::OnDestroy() {
    if (auto* system = GetScene().FindService<AnimationSystem>()) {
        system->Remove(*this);
    }
}

}  // namespace pinfall
