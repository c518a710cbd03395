#pragma once

#include "game/customers/CustomerMode.h"
#include "game/customers/IEvent.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace pinfall {

class Track;
class ITill;

// The customer plays one game at a lane: it joins the queue of a lane with room, fetches a
// ball from the rack, throws it, reacts to its score and pays at the staffed cashier. With
// no lane, or none with room, it goes back to choosing at once.
class CustomerBowling : public CustomerMode, public IEvent {
  public:
    // The steps of one game.
    enum class GameType {
        Prepare = 0,
        Order = 1,
        GetBall = 2,
        PrepareGame = 3,
        Game = 4,
        Cashier = 5
    };

    // Half-width of the random sideways part of the throw, units per second.
    static constexpr float kDefaultOffsetX = 2.0f;
    // The throw's speed down the lane is drawn from this range, units per second.
    static constexpr float kMinThrowSpeed = 18.0f;
    static constexpr float kMaxThrowSpeed = 20.0f;
    // The thrown ball's mass: heavy enough to scatter the pins.
    static constexpr float kBallMass = 100.0f;
    // The run of a thrown ball ends when a sphere this big around it touches the pit.
    static constexpr float kDeepRadius = 0.2f;
    static constexpr const char* kDeepTag = "Deep";
    // Money per fallen pin, paid at the cashier.
    static constexpr int kPayPerPin = 5;
    // Seconds between the result and setting off for the cashier.
    static constexpr float kCashierDelaySeconds = 1.5f;
    // Walking speed to the cashier (kept for the rest of the visit).
    static constexpr float kCashierSpeed = 3.0f;
    // Close enough to a point to count as arrived there.
    static constexpr float kArriveDistance = 0.1f;
    // Within this distance of its queue place the customer turns to its approach heading.
    static constexpr float kApproachDistance = 0.5f;
    // Fastest turn toward the approach heading, degrees per second.
    static constexpr float kTurnDegreesPerSecond = 500.0f;

    // Finds the staffed cashier.
    explicit CustomerBowling(Customer& customer);

    // Picks a lane with room and joins its queue, or hands the customer back to its choice.
    void Init() override;
    void Execute() override;
    // The figure's animation: the grasp at the rack, or the release at the head of the queue.
    void Action() override;
    // The lane hands over the number of fallen pins.
    void Action(const ModeValue& value) override;
    // The lane's play is over: react, and set off for the cashier a moment later.
    void Result() override;
    // Records the visit and leaves for the exit choice.
    void Exit() override;
    // Back in the queue place, on the way to the rack or the spot, or on the way to pay:
    // walking there again. At the spot: a ball in hand is thrown again; a play over (its
    // pins reported) sets off to pay after the usual pause.
    bool Resume() override;
    bool IsCanAgain() const override { return true; }

    Track* GetTrack() const { return _track.Get(); }
    GameType Step() const { return _gameType; }
    bool IsPlay() const { return _isPlay; }
    int Reward() const { return _reward; }

  protected:
    float _offsetX = kDefaultOffsetX;
    bool _isPlay = false;  // true once the customer stands ready to throw
    Ref<Track> _track;     // the lane chosen in Init
    Ref<ITill> _cashier;   // the staffed cashier
    GameType _gameType = GameType::Prepare;
    int _reward = 0;  // fallen pins the lane reported at the end of the play

  private:
    // The step changes, noted with the customer.
    void SetStep(GameType step);
    void GoToOrder();
    void GoToBall();
    void TakeBall();
    void PrepareGame();
    void Game();
    void ForceBall();
    void GoToCashier();
    // Yielding delay: adds each frame's time and runs GoToCashier() once `time` is reached.
    Routine GoToCashierDelay(float time);
    // The agent takes over the figure again from where it stands.
    void ResumeAgent();
    void SetMove(float move);
    float DistanceToDestination() const;
};

template <>
struct EnumNames<CustomerBowling::GameType> {
    static const EnumInfo& Get();
};

}  // namespace pinfall
