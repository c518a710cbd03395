/*
 * Runs a customer's bowling visit as a chain of steps: queue at a lane, fetch a ball, carry it
 * back, throw, and pay at the till. Init picks the lane, and Execute advances the walking steps
 * each frame by comparing the figure with its agent's destination. The grasp and the release wait
 * for Action() instead, and the end of play for the pins, which Customer::TakeScore passes to
 * Action(value) before calling Result. SetStep copies each change to the customer, and Resume
 * rebuilds the visit from that copy.
 */
#include "game/customers/CustomerBowling.h"

#include <vector>

#include "game/customers/Customer.h"
#include "game/customers/CustomerExit.h"
#include "game/customers/CustomerFree.h"
#include "game/customers/ITill.h"
#include "game/lane/Track.h"
#include "game/shared/PhysicsLayers.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace pinfall {

namespace {
// Standing exactly on the agent's destination: the figure is idle.
constexpr float kStandingSquaredDistance = 1e-10f;
}  // namespace

const EnumInfo& EnumNames<CustomerBowling::GameType>::Get() {
    static const EnumInfo info{{{"Prepare", 0},
                                {"Order", 1},
                                {"GetBall", 2},
                                {"PrepareGame", 3},
                                {"Game", 4},
                                {"Cashier", 5}}};
    return info;
}

// The till is looked up once, when the modes are made: the first one staffed at that moment. If
// there is none, the reference is empty and Execute later lets the customer leave without paying.
CustomerBowling::CustomerBowling(Customer& customer)
    : CustomerMode(customer),
      _cashier(customer.GetScene().FindFirstWhere<ITill>(
          [](const ITill& till) { return till.IsStaffed(); })) {}

// Notes the step, lane and pins together, so _track and _reward must hold their new values before
// this is called.
void CustomerBowling::SetStep(GameType step) {
    _gameType = step;
    _customer.NoteBowling(step, _track.Get(), _reward);
}

// Restores the noted step and sets the agent and animator up for it again. Returning false makes
// Customer::OnResume call StartFree, which gives up the lane and any ball and lets the customer
// choose anew.
bool CustomerBowling::Resume() {
    _track = _customer.Lane();
    _gameType = _customer.BowlingStep();
    _reward = _customer.Pins();
    Track* lane = _track.Get();
    // Every step before paying is at a lane, in its queue.
    if (_gameType != GameType::Cashier && (lane == nullptr || !lane->IsInQueue(_customer))) {
        return false;
    }
    NavAgent& agent = *_customer.Agent();
    switch (_gameType) {
        case GameType::Prepare:
        case GameType::Order:
            ResumeAgent();
            agent.SetDestination(lane->StayInOrder(_customer));
            SetMove(Customer::kWalkMove);
            break;
        case GameType::GetBall:
            ResumeAgent();
            agent.SetDestination(lane->GoTopUpBall());
            SetMove(Customer::kWalkMove);
            break;
        case GameType::PrepareGame:
            // ForceBall returns early without a ball and would never name this customer as the
            // lane's player, so the visit cannot go on from here.
            if (_customer.Ball() == nullptr) {
                return false;
            }
            ResumeAgent();
            agent.SetDestination(lane->StayInOrder(_customer));
            if (_anim) {
                _anim->SetBool("WithBall", true);
            }
            SetMove(Customer::kWalkMove);
            break;
        case GameType::Game: {
            // The agent is not resumed here, unlike in the walking steps: the figure stands at its
            // throwing spot until GoToCashier enables the agent.
            _isPlay = true;
            const Transform* ball = _customer.Ball();
            // ForceBall detaches the ball from the hand, so a ball still under the item point has
            // not been released. A ball that is detached or already destroyed means the throw took
            // place, and the lane's current player then tells whether the pins are still awaited.
            if (ball != nullptr && ball->Parent() == _customer.ItemPoint()) {
                // Not thrown yet: the throw starts again.
                if (_anim) {
                    _anim->SetBool("WithBall", false);
                    _anim->SetFloat("Move", 0.0f);
                    _anim->SetTrigger("Play");
                }
            } else if (lane->CustomerPlayer() != &_customer) {
                // The lane has reported the pins (before the dump or as it resumed): the
                // pause before paying starts again.
                Result();
            }
            // Otherwise the lane's play is still on and reports to this customer.
            break;
        }
        case GameType::Cashier: {
            ITill* cashier = _cashier.Get();
            if (cashier == nullptr || cashier->Point() == nullptr) {
                return false;
            }
            agent.SetEnabled(true);
            agent.SetSpeed(kCashierSpeed);
            ResumeAgent();
            agent.SetDestination(cashier->Point()->Position());
            SetMove(Customer::kWalkMove);
            break;
        }
    }
    return true;
}

void CustomerBowling::SetMove(float move) {
    if (_anim) {
        _anim->SetFloat("Move", move);
    }
}

// The straight distance to the point last given to the agent, not the length of the path left.
float CustomerBowling::DistanceToDestination() const {
    return Distance(_customer.GetTransform().Position(), _customer.Agent()->Destination());
}

void CustomerBowling::Init() {
    // The lanes are counted and picked by their place in the scene's order, without a list:
    // customers draw while the game plays.
    const Scene& scene = GetScene();
    int count = 0;
    bool anyRoom = false;
    // The predicate returns false for each lane, so the search runs through all of them and finds
    // nothing; it serves only to count them and note whether one has room.
    scene.FindFirstWhere<Track>([&](const Track& candidate) {
        ++count;
        anyRoom = anyRoom || candidate.IsHavePlace();
        return false;
    });
    if (count == 0) {
        _customer.SwitchMode<CustomerFree>();
        return;
    }
    // Counts index down as the lanes pass: with index 2 the first two are refused and the third is
    // returned.
    const auto laneAt = [&scene](int index) {
        return scene.FindFirstWhere<Track>([&index](const Track&) { return index-- == 0; });
    };
    Random& random = GetScene().GetRandom();
    // This draw is made even when no lane has room, so moving it below the check would change the
    // sequence of random numbers.
    Track* lane = laneAt(random.Range(0, count));
    if (!anyRoom) {
        _customer.SwitchMode<CustomerFree>();
        return;
    }
    // Drawing again until the lane has room leaves it uniform among the lanes with room.
    while (!lane->IsHavePlace()) {
        // The anyRoom check above is what lets this loop end. With room only on lanes 0 and 2 of
        // three, a draw of 1 is dropped and repeated.
        lane = laneAt(random.Range(0, count));
    }
    _track = lane;
    _isPlay = false;
    _reward = 0;  // until this game's pins are reported
    _customer.Agent()->SetDestination(lane->GoToOrder(_customer));
    SetMove(Customer::kWalkMove);
    SetStep(GameType::Prepare);
}

void CustomerBowling::Execute() {
    Track* lane = _track.Get();
    if (lane == nullptr) {
        return;  // the lane is gone with its scene
    }
    const Vec3 position = _customer.GetTransform().Position();
    const Vec3 destination = _customer.Agent()->Destination();
    // The threshold is squared: 1e-10 stands for a distance of 0.00001. This value is set before
    // the step runs, so TakeBall and Game can still override it with 0 in the same frame.
    SetMove((position - destination).SquaredLength() < kStandingSquaredDistance
                ? 0.0f
                : Customer::kWalkMove);
    switch (_gameType) {
        case GameType::Prepare:
            // Asked again each frame, so that the customer follows when the lane gives it another
            // place.
            _customer.Agent()->SetDestination(lane->StayInOrder(_customer));
            GoToOrder();
            break;
        case GameType::Order:
            _customer.Agent()->SetDestination(lane->StayInOrder(_customer));
            if (lane->IsCanTakeBall(_customer)) {
                GoToBall();
            }
            break;
        case GameType::GetBall:
            if (DistanceToDestination() < kArriveDistance) {
                TakeBall();
            }
            break;
        case GameType::PrepareGame:
            PrepareGame();
            break;
        case GameType::Game:
            Game();
            break;
        case GameType::Cashier:
            if (DistanceToDestination() < kArriveDistance) {
                if (ITill* cashier = _cashier.Get()) {
                    cashier->AddCash(_customer.GetTransform(),
                                     static_cast<float>(_reward * kPayPerPin));
                }
                _customer.SwitchMode<CustomerExit>();
            }
            break;
    }
}

// Works in two rings around the destination: inside kApproachDistance the figure turns a little
// each frame, and inside kArriveDistance it is put on the spot and starts waiting for its ball.
void CustomerBowling::GoToOrder() {
    const float distance = DistanceToDestination();
    if (distance >= kApproachDistance) {
        return;
    }
    Transform& figure = _customer.GetTransform();
    const Vec3 destination = _customer.Agent()->Destination();
    // The approach heading: a turn about the vertical axis by as many degrees as the
    // destination's height, world heading 0 on a floor at height 0.
    const Quat heading = Quat::FromEuler(0.0f, destination.y, 0.0f);
    // The turn is capped by the frame time, which keeps its speed the same at any frame rate.
    figure.SetRotation(
        RotateTowards(figure.Rotation(), heading, kTurnDegreesPerSecond * DeltaTime()));
    if (distance < kArriveDistance) {
        // Through the agent, which drops the rest of its walk: it would carry the figure on.
        _customer.Agent()->Warp(destination);
        _track->LookAtPins(_customer);
        SetStep(GameType::Order);
    }
}

void CustomerBowling::GoToBall() {
    _customer.Agent()->SetDestination(_track->GoTopUpBall());
    SetStep(GameType::GetBall);
}

// Starts the grasp only. The step stays GetBall, and this runs again each frame, until Action()
// takes the ball and moves on.
void CustomerBowling::TakeBall() {
    if (_anim) {
        _anim->SetTrigger("TakeBall");
    }
    SetMove(0.0f);
}

// One call serves two moments, told apart by the step: during Game it releases the ball, before
// that it grasps one and sends the customer back to its place.
void CustomerBowling::Action() {
    if (_gameType == GameType::Game) {
        ForceBall();
        return;
    }
    // A customer that still holds its ball ignores a second grasp.
    if (_customer.Ball() != nullptr || !_track) {
        return;
    }
    if (_anim) {
        _anim->SetBool("WithBall", true);
    }
    _customer.Agent()->SetDestination(_track->StayInOrder(_customer));
    if (Transform* ball = _track->GetBall()) {
        _customer.TakeItem(PickableType::Ball, *ball);
    }
    SetStep(GameType::PrepareGame);
}

void CustomerBowling::PrepareGame() {
    if (DistanceToDestination() >= kArriveDistance) {
        return;
    }
    NavAgent& agent = *_customer.Agent();
    _customer.GetTransform().SetPosition(agent.Destination());
    // Switched off so that the agent does not move the figure during the throw; GoToCashier
    // switches it on again.
    agent.SetEnabled(false);
    // Set before the "Play" trigger, because Action() takes a call as the release only in the Game
    // step.
    SetStep(GameType::Game);
    if (_anim) {
        _anim->SetBool("WithBall", false);
        _anim->SetFloat("Move", 0.0f);
        _anim->SetTrigger("Play");
    }
    _isPlay = true;
}

void CustomerBowling::ForceBall() {
    Transform* ball = _customer.Ball();
    if (ball == nullptr) {
        return;  // released already: a second release moment has nothing to throw
    }
    // The throw below is built from the figure's own axes, so its facing has to be settled first.
    _track->LookAtPins(_customer);
    _track->SetCustomerPlayer(_customer);

    ball->SetParent(nullptr, true);
    Object& object = ball->GetObject();
    if (Collider* collider = object.GetComponent<Collider>()) {
        collider->SetEnabled(true);
    }
    Rigidbody* body = object.GetComponent<Rigidbody>();
    if (body == nullptr) {
        body = &object.AddComponent<Rigidbody>();
    }
    body->SetMass(kBallMass);

    Random& random = GetScene().GetRandom();
    const float speed = random.Range(kMinThrowSpeed, kMaxThrowSpeed);
    const float offset = random.Range(-_offsetX, _offsetX);
    const Transform& figure = _customer.GetTransform();
    // With speed 10 and offset 0.2 the ball gains 10 forward, 1 downward and 0.2 to the right, all
    // relative to the figure.
    body->AddVelocityChange(figure.Forward() * speed - figure.Up() + figure.Right() * offset);
}

// Watches the ball until it touches a collider tagged kDeepTag and then destroys it. That does not
// end the step: the customer stays here until the lane reports the pins and the delay started by
// Result has passed.
void CustomerBowling::Game() {
    _track->LookAtPins(_customer);
    SetMove(0.0f);
    Transform* ball = _customer.Ball();
    if (ball == nullptr) {
        return;
    }
    auto* physics = GetScene().FindService<PhysicsWorld>();
    if (physics == nullptr) {
        return;
    }
    const std::span<Collider* const> found =
        physics->OverlapSphere(ball->Position(), kDeepRadius, layers::kSourceMask);
    if (!found.empty() && found.front()->CompareTag(kDeepTag)) {
        GetScene().Destroy(ball->GetObject());  // the ball's run is over
    }
}

void CustomerBowling::Action(const ModeValue& value) {
    if (const int* pins = std::get_if<int>(&value)) {
        _reward = *pins;
        // The step is unchanged; setting it again copies the new pins to the customer, so that a
        // dump taken now keeps them.
        SetStep(_gameType);
    }
}

void CustomerBowling::Result() {
    if (_track && _anim) {
        const int score = _track->GetScore();
        // A score of 4 plays "Bad", 5 to 9 "SoClose" and 10 "Strike".
        _anim->SetTrigger(score < 5 ? "Bad" : (score > 9 ? "Strike" : "SoClose"));
    }
    _customer.StartRoutine(GoToCashierDelay(kCashierDelaySeconds));
}

// Adds the frame's time before each wait, so at least one frame passes even for a time of 0. With
// time 1 and frames of 0.4 the total goes 0.4, 0.8, 1.2 and the walk starts after three waits.
Routine CustomerBowling::GoToCashierDelay(float time) {
    float total = 0.0f;
    do {
        total += DeltaTime();
        co_await NextFrame{};
    } while (total < time);
    GoToCashier();
}

void CustomerBowling::ResumeAgent() {
    NavAgent& agent = *_customer.Agent();
    // The agent is moved to the figure before it may drive the position again; otherwise the
    // figure could jump to where the agent last was.
    agent.SetNextPosition(_customer.GetTransform().Position());
    agent.SetStopped(false);
    agent.SetUpdatePosition(true);
}

void CustomerBowling::GoToCashier() {
    NavAgent& agent = *_customer.Agent();
    agent.SetEnabled(true);
    agent.SetSpeed(kCashierSpeed);
    ResumeAgent();
    if (_track) {
        // Tells the lane that its player leaves. _track itself is kept, because Execute does
        // nothing without a lane and the payment runs there.
        _track->PlayerExit();
    }
    SetStep(GameType::Cashier);
    if (ITill* cashier = _cashier.Get(); cashier != nullptr && cashier->Point() != nullptr) {
        agent.SetDestination(cashier->Point()->Position());
    }
    // The pins can be reported before the ball's run has ended in Game, so a ball that is still
    // there is removed now.
    if (Transform* ball = _customer.Ball()) {
        GetScene().Destroy(ball->GetObject());
    }
}

void CustomerBowling::Exit() {
    ResumeAgent();
    // Recorded before the switch, since SwitchMode runs the next mode's Init at once.
    _customer.EventDone(*this);
    _customer.SwitchMode<CustomerExit>();
}

}  // namespace pinfall
