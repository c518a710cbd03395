/*
 * Gives walking figures their shared wiring and the load-time check of their animation controller.
 * Validation asks CheckAnimatorParameter for the carrying pose's parameter, and the creation hook
 * then fetches the animator and the agent from the figure's own object. TakeItem does nothing
 * here, so a figure that receives items must override it.
 */
#include "game/shared/Character.h"

#include "platform/core/Object.h"

namespace pinfall {

const ComponentType& Character::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<Character>("Character")
            .PINFALL_FIELD(_itemPoint, Required("the hand point"))
            .PINFALL_FIELD(_agent)
            .PINFALL_FIELD(_anim)
            .Needs<NavAgent>()
            .Needs<Animator>()
            .Validate([](const Character& figure, std::vector<std::string>& problems) {
                // The carrying pose of every figure.
                CheckAnimatorParameter(figure, "WithBall", AnimatorController::ParameterType::Bool,
                                       problems);
            })
            .Build();
    return type;
}

void Character::CheckAnimatorParameter(const Component& figure, const std::string& name,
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
        // Name and type must both match: a trigger called "WithBall" does not satisfy a check for
        // a bool.
        if (parameter.name == name && parameter.type == type) {
            return;
        }
    }
    // Indexed by the numeric value of `type`, so the order must follow the enumerators of
    // ParameterType, and a new enumerator needs an entry here.
    static constexpr const char* kTypeNames[] = {"float", "bool", "trigger"};
    problems.push_back(figure.Type().name + " on '" + figure.GetObject().Name() +
                       "': its animation controller " + controller.source + " needs a " +
                       kTypeNames[static_cast<int>(type)] + " parameter \"" + name + "\"");
}

void Character::TakeItem(PickableType, Transform&) {}

void Character::OnCreate() {
    // Both fields are overwritten with what the object holds, whatever the scene gave them. An
    // override of this hook has to call it, or that lookup does not happen.
    _anim = GetObject().GetComponent<Animator>();
    _agent = GetObject().GetComponent<NavAgent>();
    if (Transform* hand = _itemPoint.Get()) {
        hand->ReserveChildren(1);  // the first item in hand then allocates nothing
    }
}

}  // namespace pinfall
