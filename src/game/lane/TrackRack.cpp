#include <algorithm>

#include "game/lane/Track.h"
#include "game/shared/IPickable.h"
#include "game/shared/PhysicsLayers.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Camera.h"

namespace pinfall {

namespace {
// The help-balls indicator hovers this high above the rack box.
constexpr float kHelpBallsHeight = 2.0f;
// The reward text of a racked ball starts this high above it.
constexpr float kRackRewardHeight = 0.5f;
}  // namespace

Vec3 Track::GoTopUpBall() const {
    return _pointBall->GetTransform().Position();
}

Transform* Track::RackTransform() const {
    return _pointBall ? &_pointBall->GetTransform() : nullptr;
}

Vec3 Track::GoToBall() const {
    return _pointGetBall->Position();
}

Vec3 Track::SlotPosition(int slot) const {
    return {0.0f, 0.0f, static_cast<float>(slot)};
}

void Track::RaycastGetBall() {
    if (!_pointBall || _physics == nullptr) {
        return;
    }
    // Nothing to take while cooling down or full: no query then (one a frame per lane).
    if (_getBallCooldown || BallCount() >= _ballLimit) {
        return;
    }
    const BoxCollider& box = *_pointBall;
    _physics->OverlapBox(box.WorldBounds().center, box.Size() * 0.5f, box.GetTransform().Rotation(),
                         layers::kCarrierMask, _hits);
    // The cooldown is tested once: several carriers in the box in one frame may each hand
    // over a ball while the rack has room.
    for (Collider* hit : _hits) {
        if (BallCount() >= _ballLimit) {
            continue;
        }
        auto* carrier = hit->GetObject().GetComponent<IPickable>();
        if (carrier == nullptr) {
            continue;  // a layer-3 collider that carries nothing (a figure's other parts)
        }
        if (Transform* ball = carrier->IsCanGetItem(PickableType::Ball)) {
            _getBallCooldown = true;
            Invoke(&Track::CooldownDone, _getBallDelay);
            AddBall(*ball);
        }
    }
}

void Track::CooldownDone() {
    _getBallCooldown = false;
}

void Track::AddBall(Transform& ball) {
    StartRoutine(AddBall(Ref<Transform>(&ball), BallCount()));
    _balls.emplace_back(&ball);
}

Routine Track::AddBall(Ref<Transform> ball, int slot) {
    Transform* rack = &_pointBall->GetTransform();
    ball->SetParent(rack, true);
    ball->SetLocalRotation(Quat::Identity());
    const Vec3 target = SlotPosition(slot);
    co_await NextFrame{};
    while (true) {
        if (!ball) {
            co_return;  // gone before it came to rest: nothing to place or pay for
        }
        const Vec3 old = ball->LocalPosition();
        const Vec3 next = old + (target - old) * kRackGlideFraction;
        ball->SetLocalPosition(next);
        if (Distance(next, target) < kSettleDistance) {
            break;
        }
        co_await NextFrame{};
    }
    ball->SetLocalPosition(target);
    GetScene().Events().Announce(GameEventKind::BallRacked, ball->Position());
    const Vec3 at = ScreenPointAbove(ball->Position(), kRackRewardHeight);
    StartRoutine(RewardText(ICashBook::Flow::RackReward, kRewardAmount, at, kRewardSpeed));
}

Transform* Track::GetBall() {
    if (_balls.empty()) {
        Refuse("GetBall on an empty rack (the bowler must ask IsCanTakeBall first)");
        return nullptr;
    }
    Transform* ball = _balls.front().Get();
    _balls.erase(_balls.begin());
    StartRoutine(SortBalls(kSortSeconds));
    return ball;
}

Routine Track::SortBalls(float duration) {
    // One progress value for the whole routine, never reset between balls: the first ball
    // glides, later ones close faster, and once it is full the rest are placed directly.
    float t = 0.0f;
    for (int i = 0; i < BallCount(); ++i) {
        co_await NextFrame{};
        const Vec3 target = SlotPosition(i);
        while (t < duration) {
            t += GetScene().GetTime().deltaTime / duration;
            co_await NextFrame{};
            if (i >= BallCount()) {
                co_return;  // the rack emptied meanwhile
            }
            Transform* ball = _balls[static_cast<std::size_t>(i)].Get();
            if (ball == nullptr) {
                break;
            }
            const Vec3 next = Lerp(ball->LocalPosition(), target, t);
            ball->SetLocalPosition(next);
            if (Distance(next, target) < kSettleDistance) {
                break;
            }
        }
        if (i >= BallCount()) {
            co_return;
        }
        if (Transform* ball = _balls[static_cast<std::size_t>(i)].Get()) {
            ball->SetLocalPosition(target);
        }
    }
}

void Track::ShowHelpBalls() {
    if (!_helpBalls) {
        return;
    }
    if (BallCount() > 0) {
        _helpBalls->SetActive(false);
        return;
    }
    _helpBalls->SetActive(true);
    ScreenAnchor::Above(kHelpBallsHeight)
        .Place(_helpBalls->GetTransform(), Camera::Main(GetScene()), GoTopUpBall());
}

}  // namespace pinfall
