#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <typeinfo>
#include <vector>

#include "game/customers/CustomerMode.h"
#include "game/lane/IBowler.h"
#include "game/shared/Character.h"

namespace pinfall {

// A visitor figure. At its first frame it puts on one of its body and head variants, makes
// its behaviour modes and starts entering; from then on its current mode runs every frame.
// Lanes, the barista and the figure's animation events reach the current mode through the
// forwarders ModeAction, ModeReslut and ModeExit.
class Customer : public Character, public IBowler {
    PINFALL_COMPONENT(Customer)
  public:
    // The walking value of the animation parameter "Move".
    static constexpr float kWalkMove = 0.3f;
    // Seconds a cafe visitor eats.
    static constexpr float kFoodSeconds = 2.0f;

    Customer();
    ~Customer() override;

    // The ball last handed over; absent once that ball is destroyed.
    Transform* Ball() const { return _ball.Get(); }
    // The hand point at which served food is held.
    Transform* EquipPoint() const { return _equipPoint.Get(); }
    Transform* Skins() const { return _skins.Get(); }
    Transform* Head() const { return _head.Get(); }
    // The modes that recorded a finished activity, in recording order, duplicates kept.
    const std::vector<CustomerMode*>& EventsDone() const { return _eventsDone; }

    // The current mode; null before the first frame.
    CustomerMode* Mode() const { return _mode; }
    // The customer's modes in the order they were made (empty before the first frame).
    std::span<const std::unique_ptr<CustomerMode>> Modes() const {
        return {_mods.data(), _modCount};
    }
    // The customer's mode of exactly class M, or null.
    template <class M>
    M* FindMode() const {
        return static_cast<M*>(FindMode(typeid(M)));
    }
    CustomerMode* FindMode(const std::type_info& type) const;
    // True when the current mode is of exactly class M.
    template <class M>
    bool IsInMode() const {
        return _mode != nullptr && typeid(*_mode) == typeid(M);
    }

    // Makes the mode of exactly class M current and runs its Init; an Init may switch again.
    template <class M>
    void SwitchMode() {
        SwitchMode(typeid(M));
    }
    void SwitchMode(const std::type_info& type);

    // Forwarders to the current mode.
    void ModeAction();
    void ModeAction(const ModeValue& value);
    void ModeReslut();
    void ModeExit();

    // Records a finished activity; an earlier entry of the same mode stays.
    void EventDone(CustomerMode& mode);

    // A bowler's side of a lane: the figure, and the score handed to the current mode.
    Transform& Figure() const override { return GetTransform(); }
    void TakeScore(int fallen) override;
    Lifeline* GetLifeline() const override { return Component::GetLifeline(); }

    // Puts the item straight into the hand and remembers it as the held ball.
    void TakeItem(PickableType type, Transform& ball) override;

  protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    // A customer loaded past its first frame keeps its looks and starts free in the alley.
    void OnResume() override;
    // The five modes, made once.
    void MakeModes();
    void OnFrame() override;

  private:
    Ref<Transform> _equipPoint;  // where served food is held
    Ref<Transform> _skins;       // parent of the body variants
    Ref<Transform> _head;        // parent of the head variants
    Ref<Transform> _ball;
    CustomerMode* _mode = nullptr;
    // A fixed list, so that making the modes at the first frame takes only their own
    // memory (reused blocks, CustomerMode.h).
    // Entering, free, bowling, cafe and leaving.
    static constexpr std::size_t kModeCount = 5;
    std::array<std::unique_ptr<CustomerMode>, kModeCount> _mods;
    std::size_t _modCount = 0;
    std::vector<CustomerMode*> _eventsDone;
};

}  // namespace pinfall
