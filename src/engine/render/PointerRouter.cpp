/*
 * Merges mouse and touch events into one queue of presses, moves and releases, which Poll replays
 * in order on the game's Pointer. A device that presses while nobody owns the pointer becomes
 * owner_, and the other's events are not queued until it releases. Fingers are tracked in fingers_
 * whoever owns the pointer, so that a two-finger tap is noticed either way.
 */
#include "engine/render/PointerRouter.h"

#include <algorithm>
#include <utility>

namespace pinfall {

namespace {
// A two-finger tap: both fingers lifted within this time, none dragged further than this.
constexpr double kTapSeconds = 0.4;
constexpr float kTapSlopPixels = 24.0f;
}  // namespace

void PointerRouter::Queue(Action action, Vec2 at) {
    events_.push_back({action, at});
    // Kept for Cancel, which has to release the pointer without being given a position.
    last_ = at;
}

void PointerRouter::MouseDown(Vec2 at) {
    if (owner_ != Device::None) {
        return;
    }
    owner_ = Device::Mouse;
    Queue(Action::Press, at);
}

void PointerRouter::MouseMove(Vec2 at) {
    if (owner_ == Device::Mouse) {
        Queue(Action::Move, at);
    }
}

void PointerRouter::MouseUp(Vec2 at) {
    if (owner_ == Device::Mouse) {
        owner_ = Device::None;
        Queue(Action::Release, at);
    }
}

void PointerRouter::FingerDown(std::int64_t finger, Vec2 at, double realSeconds) {
    fingers_.push_back({finger, at});
    if (fingers_.size() == 1) {
        tapCandidate_ = false;
    } else if (fingers_.size() == 2) {
        // The tap is timed from the second finger, not the first.
        tapCandidate_ = true;
        tapStart_ = realSeconds;
    } else {
        tapCandidate_ = false;
    }
    if (owner_ == Device::None) {
        owner_ = Device::Touch;
        ownerFinger_ = finger;
        Queue(Action::Press, at);
    }
}

void PointerRouter::FingerMove(std::int64_t finger, Vec2 at) {
    for (const Finger& f : fingers_) {
        if (f.id == finger && (at - f.start).Length() > kTapSlopPixels) {
            tapCandidate_ = false;
        }
    }
    if (owner_ == Device::Touch && ownerFinger_ == finger) {
        Queue(Action::Move, at);
    }
}

void PointerRouter::FingerUp(std::int64_t finger, Vec2 at, double realSeconds) {
    // A lift counts as a last move: a finger that jumped too far still spoils the tap, and the
    // owner's pointer reaches `at` before its release.
    FingerMove(finger, at);
    std::erase_if(fingers_, [finger](const Finger& f) { return f.id == finger; });
    if (fingers_.empty() && tapCandidate_) {
        tapCandidate_ = false;
        if (realSeconds - tapStart_ <= kTapSeconds) {
            tapPending_ = true;
        }
    }
    // A finger still on the glass does not inherit the pointer; the next MouseDown or FingerDown
    // takes it.
    if (owner_ == Device::Touch && ownerFinger_ == finger) {
        owner_ = Device::None;
        Queue(Action::Release, at);
    }
}

void PointerRouter::Cancel() {
    if (owner_ != Device::None) {
        owner_ = Device::None;
        Queue(Action::Release, last_);
    }
    fingers_.clear();
    tapCandidate_ = false;
}

bool PointerRouter::TakeTwoFingerTap() {
    return std::exchange(tapPending_, false);
}

void PointerRouter::Poll(double /*now*/, Pointer& pointer) {
    for (const Event& e : events_) {
        switch (e.action) {
            case Action::Press:
                pointer.Press(e.at);
                break;
            case Action::Move:
                pointer.MoveTo(e.at);
                break;
            case Action::Release:
                pointer.Release(e.at);
                break;
        }
    }
    events_.clear();
}

}  // namespace pinfall
