#pragma once

#include <string>
#include <vector>

#include "game/lane/IBowler.h"
#include "game/shared/ICashBook.h"
#include "game/shared/ScreenAnchor.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"
#include "platform/ui/WorldText.h"

namespace pinfall {

class Collider;
class ParticleEffect;
class PhysicsWorld;

// One bowling lane: its ball rack, where carriers drop balls and customers take them; its
// pins and the play on them, scored by the pins that start to move; the counter above the
// lane; the short queue of bowlers on its bowling spot; the floating reward texts that pay
// the player; and its one upgrade, automatic pin refresh.
//
// The class spans several concerns, one file each: Track.cpp (the table and the hooks),
// TrackRack.cpp, TrackPins.cpp, TrackQueue.cpp and TrackRewards.cpp.
class Track : public Component {
    PINFALL_COMPONENT(Track)
  public:
    // One pin of the lane: its body and the pose it is set up in.
    struct Pin {
        Ref<pinfall::Rigidbody> Rigidbody;  // its transform is the pin's transform
        Vec3 Position;                      // world rest position, taken at set-up
        Quat Rotation;                      // world rest rotation, taken at set-up
        bool IsFall = false;                // counted as fallen since the last reset
    };

    static constexpr int kDefaultOrderLimit = 3;
    // Reward texts a lane expects to show at once at most (room kept for them).
    static constexpr std::size_t kFloatingTextsAhead = 8;
    static constexpr int kDefaultBallLimit = 3;
    static constexpr float kDefaultGetBallDelay = 0.2f;
    // Money the player earns for a ball that comes to rest in the rack and for a reset.
    static constexpr float kRewardAmount = 5.0f;
    // Rise of the floating texts, screen pixels per second.
    static constexpr float kRewardSpeed = 200.0f;
    // A pin faster than this (units per second) during a play counts as fallen.
    static constexpr float kFallSpeed = 0.5f;
    // Seconds after the release when no pin falls, and after the last newly counted pin.
    static constexpr float kPlayEndFirstSeconds = 2.0f;
    static constexpr float kPlayEndAfterPinSeconds = 1.5f;
    // Queue places lie this far apart behind the bowling spot.
    static constexpr float kOrderSpacing = 1.5f;
    // Share of the remaining way a racked ball covers each frame (not scaled by time).
    static constexpr float kRackGlideFraction = 0.2f;
    // A ball this close to its slot is put there.
    static constexpr float kSettleDistance = 0.05f;
    // How long the rack takes to close up after a ball is taken.
    static constexpr float kSortSeconds = 1.0f;

    Track();
    ~Track() override;

    // ---- the rack ----

    int BallCount() const { return static_cast<int>(_balls.size()); }
    int BallCountMax() const { return _ballLimit; }
    // Where balls are put in and taken out: the rack box's position.
    Vec3 GoTopUpBall() const;
    // The rack box's transform, for whatever points the way to the rack; null without one.
    Transform* RackTransform() const;
    // The point beside the rack (`_pointGetBall`); bowlers take their ball at the rack box
    // itself (GoTopUpBall), and no figure walks to this one.
    Vec3 GoToBall() const;
    // Racks `ball` in the next slot: it glides there and pays the player when it rests.
    // The capacity is the caller's to check.
    void AddBall(Transform& ball);
    // Takes the front ball out of the rack and lets the others close up. The rack must hold
    // a ball (the bowler asks IsCanTakeBall first); on an empty rack a debug build stops
    // with the lane's name and a release build answers null.
    Transform* GetBall();
    // Ends the pause after an accepted ball (delayed call "CooldownDone").
    void CooldownDone();
    // The racked balls, front first; the index is the slot.
    const std::vector<Ref<Transform>>& Balls() const { return _balls; }

    // ---- pins, play and score ----

    // The bowler has released its ball: the play starts and its end is scheduled.
    void SetCustomerPlayer(IBowler& customer);
    // End of scoring (delayed call "PlayEnd"): hands the score to the bowler and freezes
    // the pins where they lie.
    void PlayEnd();
    int GetScore() const { return _counterInt; }
    bool IsPlay() const { return _isPlay; }
    // True while fallen pins wait for a reset; never on an upgraded lane.
    bool IsPinsNotReady() const;
    // The approach point of the reset box nearest to `worker`, or the world origin.
    Vec3 GoResetPins(const Transform& worker) const;
    const std::vector<Pin>& Pins() const { return _pins; }
    int ReadyPinsCount() const { return _readyPinsCount; }
    bool IsUpgraded() const { return _isUpgraded; }
    IBowler* CustomerPlayer() const { return _customerPlayer.Get(); }
    WorldText* Counter() const { return _counter.Get(); }
    // The live copies of the indicators (the templates until the first frame).
    Object* HelpBalls() const { return _helpBalls.Get(); }
    Object* HelpPins() const { return _helpPins.Get(); }

    // ---- the queue ----

    bool IsHavePlace() const { return static_cast<int>(_orderCustomers.size()) < _orderLimit; }
    int OrderCount() const { return static_cast<int>(_orderCustomers.size()); }
    // Puts the customer at the back of the queue and answers its place.
    Vec3 GoToOrder(IBowler& customer);
    // The customer's place for its present index (one place in front of the head if it is
    // not in the queue).
    Vec3 StayInOrder(const IBowler& customer) const;
    // True when the customer heads the queue, the rack holds a ball and every pin stands.
    bool IsCanTakeBall(const IBowler& customer) const;
    // Turns the customer about the vertical axis to face the pins.
    void LookAtPins(IBowler& customer) const;
    // The bowler leaves: the play ends, the queue moves up, an upgraded lane stands its
    // pins again.
    void PlayerExit();
    const std::vector<Ref<IBowler>>& OrderCustomers() const { return _orderCustomers; }
    // True while the customer holds a place in the queue (the head included).
    bool IsInQueue(const IBowler& customer) const { return IndexOf(customer) >= 0; }
    // The customer gives up its place: at the head during a play, the play ends and the
    // bowler leaves as after a game; elsewhere the places behind move up. Nothing happens
    // for a customer not in the queue.
    void Forget(IBowler& customer);

    // ---- rewards and upgrade ----

    // Switches on automatic pin refresh and shows "AUTO REFRESH!" at `position` (pixels).
    void Upgrade(Vec3 position);
    // Switches on automatic pin refresh without the notice: an upgrade bought in an earlier
    // session, put back as a saved game starts.
    void RestoreUpgrade();

  protected:
    void OnFirstFrame() override;
    // A lane loaded past its first frame: its pins, queue, bowler and rack from the fields,
    // without raising the player's and the spawner's limits or copying its indicators again.
    void OnResume() override;
    // What both first-frame and resume hooks find and reserve.
    void Wire();
    // Off the list of rising texts (it has faded).
    void ForgetFloatingText(const Text& text);
    // The rising texts' routines do not carry over a reload: their texts go at once (their
    // money was credited as they appeared).
    void FinishFloatingTexts();
    void OnFrame() override;
    void OnLateFrame() override;

  private:
    // The rack.
    void RaycastGetBall();
    void ShowHelpBalls();
    Routine AddBall(Ref<Transform> ball, int slot);
    Routine SortBalls(float duration);
    Vec3 SlotPosition(int slot) const;

    // Pins, play and score.
    void SetUpPins();
    void RaycastResetPins();
    // Stands `pin` on its rest pose, still, and counts it ready; the last one completes the
    // reset. Both the hand reset and the upgraded lane's refresh stand pins so.
    void RefreshPin(Pin& pin);
    void ResetComplete();
    void CountFallenPins();
    void ShowCounter();
    void SetCounter(const char* text, Color color);
    void SetCounterScore();
    int PinCount() const { return static_cast<int>(_pins.size()); }

    // The queue.
    Vec3 PlaceOf(int index) const;
    int IndexOf(const IBowler& customer) const;

    // Rewards: the amount form credits the player through the cash book, as a rack's or a
    // reset's reward (`flow`), and shows "+{0}$"; the message form only shows its message.
    // Both rise at `speed` pixels per second from `position` and fade.
    Routine RewardText(ICashBook::Flow flow, float amount, Vec3 position, float speed);
    Routine RewardText(Vec3 position, float speed, std::string message);
    Routine FloatText(Ref<Text> text, float speed);
    // A copy of the reward template showing `message` at `position`, or null without one.
    Text* MakeRewardText(Vec3 position, std::string message);
    // The main camera's projection of `world` raised by `height` (the origin without one).
    Vec3 ScreenPointAbove(Vec3 world, float height) const;

    // A caller error: stops a debug build with the lane's name (see GetBall, PlayEnd).
    void Refuse(const char* what) const;

    int _orderLimit = kDefaultOrderLimit;
    Ref<Text> _reward;          // template of the floating texts (screen canvas)
    Ref<Object> _helpBalls;     // indicator template, then its copy
    Ref<Object> _helpPins;      // indicator template, then its copy
    Ref<WorldText> _counter;    // score and status above the lane
    Ref<Transform> _pinsStack;  // the pins' parent; afterwards the point bowlers face
    Ref<Transform> _pointGetBall;
    Ref<BoxCollider> _pointResetPins;  // the reset box; its children are approach points
    Ref<BoxCollider> _pointBall;       // the rack box; slots run along its forward axis
    Ref<Transform> _order;             // head of the queue and the bowling spot
    Color _colorReady;
    Color _colorInGame;
    Color _colorAlert;
    Color _colorStrike;
    int _counterInt = 0;
    int _readyPinsCount = 0;
    int _ballLimit = kDefaultBallLimit;
    float _getBallDelay = kDefaultGetBallDelay;
    bool _getBallCooldown = false;
    bool _isPlay = false;
    bool _isUpgraded = false;
    // The bowler whose play is being scored (until its pins are reported); checked: reads
    // absent once the customer is destroyed.
    Ref<IBowler> _customerPlayer;
    // Run-time state: a scene starts a lane empty, and a dump holds the queue and the rack.
    std::vector<Pin> _pins;                     // made from the pin fields below
    std::vector<Ref<IBowler>> _orderCustomers;  // index 0 is the head
    std::vector<Ref<Transform>> _balls;         // first in, first out; front in slot 0
    // Set once the pins have left their parent: a dump of a running lane says so, and the
    // loader then does not ask for pins under the parent.
    bool _isPinsSetUp = false;
    // The pins' bodies and rest poses as scene fields, in _pins' order, so that a dump of a
    // running lane reloads with its pins (they have left their parent by then).
    std::vector<Ref<pinfall::Rigidbody>> _pinBodies;
    std::vector<Vec3> _pinRestPositions;
    std::vector<Quat> _pinRestRotations;
    // The reward texts rising over the lane, so that a reloaded lane can finish them.
    std::vector<Ref<Text>> _floatingTexts;

    PhysicsWorld* _physics = nullptr;  // the scene's, found at the first frame
    Ref<ParticleEffect> _effect;       // the lane's burst on a reset
    std::vector<Collider*> _hits;      // reused by both box queries
};

}  // namespace pinfall
