/*
 * Takes one item at a time from a nearby carrier and flies it to a target point. OnFrame does the
 * taking and starts both a cooldown and a flight routine. The two run independently: the next item
 * may be taken after 0.5 seconds while the previous one flies until 0.8.
 */
#include "game/items/TrashBox.h"

#include "game/items/IBinCarrier.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace pinfall {

const ComponentType& TrashBox::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<TrashBox>("TrashBox")
            .PINFALL_FIELD(_target)
            .PINFALL_FIELD(_player)
            .PINFALL_FIELD(_isCooldown, PauseFlag())
            .PINFALL_OPERATION(CooldownDone)
            .Validate([](const TrashBox& bin, std::vector<std::string>& problems) {
                if (bin.GetTransform().ChildCount() == 0) {
                    problems.push_back("TrashBox on '" + bin.GetObject().Name() +
                                       "': needs a child, the point items fly into");
                }
            })
            .Build();
    return type;
}

// Child(0) relies on the check in StaticType that the bin has a child.
void TrashBox::OnFirstFrame() {
    _player = GetScene().FindFirst<IBinCarrier>();
    _target = &GetTransform().Child(0);
}

void TrashBox::OnFrame() {
    if (_isCooldown || !_player) {
        return;
    }
    if (!(Distance(GetTransform().Position(), _player->Figure().Position()) < kReach)) {
        return;
    }
    // This call gives the item up, so the cooldown and distance tests come first. A null answer
    // starts no cooldown, and the next frame asks again.
    Transform* item = _player->GetItem();
    if (item == nullptr) {
        return;
    }
    GetScene().Events().Announce(GameEventKind::ItemBinned, item->Position());
    _isCooldown = true;
    Invoke(&TrashBox::CooldownDone, kCooldownSeconds);
    StartRoutine(GetItem(item, kFlightSeconds));
}

void TrashBox::CooldownDone() {
    _isCooldown = false;
}

Routine TrashBox::GetItem(Ref<Transform> item, float duration) {
    float t = 0.0f;
    while (item) {
        if (!(t < kDestroyFraction * duration)) {
            GetScene().Destroy(item->GetObject());
            co_return;
        }
        // Set afresh each frame, so the item is drawn to the bin even while the figure
        // that still holds it walks on.
        item->SetPosition(Lerp(item->Position(), _target->Position(), t / duration));
        // Both steps start from the current values, so they compound: at t = 0.4 the item covers
        // 40% of the remaining way and loses 20% of its present scale.
        item->SetLocalScale(Lerp(item->LocalScale(), Vec3::Zero(), t / (2.0f * duration)));
        co_await NextFrame{};
        t += GetScene().GetTime().deltaTime;
    }
}

}  // namespace pinfall
