/*
 * Queues mouse, finger and key events as they arrive and replays them into a Pointer when Poll
 * runs. The mouse and finger handlers settle who owns the pointer at once, so a press that loses
 * out is dropped before it reaches the queue, while moves and releases pass only for the owner.
 * Poll applies the queue in arrival order, then the stick's latest tilt, and lets the steering
 * drag act last. With a recorder set, Poll notes each step it applies and flushes at its end.
 */
#include "engine/render/PointerRouter.h"

#include <algorithm>
#include <utility>

#include "engine/input/TimelineRecorder.h"
#include "platform/ui/Screen.h"

namespace pinfall {

namespace {
// A two-finger tap: both fingers lifted within this time, none dragged further than this.
constexpr double kTapSeconds = 0.4;
constexpr float kTapSlopPixels = 24.0f;
}  // namespace

// Keeps the position as well, so that Cancel can release the pointer where it was last seen.
void PointerRouter::Queue(Action action, Vec2 at) {
    events_.push_back({action, at});
    last_ = at;
}

// The claim is asked only while no device owns the pointer, and before steering is looked at, so a
// claimed button can be pressed in the middle of a steering drag. A claimed press still takes
// ownership, which keeps fingers out until the button is let go.
void PointerRouter::MouseDown(Vec2 at) {
    if (owner_ == Device::None && Claims(at)) {
        owner_ = Device::ClaimedMouse;
        return;
    }
    if (owner_ != Device::None || SteeringOwns()) {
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
    if (owner_ == Device::ClaimedMouse) {
        owner_ = Device::None;
    } else if (owner_ == Device::Mouse) {
        owner_ = Device::None;
        Queue(Action::Release, at);
    }
}

// The tap clock starts at the second finger, not the first, and a third finger spoils the tap.
// Fingers down at 1.0 s and 1.2 s with the last lifted at 1.5 s count as 0.3 s, within
// kTapSeconds.
void PointerRouter::FingerDown(std::int64_t finger, Vec2 at, double realSeconds) {
    fingers_.push_back({finger, at});
    if (fingers_.size() == 1) {
        tapCandidate_ = false;
    } else if (fingers_.size() == 2) {
        tapCandidate_ = true;
        tapStart_ = realSeconds;
    } else {
        tapCandidate_ = false;
    }
    if (owner_ == Device::None && Claims(at)) {
        owner_ = Device::ClaimedTouch;
        ownerFinger_ = finger;
    } else if (owner_ == Device::None && !SteeringOwns()) {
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
    // The lift position goes through the drag check and is queued as a last move. This must come
    // before the erase, since FingerMove looks up where the finger started.
    FingerMove(finger, at);
    std::erase_if(fingers_, [finger](const Finger& f) { return f.id == finger; });
    if (fingers_.empty() && tapCandidate_) {
        tapCandidate_ = false;
        if (realSeconds - tapStart_ <= kTapSeconds) {
            tapPending_ = true;
        }
    }
    if (owner_ == Device::ClaimedTouch && ownerFinger_ == finger) {
        owner_ = Device::None;
    } else if (owner_ == Device::Touch && ownerFinger_ == finger) {
        owner_ = Device::None;
        Queue(Action::Release, at);
    }
}

void PointerRouter::KeyDown(SteeringDrag::Key key) {
    events_.push_back({Action::KeyDown, {}, key});
}

void PointerRouter::KeyUp(SteeringDrag::Key key) {
    events_.push_back({Action::KeyUp, {}, key});
}

void PointerRouter::StickMoved(Vec2 tilt) {
    stickTilt_ = tilt;
}

void PointerRouter::SetSteering(const Screen* screen, float fullDragReferencePixels) {
    screen_ = screen;
    steering_.SetFullDrag(fullDragReferencePixels);
}

// The release is queued, so it follows any moves still waiting. A claimed device queued no press
// and gets no release. Forgetting the fingers means that lifting them later cannot count as a tap.
void PointerRouter::Cancel() {
    if (owner_ == Device::Mouse || owner_ == Device::Touch) {
        Queue(Action::Release, last_);
    }
    owner_ = Device::None;
    events_.push_back({Action::LetGoOfKeys, {}});
    stickTilt_ = {};
    fingers_.clear();
    tapCandidate_ = false;
}

bool PointerRouter::TakeTwoFingerTap() {
    return std::exchange(tapPending_, false);
}

void PointerRouter::SetKey(double now, SteeringDrag::Key key, bool held) {
    // Key repeats and a release after a cancel change nothing and are not recorded.
    if (steering_.IsKeyHeld(key) == held) {
        return;
    }
    steering_.SetKey(key, held);
    if (recorder_ != nullptr) {
        recorder_->Key(now, key, held);
    }
}

void PointerRouter::Poll(double now, Pointer& pointer) {
    const int width = screen_ != nullptr ? screen_->Width() : Screen::kDefaultWidth;
    const int height = screen_ != nullptr ? screen_->Height() : Screen::kDefaultHeight;
    // The recorded size starts at 0 by 0, so the first Poll with a real size writes it ahead of
    // any input.
    if (recorder_ != nullptr && (width != recordedWidth_ || height != recordedHeight_)) {
        recorder_->Size(now, width, height);
        recordedWidth_ = width;
        recordedHeight_ = height;
    }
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
            case Action::KeyDown:
            case Action::KeyUp:
                SetKey(now, e.key, e.action == Action::KeyDown);
                // Goes on to the next event, past the pointer recording below: SetKey has already
                // recorded the key if it changed.
                continue;
            case Action::LetGoOfKeys:
                for (int key = 0; key < SteeringDrag::kKeyCount; ++key) {
                    SetKey(now, static_cast<SteeringDrag::Key>(key), false);
                }
                continue;
        }
        if (recorder_ != nullptr) {
            recorder_->Pointer(now,
                               e.action == Action::Press  ? PointerTimeline::Action::Down
                               : e.action == Action::Move ? PointerTimeline::Action::Move
                                                          : PointerTimeline::Action::Up,
                               e.at);
        }
    }
    events_.clear();
    if (!(stickTilt_ == steering_.Stick())) {
        steering_.SetStick(stickTilt_);
        if (recorder_ != nullptr) {
            recorder_->Stick(now, stickTilt_);
        }
    }
    steering_.Apply(pointer, width, height);
    if (recorder_ != nullptr) {
        recorder_->Flush();
    }
}

}  // namespace pinfall
