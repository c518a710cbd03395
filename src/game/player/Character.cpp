/*
 * Holds what the game's figures share: the hand point, the agent and the animator, plus the checks
 * that a scene has set them up. OnCreate finds the two components on the figure's own object,
 * while the checks collect readable messages in a list instead of stopping at the first problem.
 * Derived types such as Player build on StaticType and reuse CheckAnimatorParameter for their own
 * parameters.
 */
#include "game/player/Character.h"

#include "platform/core/Object.h"

namespace pinfall {

const ComponentType& Character::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<Character>("Character")
                                          .Field("_itemPoint", &Character::_itemPoint)
                                          .Field("_agent", &Character::_agent)
                                          .Field("_anim", &Character::_anim)
                                          .Build();
    return type;
}

// Looks the components up on the object rather than through _agent and _anim, which OnCreate fills
// in.
void Character::CheckFigure(const Character& figure, std::vector<std::string>& problems) {
    const Object& object = figure.GetObject();
    const std::string who = figure.Type().name + " on '" + object.Name() + "'";
    if (!figure._itemPoint) {
        problems.push_back(who + ": _itemPoint (the hand point) is not set");
    }
    if (object.GetComponent<NavAgent>() == nullptr) {
        problems.push_back(who + ": the object needs a NavAgent");
    }
    if (object.GetComponent<Animator>() == nullptr) {
        problems.push_back(who + ": the object needs an Animator");
    } else {
        // The carrying pose of every figure.
        CheckAnimatorParameter(figure, "WithBall", AnimatorController::ParameterType::Bool,
                               problems);
    }
}

// Name and type must both match, so a float called "WithBall" is still reported when a bool is
// asked for. A missing Animator is passed over here because CheckFigure reports it.
void Character::CheckAnimatorParameter(const Character& figure, const std::string& name,
                                       AnimatorController::ParameterType type,
                                       std::vector<std::string>& problems) {
    const Animator* anim = figure.GetObject().GetComponent<Animator>();
    if (anim == nullptr) {
        return;
    }
    std::vector<std::string> unreadable;
    anim->CollectProblems(unreadable);
    if (!unreadable.empty()) {
        return;  // the Animator's own check reports a controller it cannot read
    }
    const AnimatorController& controller = anim->Controller();
    for (const AnimatorController::Parameter& parameter : controller.parameters) {
        if (parameter.name == name && parameter.type == type) {
            return;
        }
    }
    // Indexed by the enum's value, so the order must follow ParameterType.
    static constexpr const char* kTypeNames[] = {"float", "bool", "trigger"};
    problems.push_back(figure.Type().name + " on '" + figure.GetObject().Name() +
                       "': its animation controller " + controller.source + " needs a " +
                       kTypeNames[static_cast<int>(type)] + " parameter \"" + name + "\"");
}

// Does nothing by default; a figure that accepts items supplies its own, as Player does.
void Character::TakeItem(PickableType, Transform&) {}

void Character::OnCreate() {
    _anim = GetObject().GetComponent<Animator>();
    _agent = GetObject().GetComponent<NavAgent>();
}

}  // namespace pinfall
