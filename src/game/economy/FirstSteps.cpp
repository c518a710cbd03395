/*
 * Walks the help arrow through a fixed series of targets, holding the current position in one
 * integer field. Each frame tests whether the current step is done, and if so moves past it and
 * hands the player's arrow the next target. The position only ever rises, so undoing a step later,
 * such as putting the balls down, does not bring its target back.
 */
#include "game/economy/FirstSteps.h"

#include "game/economy/UnlockZone.h"
#include "game/lane/Track.h"
#include "game/player/Player.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace pinfall {

const ComponentType& FirstSteps::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<FirstSteps>("FirstSteps")
            .PINFALL_FIELD(_shelf, Required("the ball shelf, the first place to go"))
            .PINFALL_FIELD(_lane, Required("the first lane, whose rack comes next"))
            .PINFALL_FIELD(_zone, RequiredAtStart("the first zone for sale"))
            .PINFALL_FIELD(_player)
            .PINFALL_FIELD(_step, CountRange(static_cast<double>(Step::Done)))
            .Build();
    return type;
}

void FirstSteps::OnFirstFrame() {
    _player = GetScene().FindFirst<Player>();
    // Advance leaves the arrow alone while the current step is unfinished, so its target must be
    // given here once, also when _step was loaded above 0.
    if (Transform* target = TargetOf(CurrentStep()); target != nullptr && _player) {
        _player->SetArrowTarget(target);
    }
    Advance();
}

void FirstSteps::OnFrame() {
    Advance();
}

bool FirstSteps::IsDone(Step step) const {
    switch (step) {
        case Step::Shelf:
            return _player && _player->CarriedCount() > 0;
        case Step::Rack:
            return _lane && _lane->BallCount() > 0;
        case Step::Zone:
            // An empty reference is what counts as bought.
            return !_zone;
        case Step::Done:
            return true;
    }
    return true;
}

Transform* FirstSteps::TargetOf(Step step) const {
    switch (step) {
        case Step::Shelf:
            return _shelf.Get();
        case Step::Rack:
            return _lane ? _lane->RackTransform() : nullptr;
        case Step::Zone:
            return _zone ? &_zone->GetTransform() : nullptr;
        case Step::Done:
            return nullptr;
    }
    return nullptr;
}

void FirstSteps::Advance() {
    if (!_player || CurrentStep() == Step::Done || !IsDone(CurrentStep())) {
        return;
    }
    // A step can be done before its turn (balls racked before any were carried, say).
    while (CurrentStep() != Step::Done && IsDone(CurrentStep())) {
        // With _step 0, balls in hand and one in the rack, this goes 0, 1, 2 and stops at a zone
        // still for sale.
        ++_step;
    }
    // At Done the target is null, so the arrow keeps the last one it was given.
    if (Transform* target = TargetOf(CurrentStep())) {
        _player->SetArrowTarget(target);
    }
}

}  // namespace pinfall
