/*
 * Fills the points under a parent with copies of a template and hands out a random ready one.
 * Items pass through two pairs of parallel lists: a replacement enters the growing pair, its
 * routine scales it up over several frames, and MakeReady moves it to the ready pair. One index
 * must mean the same item and point in both lists of a pair, so entries are added and erased
 * together.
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
            .PINFALL_FIELD(_readyPoints, WrittenByTheGame())
            .PINFALL_FIELD(_readyItems, WrittenByTheGame())
            .PINFALL_FIELD(_growingPoints, WrittenByTheGame())
            .PINFALL_FIELD(_growingItems, WrittenByTheGame())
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

void Container::OnResume() {
    // MakeReady erases the first entry matching the item, which here is the front one even when
    // the item is gone and reads null, so each pass shortens the list and the loop ends.
    while (!_growingItems.empty()) {
        Transform* item = _growingItems.front().Get();
        if (item != nullptr && _itemTemplate) {
            item->SetLocalScale(_itemTemplate->LocalScale());
        }
        MakeReady(_growingPoints.empty() ? nullptr : _growingPoints.front().Get(), item);
    }
}

// A null `item` matches the first growing entry whose item is gone: with A, a lost item and C
// growing, index 1 is erased from both lists and nothing is offered.
void Container::MakeReady(Transform* point, Transform* item) {
    for (std::size_t i = 0; i < _growingItems.size(); ++i) {
        if (_growingItems[i].Get() == item) {
            _growingItems.erase(_growingItems.begin() + static_cast<std::ptrdiff_t>(i));
            if (i < _growingPoints.size()) {
                _growingPoints.erase(_growingPoints.begin() + static_cast<std::ptrdiff_t>(i));
            }
            break;
        }
    }
    if (item != nullptr) {
        _readyPoints.emplace_back(point);
        _readyItems.emplace_back(item);
    }
}

Transform* Container::CreateObject(Transform& point, bool isAddToList) {
    Object& copy = GetScene().Copy(_itemTemplate->GetObject());
    Transform& item = copy.GetTransform();
    item.SetPosition(point.Position());
    if (isAddToList) {
        _readyPoints.emplace_back(&point);
        _readyItems.emplace_back(&item);
    } else {
        _growingPoints.emplace_back(&point);
        _growingItems.emplace_back(&item);
        StartRoutine(AddObject(&point, &item, kGrowSeconds));
    }
    return &item;
}

Transform* Container::GetItem() {
    if (_readyItems.empty()) {
        return nullptr;
    }
    const int index = GetScene().GetRandom().Range(0, static_cast<int>(_readyItems.size()));
    // Both references are moved out first because erasing shifts the entries: taking index 1 of
    // three moves entry 2 down to 1 in both lists.
    Ref<Transform> point = std::move(_readyPoints[static_cast<std::size_t>(index)]);
    Ref<Transform> item = std::move(_readyItems[static_cast<std::size_t>(index)]);
    _readyPoints.erase(_readyPoints.begin() + index);
    _readyItems.erase(_readyItems.begin() + index);
    // A point that is gone gets no replacement. Otherwise the ready count stays one lower until
    // the new item has grown.
    if (point) {
        CreateObject(*point, false);
    }
    return item.Get();
}

Vec3 Container::GetTopUpPoint() const {
    return _box ? _box->GetTransform().Position() : GetTransform().Position();
}

bool Container::IsReadyAt(const Transform& point) const {
    return std::any_of(_readyPoints.begin(), _readyPoints.end(),
                       [&](const auto& entry) { return entry == &point; });
}

Routine Container::AddObject(Ref<Transform> point, Ref<Transform> item, float duration) {
    float t = 0.0f;
    const Vec3 fullSize = _itemTemplate->LocalScale();
    item->SetLocalScale(Vec3::Zero());
    co_await RealSeconds{kGrowPauseSeconds};
    while (t < duration) {
        if (!item) {
            MakeReady(nullptr, nullptr);  // gone while growing: off the growing lists
            co_return;
        }
        t += GetScene().GetTime().deltaTime / duration;
        item->SetLocalScale(Lerp(item->LocalScale(), fullSize, t));
        co_await NextFrame{};
    }
    if (!item) {
        MakeReady(nullptr, nullptr);
        co_return;
    }
    // The steps above need not land exactly on full size, so it is set before the item is offered.
    item->SetLocalScale(fullSize);
    MakeReady(point.Get(), item.Get());
}

}  // namespace pinfall
