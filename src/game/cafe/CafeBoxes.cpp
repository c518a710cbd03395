// The cafe's boxes: taking them from carriers, flying them onto the counter, laying them
// out and serving portions from the top one.
#include <algorithm>

#include "game/cafe/Cafe.h"
#include "game/shared/IPickable.h"
#include "game/shared/PhysicsLayers.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Camera.h"

namespace pinfall {

namespace {
// Share of the remaining way a flying box covers each frame (not scaled by frame time).
constexpr float kApproachFraction = 0.3f;
// A flying box this close to the end of the row starts to settle.
constexpr float kApproachDistance = 0.2f;
// A settling box this close to its slot is put there.
constexpr float kSettleDistance = 0.05f;
}  // namespace

void Cafe::OnLateFrame() {
    TakeBoxes();
    ShowBoxIcon();
}

void Cafe::TakeBoxes() {
    if (!_boxPoint || _physics == nullptr) {
        return;
    }
    // Read once: two carriers in the volume in the same frame each hand over a box. While
    // cooling down or full the cafe takes nothing, so it does not look.
    if (_getBoxCooldown || _currentBox >= _boxCount) {
        return;
    }
    const BoxCollider& volume = *_boxPoint;
    _physics->OverlapBox(volume.WorldBounds().center, volume.Size() * 0.5f,
                         volume.GetTransform().Rotation(), layers::kCarrierMask, _hits);
    for (Collider* collider : _hits) {
        if (_currentBox >= _boxCount) {
            continue;
        }
        IPickable* carrier = collider->GetObject().GetComponent<IPickable>();
        if (carrier == nullptr) {
            continue;
        }
        Transform* item = carrier->IsCanGetItem(PickableType::Box);
        if (item == nullptr) {
            continue;
        }
        _getBoxCooldown = true;
        Invoke(&Cafe::CooldownDone, kGetBoxCooldownSeconds);
        StartRoutine(GetBox(NewBox(*item), _currentBox, kGetBoxSeconds));
        ++_currentBox;
    }
}

std::shared_ptr<Box> Cafe::NewBox(Transform& item) {
    for (std::shared_ptr<Box>& record : _boxRecords) {
        if (record.use_count() == 1) {
            *record = Box(item, _foodsTemplates);
            return record;
        }
    }
    return _boxRecords.emplace_back(std::make_shared<Box>(item, _foodsTemplates));
}

void Cafe::ShowBoxIcon() {
    if (!_boxIcon) {
        return;
    }
    Object& icon = _boxIcon->GetObject();
    // Boxes still in flight do not count: the icon goes once one has landed.
    if (_box.empty()) {
        icon.SetActive(true);
        if (_boxPoint) {
            _iconAnchor.Place(*_boxIcon, Camera::Main(GetScene()),
                              _boxPoint->GetTransform().Position());
        }
    } else {
        icon.SetActive(false);
    }
}

void Cafe::CooldownDone() {
    _getBoxCooldown = false;
}

Vec3 Cafe::SlotPosition(const Transform& box, int k) const {
    return {0.0f, 0.0f, box.LocalScale().y * kSlotFactor * static_cast<float>(k)};
}

Routine Cafe::GetBox(std::shared_ptr<Box> box, int count, float time) {
    Ref<Transform> item(box->Transform());
    if (!item || !_boxPlace) {
        co_return;
    }
    item->SetParent(_boxPlace.Get(), true);
    item->SetLocalRotation(Quat::Identity());
    // First toward the slot beyond the last one a box can take, so that the box sweeps in
    // along the row.
    Vec3 target = SlotPosition(*item, _boxCount);
    co_await NextFrame{};
    while (true) {
        if (!item) {
            co_return;
        }
        const Vec3 next = Lerp(item->LocalPosition(), target, kApproachFraction);
        item->SetLocalPosition(next);
        if (Distance(next, target) < kApproachDistance) {
            break;
        }
        co_await NextFrame{};
    }
    // Then back onto its own slot. The progress grows by delta / time and is divided by time
    // again, so with time 0.5 the fraction reaches 1 after a quarter of a second.
    float t = 0.0f;
    target = SlotPosition(*item, count);
    t += GetScene().GetTime().deltaTime / time;
    co_await NextFrame{};
    while (true) {
        if (!item) {
            co_return;
        }
        const Vec3 next = Lerp(item->LocalPosition(), target, Clamp01(t / time));
        item->SetLocalPosition(next);
        if (Distance(next, target) < kSettleDistance) {
            item->SetLocalPosition(target);
            _box.push_back(std::move(box));
            NoteBoxes();
            co_return;
        }
        t += GetScene().GetTime().deltaTime / time;
        co_await NextFrame{};
    }
}

void Cafe::SortBoxes() {
    const int count = static_cast<int>(_box.size());
    for (int i = 0; i < count; ++i) {
        // The top of the stack, the newest box, is last in the list and goes to slot 0.
        if (Transform* item = _box[static_cast<std::size_t>(count - 1 - i)]->Transform()) {
            item->SetLocalPosition(SlotPosition(*item, i));
        }
    }
}

Transform* Cafe::GetRandomFood() {
    if (_box.empty()) {
        return nullptr;
    }
    Box& top = *_box.back();
    Transform* food = top.GetFood();
    if (top.FoodCount() != 0) {
        NoteBoxes();
        return food;
    }
    if (Transform* item = top.Transform()) {
        GetScene().Destroy(item->GetObject());
    }
    _box.pop_back();
    --_currentBox;
    SortBoxes();
    NoteBoxes();
    return food;
}

void Cafe::NoteBoxes() {
    _boxItems.clear();
    _boxPortions.clear();
    for (const std::shared_ptr<Box>& box : _box) {
        _boxItems.emplace_back(box->Transform());
        _boxPortions.push_back(box->FoodCount());
    }
}

void Cafe::TakeUpBoxes() {
    _box.clear();
    for (std::size_t i = 0; i < _boxItems.size() && i < _boxPortions.size(); ++i) {
        if (Transform* item = _boxItems[i].Get()) {
            std::shared_ptr<Box> box = NewBox(*item);
            box->SetFoodCount(_boxPortions[i]);
            _box.push_back(std::move(box));
        }
    }
    // A box in flight lies under the box place but is not on the counter yet: it lands.
    if (_boxPlace) {
        for (std::size_t i = 0; i < _boxPlace->ChildCount(); ++i) {
            Transform& child = _boxPlace->Child(i);
            const bool onCounter = std::any_of(_box.begin(), _box.end(), [&](const auto& box) {
                return box->Transform() == &child;
            });
            if (!onCounter) {
                _box.insert(_box.begin(), NewBox(child));
            }
        }
    }
    _currentBox = static_cast<int>(_box.size());
    SortBoxes();
    NoteBoxes();
}

}  // namespace pinfall
