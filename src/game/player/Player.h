#pragma once

#include <string>
#include <vector>

#include "game/items/IBinCarrier.h"
#include "game/items/SourcePickup.h"
#include "game/shared/CarriedStack.h"
#include "game/shared/Character.h"
#include "game/shared/IPickable.h"
#include "game/shared/ScreenAnchor.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Camera.h"

namespace pinfall {

class PhysicsWorld;

// The figure the person playing controls: it walks where the pointer is dragged like a
// virtual joystick, the camera follows it, it picks items up at sources into a column in
// its hands, hands them over to receivers and holds the player's money.
class Player : public Character, public IPickable, public IBinCarrier {
    PINFALL_COMPONENT(Player)
  public:
    // Walking speed at full drag, units per second.
    static constexpr float kDefaultSpeed = 8.0f;
    // Drag length in reference pixels (see Screen) that gives full speed.
    static constexpr float kFullDragPixels = 100.0f;
    // Fastest turn toward the drag direction, degrees per second.
    static constexpr float kTurnDegreesPerSecond = 500.0f;
    // Height of one slot of the carried column.
    static constexpr float kColumnStep = 0.6f;
    // The help arrow hides once the figure is this close to its target.
    static constexpr float kArrowReachDistance = 5.0f;

    // The carried items: the column and the stack of each kind.
    const CarriedStack& Carried() const { return _stack; }
    // All carried items in the order taken; the index is the place in the column.
    const std::vector<Ref<Transform>>& TotalItems() const { return _stack.Column(); }
    std::size_t CarriedCount() const { return _stack.Count(); }
    float ItemLimit() const { return _itemLimit; }
    float Cash() const { return _cash; }
    float Magnitude() const { return _magnitude; }
    bool IsCoolingDown() const { return _cooldownToTakeItem; }
    Transform* ArrowTarget() const { return _arrowTarget.Get(); }

    // The current walking speed: drag strength times full speed.
    float GetSpeed() const { return _magnitude * _speed; }
    // Points the help arrow at `target`, unless it is a screen element or missing.
    void SetArrowTarget(Transform* target);

    // Looks for sources around the figure and takes one item from each one found.
    void Raycast();
    // Ends the pause after a take (delayed call "CooldownTakeBallDone").
    void CooldownTakeBallDone();
    // Puts `item` on the carried stack and starts its flight into the column.
    void TakeItem(PickableType type, Transform& item) override;
    // Hands the top item of `type` to a receiver, or null.
    Transform* IsCanGetItem(PickableType type) override;
    // Hands the item taken most recently, of any kind, to the bin, or null.
    Transform* GetItem() override;
    Transform& Figure() const override { return GetTransform(); }
    Lifeline* GetLifeline() const override { return Component::GetLifeline(); }
    // One more item may be carried (each lane and cafe counter in play).
    void IncreaseItemLimit();
    // Puts every carried item at its place in the column at once.
    void RefreshPosItemsInHand();
    // Shows the carrying pose and activates every carried item.
    void ShowItems();

    // The wallet's own steps, with the cash display following. In play only the economy's
    // Ledger calls them, so that every credit and debit is booked with its source or sink;
    // money put in any other way shows as a gap in the books.
    // Money in.
    void AddCash(float money);
    // Money out: pays `cost` if the player has that much; false (and nothing changes) if not.
    bool UseCash(float cost);
    // Sets the wallet to a saved game's amount as it starts, in place of the level's: the
    // opening balance, neither money in nor money out.
    void OpenWallet(float cash);

  protected:
    void OnFirstFrame() override;
    // A player loaded past its first frame: the wiring, and its carried column taken up
    // again (items still gliding into the hand are placed at once).
    void OnResume() override;
    // The fields follow the carried column.
    void NoteCarried();
    void OnFrame() override;
    void OnLateFrame() override;

  private:
    void Control();
    void GetMouseMagnitude();
    void RotateToDirection();
    void Move();
    void ResetMagnitude();
    void FollowCamera();
    Vec3 PointerPosition() const;
    void SetMoveParameter();
    void SetWithBall(bool carrying);
    void ShowMaxCount(bool shown);
    // Flies `item` from where it is to slot `n` of the column over `duration` seconds; the
    // flight ends early once the item has been handed over.
    Routine AddItem(Ref<Transform> item, std::size_t n, float duration);
    bool IsCarrying(const Transform& item) const;

    Ref<Transform> _helpArrow;  // world arrow that turns toward _arrowTarget
    Ref<Object> _maxCount;      // screen indicator shown while the hands are full
    Ref<BoxCollider> _box;      // the pick-up volume
    float _speed = kDefaultSpeed;
    float _cash = 0.0f;
    Vec3 _startMousePosition;  // pointer pixels at the last press or release
    Ref<Camera> _cam;          // the main camera, fixed at the first frame
    Vec3 _camPosOffset;        // figure minus camera at the first frame
    float _magnitude = 0.0f;   // drag strength, 0 to 1
    float _delayToTakeItem = 0.3f;
    bool _cooldownToTakeItem = false;
    float _itemLimit = 2.0f;
    Ref<Transform> _arrowTarget;
    // _totalItems and _items: run-time state only, not scene fields.
    CarriedStack _stack{kColumnStep};
    // The carried column as scene fields (item i is of kind i), so that a dump reloads with
    // the player's hands as they were.
    std::vector<Ref<Transform>> _carried;
    std::vector<PickableType> _carriedKinds;

    PhysicsWorld* _physics = nullptr;  // the scene's, found at the first frame
    SourcePickup _pickup;
    // The full-hands indicator sits one unit toward world -z from the figure.
    ScreenAnchor _maxCountAnchor{Vec3{0.0f, 0.0f, -1.0f}};
};

}  // namespace pinfall
