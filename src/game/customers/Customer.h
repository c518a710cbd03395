#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <typeinfo>
#include <vector>

#include "game/customers/CustomerBowling.h"
#include "game/customers/CustomerCafe.h"
#include "game/customers/CustomerExit.h"
#include "game/customers/CustomerMode.h"
#include "game/lane/IBowler.h"
#include "game/shared/Character.h"

namespace pinfall {

class ICafe;
class Track;

// A visitor figure. At its first frame it puts on one of its body and head variants, makes
// its behaviour modes and starts entering; from then on its current mode runs every frame.
// Lanes, the barista and the figure's animation events reach the current mode through the
// forwarders ModeAction, ModeReslut and ModeExit.
class Customer : public Character, public IBowler {
    PINFALL_COMPONENT(Customer)
  public:
    // The customer's modes by name, in the order they are made; None before the first frame.
    enum class ModeName { None = 0, Enter = 1, Free = 2, Bowling = 3, Cafe = 4, Exit = 5 };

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

    // The current mode's name and step as a dump writes them. The modes note every change
    // of step here, so that a reloaded customer resumes where it was (CustomerMode::Resume).
    ModeName CurrentModeName() const { return _modeName; }
    // A game at a lane: the step, the lane, and the pins the lane reported.
    void NoteBowling(CustomerBowling::GameType step, Track* lane, int pins);
    CustomerBowling::GameType BowlingStep() const { return _bowlingStep; }
    Track* Lane() const { return _lane.Get(); }
    int Pins() const { return _pins; }
    // A visit to a cafe: the step, the cafe and the seat or till point walked to.
    void NoteCafe(CustomerCafe::Step step, ICafe* cafe, Transform* target);
    CustomerCafe::Step CafeStep() const { return _cafeStep; }
    ICafe* GetCafe() const { return _cafe.Get(); }
    Transform* CafeTarget() const { return _cafeTarget.Get(); }
    // Leaving: the step and the point walked to.
    void NoteExit(CustomerExit::ExitType step, Vec3 target);
    CustomerExit::ExitType ExitStep() const { return _exitStep; }
    Vec3 ExitTarget() const { return _exitTarget; }

    // A bowler's side of a lane: the figure, and the score handed to the current mode.
    Transform& Figure() const override { return GetTransform(); }
    void TakeScore(int fallen) override;
    Lifeline* GetLifeline() const override { return Component::GetLifeline(); }

    // Puts the item straight into the hand and remembers it as the held ball.
    void TakeItem(PickableType type, Transform& ball) override;

  protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    // A customer loaded past its first frame keeps its looks and resumes its mode at the
    // step it had reached; one whose step does not hold together starts free in the alley.
    void OnResume() override;
    // Leaves whatever lane queue and cafe seat it holds, drops a ball or food in hand and
    // chooses again, walking from where it stands.
    void StartFree();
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

    // Run-time state, written by the game (a level leaves it unset): the current mode, the
    // finished activities by name, and each mode's step and what it is bound to.
    ModeName _modeName = ModeName::None;
    std::vector<ModeName> _activitiesDone;
    CustomerBowling::GameType _bowlingStep = CustomerBowling::GameType::Prepare;
    Ref<Track> _lane;
    int _pins = 0;
    CustomerCafe::Step _cafeStep = CustomerCafe::Step::ToSeat;
    Ref<ICafe> _cafe;
    Ref<Transform> _cafeTarget;
    CustomerExit::ExitType _exitStep = CustomerExit::ExitType::Wait;
    Vec3 _exitTarget;
};

template <>
struct EnumNames<Customer::ModeName> {
    static const EnumInfo& Get();
};

}  // namespace pinfall
