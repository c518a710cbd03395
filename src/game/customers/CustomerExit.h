#pragma once

#include <cstdint>
#include <typeinfo>

#include "game/customers/CustomerMode.h"
#include "game/customers/Door.h"
#include "game/customers/IEvent.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"

namespace pinfall {

// Runs after every activity: draws another activity, or walks the customer to the exit
// marker, out through the main door's exit leaf, and takes it out of play.
class CustomerExit : public CustomerMode, public IEvent {
  public:
    // The steps of leaving.
    enum class ExitType { Wait = 0, PrepareExit = 1, Exit = 2 };

    // The marker counts as reached this close (three-dimensional distance).
    static constexpr float kMarkerReach = 0.5f;
    // The point outside counts as reached this close.
    static constexpr float kOutsideReach = 0.3f;
    // The exit leaf closes this long after the last customer passed.
    static constexpr float kDoorCloseSeconds = 2.0f;
    // The tag of the exit marker; its first child is the point outside.
    static constexpr const char* kMarkerTag = "Finish";

    // Finds the main door.
    explicit CustomerExit(Customer& customer);

    void Init() override;
    void Execute() override;
    // Starts leaving again from the exit marker.
    void Action() override;
    using CustomerMode::Action;
    bool IsCanAgain() const override { return true; }
    // Walking to the marker, or out through the door, again.
    bool Resume() override;

    ExitType Step() const { return _exitType; }
    // The class drawn by the latest draw to finish (null before the first; a draw further
    // down the chain it started finishes first) and the number of draws so far.
    const std::type_info* LastDraw() const { return _lastDraw; }
    std::uint64_t Draws() const { return _draws; }
    Vec3 Target() const { return _target; }
    Door* MainDoor() const { return _door.Get(); }

  private:
    // The step and target change, noted with the customer.
    void SetStep(ExitType step, Vec3 target);
    // Sends the agent to the exit marker.
    void GoToMarker();
    // The exit marker; throws if the level has none with a child.
    Transform& Marker() const;

    Ref<Door> _door;
    Vec3 _target;  // where the customer walks while leaving
    ExitType _exitType = ExitType::Wait;
    const std::type_info* _lastDraw = nullptr;
    std::uint64_t _draws = 0;
};

template <>
struct EnumNames<CustomerExit::ExitType> {
    static const EnumInfo& Get();
};

}  // namespace pinfall
