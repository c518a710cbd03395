#include "game/player/Player.h"

#include <algorithm>
#include <span>

#include "game/items/BallContainer.h"
#include "game/items/BoxContainer.h"
#include "game/player/UI.h"
#include "platform/core/FloatMaths.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/IndicatorRule.h"
#include "platform/ui/Screen.h"

namespace pinfall {

namespace {
// Fraction of the way the camera closes on its target each frame (not scaled by time).
constexpr float kCameraFollowFactor = 0.5f;
// Drag strength lost per second by each decay step.
constexpr float kMagnitudeDecayPerSecond = 2.0f;
// How long an item flies into the hand.
constexpr float kAddItemSeconds = 1.0f;
// An item this close to its slot is put there.
constexpr float kSettleDistance = 0.05f;
}  // namespace

const ComponentType& Player::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<Player>("Player", &Character::StaticType())
            .PINFALL_FIELD(_helpArrow, Required() | Indicator() | HiddenAtRunTime())
            .PINFALL_FIELD(_maxCount, Required("the full-hands indicator") | Indicator() |
                                          MovedAtRunTime() | HiddenAtRunTime())
            .PINFALL_FIELD(_box, Required("the pick-up volume"))
            .PINFALL_FIELD(_speed, SpeedRange())
            .PINFALL_FIELD(_cash, MoneyRange())
            .PINFALL_FIELD(_startMousePosition, PixelRange())
            .PINFALL_FIELD(_cam)
            // The difference of two positions, each within the position range.
            .PINFALL_FIELD(_camPosOffset,
                           InRange(-2.0 * bounds::kPosition, 2.0 * bounds::kPosition))
            .PINFALL_FIELD(_magnitude, FractionRange())
            .PINFALL_FIELD(_delayToTakeItem, SecondsRange())
            .PINFALL_FIELD(_cooldownToTakeItem, PauseFlag())
            .PINFALL_FIELD(_itemLimit, CountRange(10000))
            .PINFALL_FIELD(_arrowTarget)
            .PINFALL_FIELD(_carried, WrittenByTheGame())
            .PINFALL_FIELD(_carriedKinds, WrittenByTheGame())
            // The carried stack (_totalItems with _items) is run-time state only: a scene
            // cannot start a figure with items in its hands, and a dumped run reloads with
            // empty hands rather than with a list that no longer matches the stacks by kind.
            .PINFALL_OPERATION(CooldownTakeBallDone)
            .Singleton()
            .Lasting()
            .Validate([](const Player& player, std::vector<std::string>& problems) {
                CheckAnimatorParameter(player, "Move", AnimatorController::ParameterType::Float,
                                       problems);
            })
            .Build();
    return type;
}

// ---- start-up and the frame ----

void Player::NoteCarried() {
    _carried.clear();
    _carriedKinds.clear();
    for (const Ref<Transform>& item : _stack.Column()) {
        _carried.push_back(item);
        PickableType kind = PickableType::Ball;
        for (PickableType each : kPickableTypes) {
            const auto& ofKind = _stack.OfKind(each);
            if (std::find(ofKind.begin(), ofKind.end(), item) != ofKind.end()) {
                kind = each;
            }
        }
        _carriedKinds.push_back(kind);
    }
}

void Player::OnResume() {
    OnFirstFrame();
    const std::vector<Ref<Transform>> carried = std::move(_carried);
    const std::vector<PickableType> kinds = std::move(_carriedKinds);
    for (std::size_t i = 0; i < carried.size() && i < kinds.size(); ++i) {
        if (Transform* item = carried[i].Get()) {
            _stack.Push(kinds[i], *item);
        }
    }
    _stack.RelayColumn();
    NoteCarried();
    SetWithBall(!_stack.Empty());
}

void Player::OnFirstFrame() {
    Scene& scene = GetScene();
    _physics = &scene.Service<PhysicsWorld>();
    if (UI* ui = scene.FindFirst<UI>()) {
        ui->SetCash(_cash);
    }
    // The loader's rules promise a main camera and one screen canvas in a level; a small
    // test scene without them simply has no camera to follow and no indicator to move.
    _cam = Camera::Main(scene);
    if (_cam) {
        _camPosOffset = GetTransform().Position() - _cam->GetTransform().Position();
    }
    if (_maxCount) {
        for (Canvas* canvas : scene.FindAll<Canvas>()) {
            if (canvas->IsScreenOverlay()) {
                _maxCount->GetTransform().SetParent(&canvas->GetTransform(), true);
                break;
            }
        }
        _maxCount->SetActive(false);
    }
    if (NavAgent* agent = _agent.Get()) {
        agent->SetAvoidancePriority(0);
    }
    _stack.Reserve(8);
    _carried.reserve(8);
    _carriedKinds.reserve(8);
}

void Player::OnFrame() {
    Raycast();
    Control();
    ResetMagnitude();
    FollowCamera();
}

void Player::OnLateFrame() {
    const Vec3 position = GetTransform().Position();
    if (_maxCount && _maxCount->ActiveSelf()) {
        _maxCountAnchor.Place(_maxCount->GetTransform(), _cam.Get(), position);
    }
    if (_helpArrow && _helpArrow->GetObject().ActiveSelf() && _arrowTarget) {
        const Vec3 target = _arrowTarget->Position();
        _helpArrow->LookAt(target, Vec3::Up());
        if (Distance(position, target) < kArrowReachDistance) {
            _helpArrow->GetObject().SetActive(false);
        }
    }
}

// ---- movement ----

Vec3 Player::PointerPosition() const {
    const Vec2 at = GetScene().GetPointer().Position();
    return {at.x, at.y, 0.0f};
}

void Player::Control() {
    const Pointer& pointer = GetScene().GetPointer();
    if (pointer.WentDown() || pointer.CameUp()) {
        // A press sets the joystick's centre; a release ends the drag. Neither moves.
        _startMousePosition = PointerPosition();
        if (NavAgent* agent = _agent.Get()) {
            agent->SetStopped(true);
        }
    } else if (pointer.IsHeld()) {
        GetMouseMagnitude();
        RotateToDirection();
        Move();
    } else {
        ResetMagnitude();
    }
}

void Player::GetMouseMagnitude() {
    const Vec3 current = PointerPosition();
    const float dx = current.x - _startMousePosition.x;
    const float dy = current.y - _startMousePosition.y;
    // In reference pixels, so a denser screen needs the same drag on the glass.
    const Screen* screen = GetScene().FindService<Screen>();
    const float drag =
        std::sqrt(dx * dx + dy * dy) / (screen != nullptr ? screen->ScaleFactor() : 1.0f);
    _magnitude = std::min(drag, kFullDragPixels) / kFullDragPixels;
}

void Player::RotateToDirection() {
    const Vec3 start = _startMousePosition;
    const Vec3 current = PointerPosition();
    // Negating the difference (rather than swapping it) makes a zero drag -0, -0, so the
    // figure then faces the camera's yaw minus 180.
    const float dx = -(start.x - current.x);
    const float dy = -(start.y - current.y);
    const float cameraYaw = _cam ? _cam->GetTransform().EulerAngles().y : 0.0f;
    const float targetYaw = Atan2(dx, dy) * kRadToDeg + cameraYaw;
    const Quat target = Quat::FromEuler(0.0f, targetYaw, 0.0f);
    const float maxTurn = kTurnDegreesPerSecond * GetScene().GetTime().deltaTime;
    GetTransform().SetRotation(RotateTowards(GetTransform().Rotation(), target, maxTurn));
}

void Player::Move() {
    const Vec3 start = _startMousePosition;
    const Vec3 current = PointerPosition();
    Transform& transform = GetTransform();
    // Walking ignores the camera's yaw: screen right is world +x, screen up world +z.
    const float theta = Atan2(start.y - current.y, current.x - start.x) * kRadToDeg;
    const float turn = theta + 90.0f - transform.EulerAngles().y;
    const Vec3 direction = (Quat::AngleAxis(turn, Vec3::Up()) * transform.Forward()).Normalized();
    const Vec3 position =
        transform.Position() + direction * (_magnitude * _speed) * GetScene().GetTime().deltaTime;
    transform.SetPosition(position);
    if (NavAgent* agent = _agent.Get()) {
        agent->SetDestination(position);
    }
    SetMoveParameter();
}

void Player::ResetMagnitude() {
    if (_magnitude > 0.0f) {
        // May end a little below 0; the next step clears it.
        _magnitude -= kMagnitudeDecayPerSecond * GetScene().GetTime().deltaTime;
    } else {
        _magnitude = 0.0f;
    }
    SetMoveParameter();
}

void Player::FollowCamera() {
    if (!_cam) {
        return;
    }
    const Vec3 figure = GetTransform().Position();
    Transform& camera = _cam->GetTransform();
    const Vec3 target{figure.x - _camPosOffset.x, -_camPosOffset.y, figure.z - _camPosOffset.z};
    const Vec3 old = camera.Position();
    camera.SetPosition(old + (target - old) * kCameraFollowFactor);
}

void Player::SetArrowTarget(Transform* target) {
    if (target == nullptr || target->Root().GetObject().GetComponent<Canvas>() != nullptr) {
        return;
    }
    if (_helpArrow) {
        _helpArrow->GetObject().SetActive(true);
    }
    _arrowTarget = target;
}

void Player::SetMoveParameter() {
    if (Animator* anim = _anim.Get()) {
        anim->SetFloat("Move", _magnitude);
    }
}

void Player::SetWithBall(bool carrying) {
    if (Animator* anim = _anim.Get()) {
        anim->SetBool("WithBall", carrying);
    }
}

void Player::ShowMaxCount(bool shown) {
    if (_maxCount) {
        _maxCount->SetActive(shown);
    }
}

// ---- the carried stack ----

void Player::Raycast() {
    // Nothing to take while cooling down or full: no query then.
    if (!_box || _physics == nullptr || _cooldownToTakeItem ||
        !(_itemLimit > static_cast<float>(CarriedCount()))) {
        return;
    }
    const BoxCollider& volume = *_box;
    // The volume's local size serves as the half extents: the searched box is twice the
    // volume in each axis.
    const std::span<const SourcePickup::Hit> hits = _pickup.Query(
        *_physics, volume.WorldBounds().center, volume.Size(), volume.GetTransform().Rotation());
    if (hits.empty()) {
        return;
    }
    // Every source found gives one item, even past the limit, so two shelves in reach
    // both hand over in the same frame.
    for (const SourcePickup::Hit& hit : hits) {
        if (hit.source == nullptr) {
            continue;
        }
        if (Transform* item = hit.source->GetItem()) {
            TakeItem(hit.kind, *item);
            _cooldownToTakeItem = true;
            Invoke(&Player::CooldownTakeBallDone, _delayToTakeItem);
        }
    }
}

void Player::CooldownTakeBallDone() {
    _cooldownToTakeItem = false;
}

void Player::TakeItem(PickableType type, Transform& item) {
    StartRoutine(AddItem(Ref<Transform>(&item), CarriedCount(), kAddItemSeconds));
    _stack.Push(type, item);
    NoteCarried();
    GetScene().Events().Announce(
        GameEventKind::PlayerTookItem,
        (ItemPoint() != nullptr ? *ItemPoint() : GetTransform()).Position());
    if (_itemLimit == static_cast<float>(CarriedCount())) {
        ShowMaxCount(true);
    }
}

Routine Player::AddItem(Ref<Transform> item, std::size_t n, float duration) {
    float t = 0.0f;
    item->SetParent(_itemPoint.Get(), true);
    item->SetLocalRotation(Quat::Identity());
    const Vec3 target = _stack.SlotPosition(n);
    while (t < duration) {
        t += GetScene().GetTime().deltaTime / duration;
        co_await NextFrame{};
        if (!item) {
            co_return;  // destroyed in flight (the bin took it): nothing left to place
        }
        if (!IsCarrying(*item)) {
            // Handed over in flight: the receiver places it from now on, in its own frame,
            // so this flight ends here without touching it again.
            co_return;
        }
        const Vec3 next = Lerp(item->LocalPosition(), target, t);
        item->SetLocalPosition(next);
        if (Distance(next, target) < kSettleDistance) {
            break;
        }
    }
    item->SetLocalPosition(target);
    SetWithBall(true);
}

bool Player::IsCarrying(const Transform& item) const {
    for (const Ref<Transform>& carried : _stack.Column()) {
        if (carried.Get() == &item) {
            return true;
        }
    }
    return false;
}

Transform* Player::IsCanGetItem(PickableType type) {
    if (_stack.Empty()) {
        return nullptr;
    }
    ShowMaxCount(false);
    Transform* item = _stack.PopKind(type);
    if (item == nullptr) {
        return nullptr;
    }
    NoteCarried();
    item->SetParent(nullptr, true);
    RefreshPosItemsInHand();
    if (_stack.Empty()) {
        SetWithBall(false);
    }
    return item;
}

void Player::RefreshPosItemsInHand() {
    _stack.RelayColumn();
}

Transform* Player::GetItem() {
    Transform* item = _stack.PopLast();
    if (item == nullptr) {
        return nullptr;
    }
    NoteCarried();
    if (_itemLimit > static_cast<float>(CarriedCount())) {
        ShowMaxCount(false);
    }
    if (_stack.Empty()) {
        SetWithBall(false);
    }
    return item;
}

void Player::IncreaseItemLimit() {
    _itemLimit += 1.0f;
    ShowMaxCount(false);
}

void Player::ShowItems() {
    SetWithBall(true);
    for (const Ref<Transform>& item : _stack.Column()) {
        if (item) {
            item->GetObject().SetActive(true);
        }
    }
}

// ---- the wallet ----

void Player::AddCash(float money) {
    if (UI* ui = GetScene().FindFirst<UI>()) {
        ui->ModifyCash(money);
    }
    _cash += money;
    if (money > 0.0f) {
        GetScene().Events().Announce(GameEventKind::MoneyIn, GetTransform().Position(), money);
    }
}

void Player::OpenWallet(float cash) {
    _cash = cash;
    if (UI* ui = GetScene().FindFirst<UI>()) {
        ui->SetCash(_cash);
    }
}

bool Player::UseCash(float cost) {
    if (cost > _cash) {
        return false;
    }
    _cash -= cost;
    if (UI* ui = GetScene().FindFirst<UI>()) {
        ui->SetCash(_cash);
    }
    return true;
}

}  // namespace pinfall
