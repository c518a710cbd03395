/*
 * Keeps a set of points stocked with copies of a template. _items holds only the ready ones, each
 * paired with its point: GetItem removes a pair and starts a replacement there, and AddObject adds
 * the pair back once the new item has grown.
 */
#include "game/items/Container.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace pinfall {

const ComponentType& Container::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<Container>("Container")
            .PINFALL_FIELD(_itemTemplate, Required() | StoredTemplate())
            .PINFALL_FIELD(_box, Required("the source's volume"))
            .PINFALL_FIELD(_points, Required("the parent of the item points"))
            .Build();
    return type;
}

void Container::OnFirstFrame() {
    if (!_points) {
        return;
    }
    for (std::size_t i = 0; i < _points->ChildCount(); ++i) {
        CreateObject(_points->Child(i), true);
    }
}

Transform* Container::CreateObject(Transform& point, bool isAddToList) {
    Object& copy = GetScene().Copy(_itemTemplate->GetObject());
    Transform& item = copy.GetTransform();
    item.SetPosition(point.Position());
    // A growing item is left out of _items, so GetItem cannot hand it out half-sized.
    if (isAddToList) {
        _items.emplace_back(&point, &item);
    } else {
        StartRoutine(AddObject(&point, &item, kGrowSeconds));
    }
    return &item;
}

Transform* Container::GetItem() {
    if (_items.empty()) {
        return nullptr;
    }
    const int index = GetScene().GetRandom().Range(0, static_cast<int>(_items.size()));
    auto chosen = _items.begin() + index;
    // Both references are moved out before the erase, which destroys the pair they were in.
    Ref<Transform> point = std::move(chosen->first);
    Ref<Transform> item = std::move(chosen->second);
    _items.erase(chosen);
    // If the point is gone, the item is still handed out but gets no replacement.
    if (point) {
        CreateObject(*point, false);
    }
    return item.Get();
}

Vec3 Container::GetTopUpPoint() const {
    return _box ? _box->GetTransform().Position() : GetTransform().Position();
}

bool Container::IsReadyAt(const Transform& point) const {
    return std::any_of(_items.begin(), _items.end(),
                       [&](const auto& entry) { return entry.first == &point; });
}

Routine Container::AddObject(Ref<Transform> point, Ref<Transform> item, float duration) {
    float t = 0.0f;
    const Vec3 fullSize = _itemTemplate->LocalScale();
    item->SetLocalScale(Vec3::Zero());
    // The zero scale is set before this pause, so the new item does not show at full size while it
    // waits.
    co_await RealSeconds{kGrowPauseSeconds};
    while (t < duration) {
        if (!item) {
            co_return;
        }
        t += GetScene().GetTime().deltaTime / duration;
        // Each step blends from the current scale, so growth is not linear. With frames of 0.5 s
        // over 2 s, t runs 0.25, 0.5, 0.75, 1 and the size 0.25, 0.625, about 0.91, 1.
        item->SetLocalScale(Lerp(item->LocalScale(), fullSize, t));
        co_await NextFrame{};
    }
    if (!item) {
        co_return;
    }
    item->SetLocalScale(fullSize);
    _items.emplace_back(std::move(point), std::move(item));
}

}  // namespace pinfall
