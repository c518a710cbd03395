#include "game/helpers/Helper.h"

#include <algorithm>
#include <span>

#include "game/items/Container.h"
#include "platform/animation/Animator.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace pinfall {

namespace {
// How long an item flies into the hand.
constexpr float kAddItemSeconds = 1.0f;
// An item this close to its place is put there.
constexpr float kSettleDistance = 0.05f;
}  // namespace

const EnumInfo& EnumNames<Helper::WorkType>::Get() {
    // The numbers are written out by hand and have to match the values of WorkType.
    static const EnumInfo info{{{"Wait", 0}, {"Delivery", 1}, {"Container", 2}}};
    return info;
}

const ComponentType& Helper::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<Helper>("Helper", &Character::StaticType())
            .PINFALL_FIELD(_box, Required("the pick-up volume"))
            .PINFALL_FIELD(_container)
            .PINFALL_FIELD(_type)
            .PINFALL_FIELD(_pickableType)
            .PINFALL_FIELD(_itemLimit, CountRange(1000))
            .PINFALL_FIELD(_delayToTakeItem, SecondsRange())
            .PINFALL_FIELD(_cooldownToTakeItem, PauseFlag())
            // _items is run-time state only: a helper starts with empty hands.
            .PINFALL_OPERATION(CooldownTakeBallDone)
            .Validate([](const Helper& helper, std::vector<std::string>& problems) {
                CheckAnimatorParameter(helper, "Move", AnimatorController::ParameterType::Float,
                                       problems);
            })
            .Build();
    return type;
}

void Helper::OnEnable() {
    if (NavAgent* agent = _agent.Get()) {
        agent->SetSpeed(kWalkSpeed);
    }
}

void Helper::StartWork(Container* source, PickableType kind) {
    _container = source;
    if (NavAgent* agent = _agent.Get()) {
        agent->SetNextPosition(GetTransform().Position());
        agent->SetAvoidancePriority(0);
    }
    _pickableType = kind;
    // The clamp comes before the cast because a negative limit would turn into a huge size; a
    // limit of 1 reserves 3 places.
    _items.Reserve(static_cast<std::size_t>(std::max(_itemLimit, 0)) + 2);
}

void Helper::GoToSource(Container* (*findSource)(const Scene&)) {
    NavAgent* agent = _agent.Get();
    // A source once found is kept, so the scene is searched only while the reference is empty.
    if (!_container) {
        _container = findSource(GetScene());
        if (!_container) {
            if (agent != nullptr) {
                // Heading for its own position brings the distance in OnFrame to zero, which gives
                // the standing pose. _type is left at Wait, so the search is repeated next frame.
                agent->SetDestination(GetTransform().Position());
            }
            return;
        }
    }
    _type = WorkType::Container;
    if (agent != nullptr) {
        agent->SetDestination(_container->GetTopUpPoint());
    }
}

void Helper::GoToReceiver(std::optional<Vec3> receiverPoint) {
    NavAgent* agent = _agent.Get();
    if (!receiverPoint) {
        if (agent != nullptr) {
            agent->SetDestination(GetTransform().Position());
        }
        return;
    }
    if (agent != nullptr) {
        agent->SetDestination(*receiverPoint);
    }
    _type = WorkType::Delivery;
}

void Helper::TakeFromOwnSource() {
    Container* source = _container.Get();
    if (source == nullptr) {
        return;
    }
    // The pause starts only after a successful take; with nothing ready, the next frame's query
    // tries again.
    if (Transform* item = source->GetItem()) {
        TakeItem(_pickableType, *item);
        _cooldownToTakeItem = true;
        Invoke(&Helper::CooldownTakeBallDone, _delayToTakeItem);
    }
}

void Helper::OnFrame() {
    if (Animator* anim = _anim.Get()) {
        const NavAgent* agent = _agent.Get();
        // Without an agent there is no destination to compare with, so the figure shows the
        // walking pose.
        const bool standing = agent != nullptr && Distance(GetTransform().Position(),
                                                           agent->Destination()) < kArrivedDistance;
        anim->SetFloat("Move", standing ? 0.0f : kWalkPose);
    }
    // Wait is tested first so that a state it enters is served below in the same frame. The way
    // back is slower: a switch to Wait from collecting or delivering is acted on in the next
    // frame.
    if (_type == WorkType::Wait) {
        WaitState();
    }
    if (_type == WorkType::Container) {
        if (static_cast<int>(_items.Count()) >= _itemLimit) {
            _type = WorkType::Wait;
            return;
        }
        Raycast();
    }
    if (_type == WorkType::Delivery) {
        DeliveryState();
    }
}

void Helper::Raycast() {
    // Nothing to take while cooling down: no query then.
    if (!_box || _cooldownToTakeItem) {
        return;
    }
    // The lookup is repeated on each query until the service is found, then the pointer is kept.
    if (_physics == nullptr) {
        _physics = GetScene().FindService<PhysicsWorld>();
        if (_physics == nullptr) {
            return;
        }
    }
    const Transform& volume = _box->GetTransform();
    // Around the volume's own transform, half its unscaled size.
    const std::span<const SourcePickup::Hit> hits =
        _pickup.Query(*_physics, volume.Position(), _box->Size() * 0.5f, volume.Rotation());
    if (!hits.empty() && static_cast<int>(_items.Count()) < _itemLimit) {
        // Only the first collider found counts.
        RaycastResult(*hits.front().collider);
    }
}

void Helper::CooldownTakeBallDone() {
    _cooldownToTakeItem = false;
}

float Helper::ColumnStep() const {
    const float scale = _itemPoint ? _itemPoint->LocalScale().y : 1.0f;
    // A hand point with a y scale of 1 gives 0.5 x 1.2 = 0.6 between items; without a hand point
    // the scale counts as 1.
    return 0.5f * (scale + 0.2f);
}

void Helper::OnResume() {
    OnFirstFrame();
    if (Transform* hand = ItemPoint()) {
        _items.SetStep(ColumnStep());
        for (std::size_t i = 0; i < hand->ChildCount(); ++i) {
            _items.Push(_pickableType, hand->Child(i));
        }
        _items.RelayColumn();
    }
    // The walk it was on does not carry over (the agent's path is not in the scene): it
    // decides again, from the beginning of its round, with what it carries.
    _type = WorkType::Wait;
}

void Helper::TakeItem(PickableType, Transform& item) {
    _items.SetStep(ColumnStep());
    StartRoutine(AddItem(Ref<Transform>(&item), _items.Count(), kAddItemSeconds));
    // One kind only: every item goes on the helper's own kind's stack.
    _items.Push(_pickableType, item);
    GetScene().Events().Announce(
        GameEventKind::HelperTookItem,
        (ItemPoint() != nullptr ? *ItemPoint() : GetTransform()).Position());
}

Routine Helper::AddItem(Ref<Transform> item, std::size_t n, float duration) {
    float t = 0.0f;
    item->SetParent(_itemPoint.Get(), true);
    SetWithBall(true);
    item->SetLocalRotation(Quat::Identity());
    const Vec3 target = _items.SlotPosition(n);
    while (t < duration) {
        t += GetScene().GetTime().deltaTime / duration;
        co_await NextFrame{};
        if (!item) {
            co_return;  // destroyed in flight: nothing left to place
        }
        // The fraction is not clamped: the last step may pass the target a little.
        const Vec3 current = item->LocalPosition();
        // The blend starts from the current position, not from the take-off point, so the item
        // closes in faster than linearly. With frames of 0.1 s and a duration of 1 s, t is 0.1 and
        // then 0.2, which leaves 0.9 x 0.8 = 0.72 of the way after two frames.
        const Vec3 next = current + (target - current) * t;
        item->SetLocalPosition(next);
        if (Distance(next, target) < kSettleDistance) {
            break;
        }
    }
    // Both ways out of the loop end here, which removes the small gap or overshoot left by the
    // last step.
    item->SetLocalPosition(target);
}

Transform* Helper::IsCanGetItem(PickableType type) {
    const NavAgent* agent = _agent.Get();
    if (agent == nullptr ||
        Distance(GetTransform().Position(), agent->Destination()) > kHandOverDistance ||
        type != _pickableType) {
        return nullptr;
    }
    if (_items.Empty()) {
        return nullptr;
    }
    // This is tested before the pop, so a count of 1 means the hands are about to be empty. With
    // more items left the state stays as it is, and the receiver can go on taking.
    if (_items.Count() == 1) {
        SetWithBall(false);
        _type = WorkType::Wait;
    }
    // It stays on the hand point until the receiver places it; the others keep their places.
    return _items.PopKind(_pickableType);
}

void Helper::SetWithBall(bool carrying) {
    if (Animator* anim = _anim.Get()) {
        anim->SetBool("WithBall", carrying);
    }
}

}  // namespace pinfall
