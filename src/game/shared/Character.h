#pragma once

#include <string>
#include <vector>

#include "game/shared/PickableType.h"
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavAgent.h"

namespace pinfall {

// Base of every walking figure (the player, helpers, customers): its hand point, its
// navigation agent and its animation controller, and the hand-over of one item.
class Character : public Component {
    PINFALL_COMPONENT(Character)
  public:
    // The figure receives one item; a figure that does not override this ignores it.
    virtual void TakeItem(PickableType type, Transform& item);

    Transform* ItemPoint() const { return _itemPoint.Get(); }
    NavAgent* Agent() const { return _agent.Get(); }
    Animator* Anim() const { return _anim.Get(); }

    // A load-time check that the animation controller on `figure`'s object has the
    // parameter `name` of `type`, so that a controller missing it is refused before the game
    // sets it. Any animated component may ask it (the barista is no Character).
    static void CheckAnimatorParameter(const Component& figure, const std::string& name,
                                       AnimatorController::ParameterType type,
                                       std::vector<std::string>& problems);

  protected:
    // Fetches the figure's own animator and navigation agent.
    void OnCreate() override;

    Ref<Transform> _itemPoint;  // the hand point: every carried item becomes its child
    Ref<NavAgent> _agent;       // set by the creation hook
    Ref<Animator> _anim;        // set by the creation hook
};

}  // namespace pinfall
