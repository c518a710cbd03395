#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/items/SourcePickup.h"
#include "game/shared/CarriedStack.h"
#include "game/shared/Character.h"
#include "game/shared/IPickable.h"
#include "game/shared/PickableType.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"

namespace pinfall {

class Collider;
class Container;
class PhysicsWorld;

// A hired worker figure that walks between an item source and the places that need its
// items: the common base of the ball and box helpers. A small state machine of three work
// states, a pick-up query that takes from the first source it finds, a carried stack of one
// kind, and the hand-over to a receiver it was heading for. What each state does is its
// kind's to say.
class Helper : public Character, public IPickable {
    PINFALL_COMPONENT(Helper)
  public:
    // What the helper is doing.
    enum class WorkType : std::int32_t {
        Wait = 0,       // deciding what to do next
        Delivery = 1,   // walking to a receiver with items and waiting there
        Container = 2,  // walking to the source and collecting until the hands are full
    };

    // Walking speed set by every enable, units per second.
    static constexpr float kWalkSpeed = 3.5f;
    // Closer than this to its destination the figure stands (the "Move" pose 0).
    static constexpr float kArrivedDistance = 0.1f;
    // The "Move" pose while walking.
    static constexpr float kWalkPose = 0.35f;
    // A helper hands items over only this close to where it was heading.
    static constexpr float kHandOverDistance = 1.0f;
    static constexpr int kDefaultItemLimit = 1;
    static constexpr float kDefaultDelayToTakeItem = 0.3f;

    WorkType State() const { return _type; }
    PickableType Kind() const { return _pickableType; }
    int ItemLimit() const { return _itemLimit; }
    std::size_t CarriedCount() const { return _items.Count(); }
    // The carried items, the top last.
    const std::vector<Ref<Transform>>& Items() const { return _items.Column(); }
    bool IsCoolingDown() const { return _cooldownToTakeItem; }
    Container* Source() const { return _container.Get(); }

    // Looks for sources in the pick-up volume and offers the first one found to the kind.
    void Raycast();
    // Ends the pause after a take (delayed call "CooldownTakeBallDone").
    void CooldownTakeBallDone();
    // Puts `item` on the carried stack and starts its flight into the column.
    void TakeItem(PickableType type, Transform& item) override;
    // Hands the top item to a receiver, only of the helper's own kind and only where it was
    // heading; null otherwise.
    Transform* IsCanGetItem(PickableType type) override;

  protected:
    // Every enable sets the walking speed.
    void OnEnable() override;
    // A helper loaded past its first frame: its kind's wiring, and what it carries taken up
    // again from its hand point (one kind only), placed at once; it decides where to go
    // again.
    void OnResume() override;
    // The "Move" pose, then the state's step; a state entered in the wait step is served in
    // the same frame.
    void OnFrame() override;

    // What the states do, the kind's to say; the base does nothing.
    virtual void WaitState() {}
    virtual void DeliveryState() {}
    // The first source collider the pick-up query found, while the hands have room and no
    // pause runs.
    virtual void RaycastResult(Collider& hit) { (void)hit; }

    // The height between two items of the column: 0.5 x (the hand point's own y scale + 0.2).
    float ColumnStep() const;
    // The start every kind makes at its first frame: its source, the agent tied to where
    // the hiring point placed the copy, the most important avoidance priority, its kind.
    void StartWork(Container* source, PickableType kind);

    // The wait state's steps every kind shares. With empty hands: head for the own source
    // (`findSource` looks for it while its area is still closed; until then the helper
    // stands and looks again next frame). Loaded: head for `receiverPoint` and deliver, or,
    // with nowhere to go, stand still and look again next frame.
    void GoToSource(Container* (*findSource)(const Scene&));
    void GoToReceiver(std::optional<Vec3> receiverPoint);
    // Takes one item from the helper's own source (not from the one that was hit) and starts
    // the pause; nothing if the source has none ready.
    void TakeFromOwnSource();

    Ref<BoxCollider> _box;  // the pick-up volume
    Ref<Container> _container;
    WorkType _type = WorkType::Wait;
    PickableType _pickableType = PickableType::Ball;
    int _itemLimit = kDefaultItemLimit;
    float _delayToTakeItem = kDefaultDelayToTakeItem;
    bool _cooldownToTakeItem = false;
    // _items: run-time state only, made with the object; one kind, so one column.
    CarriedStack _items{0.0f};

  private:
    // Flies `item` from where it is to place `n` of the column over `duration` seconds.
    Routine AddItem(Ref<Transform> item, std::size_t n, float duration);
    void SetWithBall(bool carrying);

    PhysicsWorld* _physics = nullptr;  // the scene's, found at the first query
    SourcePickup _pickup;
};

template <>
struct EnumNames<Helper::WorkType> {
    static const EnumInfo& Get();
};

}  // namespace pinfall
