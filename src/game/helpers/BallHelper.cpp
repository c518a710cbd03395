/*
 * Decides where a ball-carrying helper collects and which lane it supplies, while the base class
 * does the walking, taking and handing over. In the wait state empty hands lead to the shelf and
 * loaded ones to a lane, which _activeTrack keeps for the delivery state to watch.
 */
#include "game/helpers/BallHelper.h"

#include "game/items/BallContainer.h"
#include "game/lane/Track.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"

namespace pinfall {

const ComponentType& BallHelper::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<BallHelper>("BallHelper", &Helper::StaticType())
            .PINFALL_FIELD(_activeTrack)
            .Build();
    return type;
}

void BallHelper::OnFirstFrame() {
    StartWork(GetScene().FindFirst<BallContainer>(), PickableType::Ball);
    // Set after StartWork, this replaces whatever limit the scene stored.
    _itemLimit = kBallLimit;
    _items.Reserve(static_cast<std::size_t>(kBallLimit));
    _lanes.reserve(8);
}

Track* BallHelper::FindTrackForBalls() {
    GetScene().FindAll(_lanes);
    // A rack of 2 stays in the draw, one of 3 drops out.
    std::erase_if(_lanes, [](const Track* lane) { return lane->BallCount() > kLowRack; });
    if (_lanes.empty()) {
        return nullptr;
    }
    return _lanes[static_cast<std::size_t>(
        GetScene().GetRandom().Range(0, static_cast<int>(_lanes.size())))];
}

void BallHelper::WaitState() {
    if (_items.Empty()) {
        GoToSource(
            [](const Scene& scene) -> Container* { return scene.FindFirst<BallContainer>(); });
        return;
    }
    _activeTrack = FindTrackForBalls();
    GoToReceiver(_activeTrack ? std::optional<Vec3>(_activeTrack->GoTopUpBall()) : std::nullopt);
}

void BallHelper::DeliveryState() {
    const Track* lane = _activeTrack.Get();
    // The bound is the rack's capacity, not kLowRack: a lane picked at 2 balls with room for 6
    // stays the target at 5.
    if (!_items.Empty() && lane != nullptr && lane->BallCount() < lane->BallCountMax()) {
        return;  // still walking, or waiting at the rack
    }
    _type = WorkType::Wait;
}

void BallHelper::RaycastResult(Collider& hit) {
    if (hit.GetObject().GetComponentInParent<BallContainer>() != nullptr) {
        TakeFromOwnSource();
    }
}

}  // namespace pinfall
