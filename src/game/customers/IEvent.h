#pragma once

namespace pinfall {

// A customer mode whose activity can be recorded as done (bowling, the cafe, leaving): the
// next choice of activity asks it whether it may be chosen again.
class IEvent {
  public:
    virtual ~IEvent() = default;

    // True when the activity may be drawn again after it has been recorded.
    virtual bool IsCanAgain() const = 0;

  protected:
    IEvent() = default;
    IEvent(const IEvent&) = default;
    IEvent& operator=(const IEvent&) = default;
};

}  // namespace pinfall
