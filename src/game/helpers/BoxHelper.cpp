/*
 * Steers a box-carrying helper between the box shelf and the cafe counters through the base
 * class's wait and delivery states. The wait state stores its chosen counter in _activeCafe, and
 * the delivery state watches that counter until it is time to decide again.
 */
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
    // The shelf may not be found yet; GoToSource then searches again from the wait state.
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
    if (_items.Empty()) {
        GoToSource(
            [](const Scene& scene) -> Container* { return scene.FindFirst<BoxContainer>(); });
        return;
    }
    // The choice is made afresh on each pass, so a box left over from a full counter goes to
    // another one without a trip to the shelf.
    _activeCafe = FindCafeForBoxes();
    GoToReceiver(_activeCafe ? std::optional<Vec3>(_activeCafe->GoTopUpBoxes()) : std::nullopt);
}

void BoxHelper::DeliveryState() {
    const Cafe* cafe = _activeCafe.Get();
    if (!_items.Empty() && cafe != nullptr && cafe->BoxesCount() < cafe->BoxesCountMax()) {
        return;  // still walking, or waiting at the counter
    }
    _type = WorkType::Wait;
}

void BoxHelper::RaycastResult(Collider& hit) {
    // The parent search lets a collider on a child of the shelf count as the shelf.
    if (hit.GetObject().GetComponentInParent<BoxContainer>() != nullptr) {
        TakeFromOwnSource();
    }
}

}  // namespace pinfall
