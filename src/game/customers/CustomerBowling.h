#pragma once

#include "game/customers/CustomerMode.h"
#include "game/customers/IEvent.h"
#include "platform/core/Ref.h"

namespace pinfall {

class Track;
class Cashier;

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

    explicit CustomerBowling(Customer& customer);

    // Picks a lane with room and joins its queue, or hands the customer back to its choice.
    void Init() override;
    bool IsCanAgain() const override { return true; }

    Track* GetTrack() const { return _track.Get(); }
    GameType Step() const { return _gameType; }
    bool IsPlay() const { return _isPlay; }
    int Reward() const { return _reward; }

  protected:
    float _offsetX = kDefaultOffsetX;
    bool _isPlay = false;   // true once the customer stands ready to throw
    Ref<Track> _track;      // the lane chosen in Init
    Ref<Cashier> _cashier;  // the staffed cashier
    GameType _gameType = GameType::Prepare;
    int _reward = 0;  // fallen pins the lane reported at the end of the play
};

}  // namespace pinfall
