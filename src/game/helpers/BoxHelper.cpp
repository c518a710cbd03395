#include "game/helpers/BoxHelper.h"

#include "game/cafe/Cafe.h"
#include "game/items/BoxContainer.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"

namespace pinfall {

const ComponentType& BoxHelper::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<BoxHelper>("BoxHelper", &Helper::StaticType())
            .PINFALL_FIELD(_activeCafe)
            .Build();
    return type;
}

void BoxHelper::OnFirstFrame() {
    StartWork(GetScene().FindFirst<BoxContainer>(), PickableType::Box);
    _cafes.reserve(4);
}

Cafe* BoxHelper::FindCafeForBoxes() {
    GetScene().FindAll(_cafes);
    std::erase_if(_cafes,
                  [](const Cafe* cafe) { return cafe->BoxesCount() >= cafe->BoxesCountMax(); });
    if (_cafes.empty()) {
        return nullptr;
    }
    return _cafes[static_cast<std::size_t>(
        GetScene().GetRandom().Range(0, static_cast<int>(_cafes.size())))];
}

void BoxHelper::WaitState() {
    NavAgent* agent = _agent.Get();
    if (_items.Empty()) {
        if (!_container) {
            // A shelf in an area that has not opened yet: stand and look again next frame.
            _container = GetScene().FindFirst<BoxContainer>();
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
    _activeCafe = FindCafeForBoxes();
    if (!_activeCafe) {
        // Nowhere to go: stand still and look again next frame.
        if (agent != nullptr) {
            agent->SetDestination(GetTransform().Position());
        }
        return;
    }
    if (agent != nullptr) {
        agent->SetDestination(_activeCafe->GoTopUpBoxes());
    }
    _type = WorkType::Delivery;
}

void BoxHelper::DeliveryState() {
    const Cafe* cafe = _activeCafe.Get();
    if (!_items.Empty() && cafe != nullptr && cafe->BoxesCount() < cafe->BoxesCountMax()) {
        return;  // still walking, or waiting at the counter
    }
    _type = WorkType::Wait;
}

void BoxHelper::RaycastResult(Collider& hit) {
    if (hit.GetObject().GetComponentInParent<BoxContainer>() == nullptr) {
        return;  // a source of the other kind
    }
    // From its own shelf, not from the one that was hit.
    Container* source = _container.Get();
    if (source == nullptr) {
        return;
    }
    if (Transform* item = source->GetItem()) {
        TakeItem(PickableType::Box, *item);
        _cooldownToTakeItem = true;
        Invoke(&Helper::CooldownTakeBallDone, _delayToTakeItem);
    }
}

}  // namespace pinfall
