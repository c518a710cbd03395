#include "game/lane/Track.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "game/lane/ICustomerSpawner.h"
#include "game/player/Player.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Camera.h"
#include "platform/ui/IndicatorRule.h"
#include "platform/ui/ParticleEffect.h"

namespace pinfall {

namespace {

// What a lane cannot work without beyond its set references: pins to play with, each a
// rigid body, and a burst for its resets.
void CheckLane(const Track& lane, const Transform* pinsStack, bool pinsSetUp,
               std::vector<std::string>& problems) {
    const std::string who = "Track on '" + lane.GetObject().Name() + "': ";
    if (pinsStack != nullptr) {
        // A dump of a running lane holds its pins at the top level, already set up.
        if (pinsStack->ChildCount() == 0 && !pinsSetUp) {
            problems.push_back(who + "_pinsStack (\"" + pinsStack->GetObject().Name() +
                               "\") needs the pins as its children, found none");
        }
        for (const Transform* pin : pinsStack->Children()) {
            if (pin->GetObject().GetComponent<Rigidbody>() == nullptr) {
                problems.push_back(who + "_pinsStack: pin \"" + pin->GetObject().Name() +
                                   "\" needs a Rigidbody");
            }
        }
    }
    if (lane.GetObject().GetComponentInChildren<ParticleEffect>(true) == nullptr) {
        problems.push_back(who +
                           "needs a ParticleEffect on its object or below it, the burst of a "
                           "reset");
    }
}

// A queue the lane could have made itself: no longer than its limit, nobody in it twice.
void CheckQueue(const Track& lane, const std::vector<Ref<IBowler>>& queue, int limit,
                std::vector<std::string>& problems) {
    const std::string who = "Track on '" + lane.GetObject().Name() + "': _orderCustomers";
    if (static_cast<int>(queue.size()) > limit) {
        problems.push_back(who + " lists " + std::to_string(queue.size()) +
                           " customers, more than _orderLimit (" + std::to_string(limit) + ")");
    }
    for (std::size_t i = 0; i < queue.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (queue[i] && queue[i].Get() == queue[j].Get()) {
                problems.push_back(who + " lists '" + queue[i]->Figure().GetObject().Name() +
                                   "' twice");
            }
        }
    }
}

}  // namespace

const ComponentType& Track::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<Track>("Track")
            .PINFALL_FIELD(_orderLimit, CountRange(100))
            .PINFALL_FIELD(_reward, Required("the floating reward text template") | Indicator())
            .PINFALL_FIELD(_helpBalls, Required("the indicator that calls for balls") | Indicator())
            .PINFALL_FIELD(_helpPins,
                           Required("the indicator that calls for a pin reset") | Indicator())
            .PINFALL_FIELD(_counter, Required("the lane's counter display"))
            .PINFALL_FIELD(_pinsStack, Required("the parent of the pins"))
            .PINFALL_FIELD(_pointGetBall, Required("the point beside the rack"))
            .PINFALL_FIELD(_pointResetPins, Required("the reset box"))
            .PINFALL_FIELD(_pointBall, Required("the rack box"))
            .PINFALL_FIELD(_order, Required("the bowling spot, head of the queue"))
            .PINFALL_FIELD(_colorReady, FractionRange())
            .PINFALL_FIELD(_colorInGame, FractionRange())
            .PINFALL_FIELD(_colorAlert, FractionRange())
            .PINFALL_FIELD(_colorStrike, FractionRange())
            .PINFALL_FIELD(_counterInt, CountRange(10))
            .PINFALL_FIELD(_readyPinsCount, CountRange(100))
            .PINFALL_FIELD(_ballLimit, CountRange(100))
            .PINFALL_FIELD(_getBallDelay, SecondsRange())
            .PINFALL_FIELD(_getBallCooldown, PauseFlag())
            .PINFALL_FIELD(_isPlay)
            .PINFALL_FIELD(_isUpgraded)
            // Run-time state the game writes: a scene starts a lane empty.
            .PINFALL_FIELD(_customerPlayer, WrittenByTheGame())
            .PINFALL_FIELD(_orderCustomers, WrittenByTheGame())
            .PINFALL_FIELD(_isPinsSetUp, WrittenByTheGame())
            .PINFALL_FIELD(_pinBodies, WrittenByTheGame())
            .PINFALL_FIELD(_pinRestPositions, PositionRange() | WrittenByTheGame())
            .PINFALL_FIELD(_pinRestRotations, WrittenByTheGame())
            .PINFALL_FIELD(_balls, WrittenByTheGame())
            .PINFALL_FIELD(_floatingTexts, WrittenByTheGame())
            .PINFALL_OPERATION(CooldownDone)
            .PINFALL_OPERATION(PlayEnd)
            .Validate([](const Track& lane, std::vector<std::string>& problems) {
                CheckLane(lane, lane._pinsStack.Get(), lane._isPinsSetUp, problems);
                CheckQueue(lane, lane._orderCustomers, lane._orderLimit, problems);
            })
            .Build();
    return type;
}

Track::Track() {
    _pins.reserve(10);
    _orderCustomers.reserve(static_cast<std::size_t>(kDefaultOrderLimit) + 1);
    _balls.reserve(static_cast<std::size_t>(kDefaultBallLimit) + 2);
    _hits.reserve(8);
}

Track::~Track() = default;

void Track::Wire() {
    Scene& scene = GetScene();
    _physics = scene.FindService<PhysicsWorld>();
    _effect = GetObject().GetComponentInChildren<ParticleEffect>(true);
    // Room for every customer the queue may hold and every ball the rack may take, so the
    // lane allocates nothing while it plays.
    _orderCustomers.reserve(static_cast<std::size_t>(_orderLimit) + 1);
    _balls.reserve(static_cast<std::size_t>(_ballLimit) + 2);
    _floatingTexts.reserve(kFloatingTextsAhead);
}

void Track::OnResume() {
    Wire();
    _pins.clear();
    const std::size_t count =
        std::min({_pinBodies.size(), _pinRestPositions.size(), _pinRestRotations.size()});
    for (std::size_t i = 0; i < count; ++i) {
        Pin pin;
        pin.Rigidbody = _pinBodies[i];
        pin.Position = _pinRestPositions[i];
        pin.Rotation = _pinRestRotations[i];
        _pins.push_back(pin);
    }
    if (_pinsStack && _pinsStack->ChildCount() > 0) {
        SetUpPins();  // pins the level still held under their parent
    }
    // The rack's glides in flight finish at once: each ball at its slot.
    for (std::size_t i = 0; i < _balls.size(); ++i) {
        if (Transform* ball = _balls[i].Get()) {
            ball->SetLocalPosition(SlotPosition(static_cast<int>(i)));
        }
    }
    FinishFloatingTexts();
    // A play still being scored ends at once and reports to its bowler, which then leaves
    // for the till as after any play (and the queue moves up then).
    if (_isPlay && _customerPlayer) {
        PlayEnd();
    } else if (_isPlay && (_orderCustomers.empty() || !_orderCustomers.front())) {
        PlayerExit();  // nobody at the head to leave for the till: the play is simply over
    }
}

void Track::OnFirstFrame() {
    Wire();
    Scene& scene = GetScene();

    // Every lane in play lets the player carry one more item and brings its queue's worth
    // of customers.
    if (Player* player = scene.FindFirst<Player>()) {
        player->IncreaseItemLimit();
    }
    if (ICustomerSpawner* spawner = scene.FindFirst<ICustomerSpawner>()) {
        spawner->AddMaxCustomers(_orderLimit);
    }
    // The indicators are the lane's own copies; the templates stay untouched.
    if (_helpPins) {
        Transform* parent = _helpPins->GetTransform().Parent();
        _helpPins = &scene.Copy(*_helpPins, parent);
        if (_helpBalls) {
            _helpBalls = &scene.Copy(*_helpBalls, parent);
        }
    }
    SetUpPins();
}

void Track::OnFrame() {
    RaycastGetBall();
    RaycastResetPins();
}

void Track::OnLateFrame() {
    ShowHelpBalls();
    CountFallenPins();
    ShowCounter();
}

void Track::Refuse(const char* what) const {
#ifndef NDEBUG
    std::fprintf(stderr, "Track on '%s': %s\n", GetObject().Name().c_str(), what);
    std::abort();
#else
    (void)what;
#endif
}

Vec3 Track::ScreenPointAbove(Vec3 world, float height) const {
    const std::optional<Vec3> at =
        ScreenAnchor::Above(height).ScreenPoint(Camera::Main(GetScene()), world);
    return at.value_or(Vec3::Zero());
}

}  // namespace pinfall
