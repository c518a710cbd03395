/*
 * Takes a lane's pins through a round: standing, knocked down, scored and stood up again.
 * SetUpPins records the rest poses, SetCustomerPlayer opens a play, CountFallenPins scores moving
 * pins, and PlayEnd reports the score and freezes the pins. PlayEnd also drops _readyPinsCount to
 * zero, and RefreshPin raises it pin by pin until ResetComplete pays the reward. _isPlay stays
 * true after PlayEnd, so RaycastResetPins waits until PlayerExit clears it. The counter shows the
 * score during a play and the lane's state between plays.
 */
#include <string>

#include "game/lane/Track.h"
#include "game/shared/PhysicsLayers.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Camera.h"
#include "platform/ui/ParticleEffect.h"

namespace pinfall {

namespace {
// The help-pins indicator hovers this high above the reset box.
constexpr float kHelpPinsHeight = 2.0f;
// The reward text of a reset starts this high above the lane's burst.
constexpr float kResetRewardHeight = 1.5f;

// ShowCounter chooses among the first three between plays; kStrike takes the place of the score
// during one.
constexpr const char* kReady = "READY";
constexpr const char* kRefresh = "REFRESH";
constexpr const char* kNoBalls = "NO BALLS";
constexpr const char* kStrike = "STRIKE!";
}  // namespace

// Child(0) is taken each time because unparenting shortens the child list, so a rising index would
// skip pins. The three parallel lists are filled in the same order as _pins, so one index means
// the same pin in all of them. The lane starts with its full ready count and needs no first reset.
void Track::SetUpPins() {
    // The pins leave their parent for the scene's top level, keeping their world pose,
    // which becomes their rest pose.
    while (_pinsStack && _pinsStack->ChildCount() > 0) {
        Transform& child = _pinsStack->Child(0);
        child.SetParent(nullptr, true);
        Pin pin;
        pin.Rigidbody = child.GetObject().GetComponent<Rigidbody>();
        pin.Position = child.Position();
        pin.Rotation = child.Rotation();
        _pins.push_back(pin);
        _pinBodies.push_back(pin.Rigidbody);
        _pinRestPositions.push_back(pin.Position);
        _pinRestRotations.push_back(pin.Rotation);
    }
    _readyPinsCount = PinCount();
    _isPinsSetUp = true;
}

void Track::SetCustomerPlayer(IBowler& customer) {
    _customerPlayer = &customer;
    _isPlay = true;
    _counterInt = 0;
    SetCounterScore();
    for (Pin& pin : _pins) {
        if (pin.Rigidbody) {
            pin.Rigidbody->SetKinematic(false);
        }
    }
    // This first deadline ends the play even if no pin falls; CountFallenPins replaces it at each
    // hit.
    Invoke(&Track::PlayEnd, kPlayEndFirstSeconds);
}

// A pin counts as fallen once its speed exceeds kFallSpeed, whatever its tilt. IsFall keeps it
// from being counted again while it rolls on, and a pin without a body is passed over.
void Track::CountFallenPins() {
    if (!_isPlay) {
        return;
    }
    for (Pin& pin : _pins) {
        if (!pin.Rigidbody || pin.IsFall) {
            continue;
        }
        if (!(pin.Rigidbody->Velocity().Length() > kFallSpeed)) {
            continue;
        }
        // Each newly counted pin postpones the end of scoring.
        CancelInvoke(&Track::PlayEnd);
        // Cancelling first leaves one pending call: if three pins fall in one pass, PlayEnd still
        // runs once, kPlayEndAfterPinSeconds after the last.
        Invoke(&Track::PlayEnd, kPlayEndAfterPinSeconds);
        pin.IsFall = true;
        ++_counterInt;
        GetScene().Events().Announce(GameEventKind::PinFell,
                                     pin.Rigidbody->GetTransform().Position(),
                                     static_cast<float>(_counterInt));
        if (_counterInt == PinCount()) {
            SetCounter(kStrike, _colorStrike);
            GetScene().Events().Announce(
                GameEventKind::Strike,
                (_counter ? _counter->GetTransform() : GetTransform()).Position(),
                static_cast<float>(_counterInt));
        } else {
            SetCounterScore();
        }
    }
}

// Closes the scoring but leaves _isPlay set, so the lane stays occupied until PlayerExit runs.
void Track::PlayEnd() {
    if (!_isPlay) {
        Refuse("PlayEnd outside a play (only SetCustomerPlayer schedules it)");
        return;
    }
    // A bowler destroyed meanwhile reads as absent and is told nothing.
    if (IBowler* bowler = _customerPlayer.Get()) {
        bowler->TakeScore(_counterInt);
    }
    // An empty _customerPlayer tells Forget that the score has already been delivered.
    _customerPlayer = nullptr;
    // Zero ready pins is what lets RaycastResetPins start a reset once the play flag is cleared.
    _readyPinsCount = 0;
    for (Pin& pin : _pins) {
        if (pin.Rigidbody) {
            pin.Rigidbody->SetKinematic(true);
            pin.Rigidbody->SetVelocity(Vec3::Zero());
        }
    }
}

// An upgraded lane stands its own pins up, so it never asks for a worker. Otherwise one fallen pin
// is enough, and the answer stays true until ResetComplete clears the marks.
bool Track::IsPinsNotReady() const {
    if (_isUpgraded) {
        return false;
    }
    for (const Pin& pin : _pins) {
        if (pin.IsFall) {
            return true;
        }
    }
    return false;
}

// Picks the child of the reset box nearest to the worker; at equal distance the earlier child
// wins. Without a box or children the result is the zero vector.
Vec3 Track::GoResetPins(const Transform& worker) const {
    Vec3 best = Vec3::Zero();
    if (!_pointResetPins) {
        return best;
    }
    const Vec3 from = worker.Position();
    float bestDistance = 0.0f;
    bool found = false;
    for (const Transform* child : _pointResetPins->GetTransform().Children()) {
        const float d = Distance(child->Position(), from);
        if (!found || d < bestDistance) {
            best = child->Position();
            bestDistance = d;
            found = true;
        }
    }
    return best;
}

void Track::RaycastResetPins() {
    if (!_pointResetPins || _physics == nullptr) {
        return;
    }
    // A full count also stops the reset from running, and paying, again on later calls.
    if (_readyPinsCount >= PinCount() || _isPlay) {
        return;
    }
    if (_isUpgraded) {
        for (Pin& pin : _pins) {
            RefreshPin(pin);
        }
        return;
    }
    // Only a carrier standing at the reset point sets the pins up by hand.
    const BoxCollider& box = *_pointResetPins;
    // The query takes half extents, hence half of Size(): a box 4 wide is searched 2 to each side
    // of its centre.
    _physics->OverlapBox(box.WorldBounds().center, box.Size() * 0.5f, box.GetTransform().Rotation(),
                         layers::kCarrierMask, _hits);
    if (_hits.empty()) {
        return;
    }
    for (Pin& pin : _pins) {
        RefreshPin(pin);
        if (_readyPinsCount == PinCount()) {
            break;
        }
    }
}

// Puts one pin back and counts it. The count rises even for a pin without a body, so the total can
// still reach PinCount(). With ten pins, nine calls only count and the tenth triggers
// ResetComplete.
void Track::RefreshPin(Pin& pin) {
    if (pin.Rigidbody) {
        pin.Rigidbody->SetKinematic(true);
        Transform& transform = pin.Rigidbody->GetTransform();
        transform.SetPosition(pin.Position);
        transform.SetRotation(pin.Rotation);
        // Speed left over from the fall would make CountFallenPins score this pin at the next
        // play, so it is cleared before the body is dynamic again.
        pin.Rigidbody->SetVelocity(Vec3::Zero());
        pin.Rigidbody->SetKinematic(false);
        pin.Rigidbody->SetDownAtRest();  // standing on its spot, it need not wait to sleep
    }
    ++_readyPinsCount;
    if (_readyPinsCount == PinCount()) {
        ResetComplete();
    }
}

void Track::ResetComplete() {
    if (_helpPins) {
        _helpPins->SetActive(false);
    }
    const Vec3 burst = _effect ? _effect->GetTransform().Position() : GetTransform().Position();
    StartRoutine(RewardText(ICashBook::Flow::ResetReward, kRewardAmount,
                            ScreenPointAbove(burst, kResetRewardHeight), kRewardSpeed));
    if (_effect) {
        _effect->Play();
    }
    // The marks are cleared together at the end, so IsPinsNotReady does not change halfway through
    // a reset.
    for (Pin& pin : _pins) {
        pin.IsFall = false;
    }
}

void Track::ShowCounter() {
    if (_readyPinsCount < PinCount()) {
        if (_isPlay) {
            return;
        }
        SetCounter(kRefresh, _colorAlert);
        if (!_isUpgraded && _helpPins) {
            _helpPins->SetActive(true);
            ScreenAnchor::Above(kHelpPinsHeight)
                .Place(_helpPins->GetTransform(), Camera::Main(GetScene()),
                       _pointResetPins->GetTransform().Position());
        }
    } else {
        if (_isPlay) {
            return;
        }
        if (_readyPinsCount == PinCount() && BallCount() > 0) {
            if (_helpBalls) {
                _helpBalls->SetActive(false);
            }
            SetCounter(kReady, _colorReady);
        }
    }
    // Tested last so that an empty rack overrides READY or REFRESH written just above.
    if (!_isPlay && BallCount() == 0) {
        SetCounter(kNoBalls, _colorAlert);
    }
}

// The colour is set on each call, but the text only when it differs from what is shown.
void Track::SetCounter(const char* text, Color color) {
    if (WorldText* counter = _counter.Get()) {
        counter->SetColor(color);
        if (counter->GetText() != text) {
            counter->SetText(text);
        }
    }
}

void Track::SetCounterScore() {
    if (WorldText* counter = _counter.Get()) {
        counter->SetColor(_colorInGame);
        // "{0}/10": the denominator is fixed text, whatever the number of pins.
        char text[24];
        // The longest int takes 11 characters, so with "/10" and the terminator 15 of the 24 bytes
        // are used.
        std::snprintf(text, sizeof text, "%d/10", _counterInt);
        if (counter->GetText() != text) {
            counter->SetText(text);
        }
    }
}

}  // namespace pinfall
