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
    _itemLimit = kBallLimit;
    _items.Reserve(static_cast<std::size_t>(kBallLimit));
    _lanes.reserve(8);
}

Track* BallHelper::FindTrackForBalls() {
    GetScene().FindAll(_lanes);
    std::erase_if(_lanes, [](const Track* lane) { return lane->BallCount() > kLowRack; });
    if (_lanes.empty()) {
        return nullptr;
    }
    return _lanes[static_cast<std::size_t>(
        GetScene().GetRandom().Range(0, static_cast<int>(_lanes.size())))];
}

void BallHelper::WaitState() {
    NavAgent* agent = _agent.Get();
    if (_items.Empty()) {
        if (!_container) {
            // A shelf in an area that has not opened yet: stand and look again next frame.
            _container = GetScene().FindFirst<BallContainer>();
            if (!_container) {
                if (agent != nullptr) {
                    agent->SetDestination(GetTransform().Position());
                }
                return;
            }
        }
        _type = WorkType::Container;
        if (agent != nullptr) {
            agent->SetDestination(_container->GetTopUpPoint());
        }
        return;
    }
    _activeTrack = FindTrackForBalls();
    if (!_activeTrack) {
        // Nowhere to go: stand still and look again next frame.
        if (agent != nullptr) {
            agent->SetDestination(GetTransform().Position());
        }
        return;
    }
    if (agent != nullptr) {
        agent->SetDestination(_activeTrack->GoTopUpBall());
    }
    _type = WorkType::Delivery;
}

void BallHelper::DeliveryState() {
    const Track* lane = _activeTrack.Get();
    if (!_items.Empty() && lane != nullptr && lane->BallCount() < lane->BallCountMax()) {
        return;  // still walking, or waiting at the rack
    }
    _type = WorkType::Wait;
}

void BallHelper::RaycastResult(Collider& hit) {
    if (hit.GetObject().GetComponentInParent<BallContainer>() == nullptr) {
        return;  // a source of the other kind
    }
    // From its own shelf, not from the one that was hit.
    Container* source = _container.Get();
    if (source == nullptr) {
        return;
    }
    if (Transform* item = source->GetItem()) {
        TakeItem(PickableType::Ball, *item);
        _cooldownToTakeItem = true;
        Invoke(&Helper::CooldownTakeBallDone, _delayToTakeItem);
    }
}

}  // namespace pinfall
