#pragma once

#include "game/customers/CustomerMode.h"
#include "game/customers/Door.h"
#include "platform/core/Routine.h"

namespace pinfall {

// A freshly spawned customer comes in: the main door's enter leaf opens, and after a short
// delay the customer's agent takes over the figure and the customer chooses what to do.
class CustomerEnter : public CustomerMode {
  public:
    // Seconds from entering to choosing.
    static constexpr float kDelaySeconds = 0.1f;
    // The enter leaf closes this long after the latest customer came in.
    static constexpr float kDoorCloseSeconds = 1.5f;

    // Finds the main door.
    explicit CustomerEnter(Customer& customer);

    void Init() override;

    // Yielding delay: adds each frame's time, from the frame of the call on, and runs
    // StartDelay() in the first frame it resumes with `time` reached (at least one frame).
    Routine StartDelay(float time);
    // The end of the delay: the agent moves the figure again and the customer chooses.
    void StartDelay();

    Door* MainDoor() const { return _door.Get(); }

  private:
    Ref<Door> _door;
};

}  // namespace pinfall
