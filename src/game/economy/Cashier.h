#pragma once

#include <cstdint>
#include <vector>

#include "game/customers/ITill.h"
#include "game/economy/CashStack.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"

namespace pinfall {

class Player;
class UI;

// A till: customers' payments are cut into piles of cash stacked in rows and layers on a
// place beside it, and the player collects them one by one, newest first, while standing
// near that place. Each collected pile's icon flies to the screen's cash counter, and the
// money reaches the wallet when it arrives.
class Cashier : public Component, public ITill {
    PINFALL_COMPONENT(Cashier)
  public:
    // The player collects while closer than this to the cash place.
    static constexpr float kReach = 2.0f;
    // Length of an icon's flight; the money is credited halfway through it.
    static constexpr float kIconFlightSeconds = 1.0f;
    static constexpr float kCreditFraction = 0.5f;

    // Where a paying customer stands.
    Transform* Point() const override { return _point.Get(); }
    bool IsStaffed() const override { return false; }
    Lifeline* GetLifeline() const override { return Component::GetLifeline(); }
    // The place the piles lie on.
    Transform* CashPlace() const { return _cashPlace.Get(); }
    // Piles waiting to be collected, the newest last.
    const std::vector<CashStack>& WaitingPiles() const { return _cash; }
    // The column within its row of the next pile.
    int NextColumn() const { return _row; }
    // Every pile this till has made since the scene started, and their worth: the balance
    // books count the piles a player takes in the very frame they were made by these.
    std::uint64_t PilesMade() const { return _pilesMade; }
    double MoneyPiled() const { return _moneyPiled; }
    bool IsCollecting() const { return !_canAddCash; }
    // The worth of the piles taken from this till whose icons are still on their way to the
    // cash counter: money the player has earned that the wallet does not hold yet.
    double MoneyFlying() const { return _moneyFlying; }

    // A customer pays `money`: the payment plus the till's bonus percentage becomes piles
    // worth `_moneyInStack` each, the last one the rounded rest (a hundred piles at most: the
    // hundredth takes all the rest). The plain till ignores who
    // paid; a staffed till turns its figure toward them.
    void AddCash(Transform& customer, float money) override;
    // Every later payment grows by `modify` percent more.
    void AddModifer(int modify);
    // Ends the pause between two collected piles (delayed call "CanAddCash").
    void CanAddCash();

  protected:
    // Finds the screen's cash display and the player; a till loaded past its first frame
    // takes up its piles at once (TakeUpPiles), so that they are there from the start.
    void OnCreate() override;
    // A till loaded past its first frame: the flights that were in the air start again from
    // the beginning, as piles back on the stack to collect.
    void OnResume() override;
    // Collects the newest pile while the player is near the cash place, one per `_delay`.
    void OnLateFrame() override;

  private:
    // Takes one pile: hides it in the world, flies its icon to the cash counter and credits
    // the money when the icon has flown half its course.
    Routine GetCashToPlayer(CashStack stack);
    // Makes one pile worth `worth` at the next place of the stack, with its hidden icon.
    CashStack MakePile(float worth);
    // Puts a pile on the stack and on the field lists that a dump writes.
    void PushPile(CashStack stack);
    // The waiting piles again from the fields.
    void TakeUpPiles();
    // Off the lists of flights (its money arrived).
    void ForgetFlight(const RectTransform* icon);

    Ref<RectTransform> _icon;      // template of the icon that flies to the cash counter
    Ref<Transform> _cashTemplate;  // template of one pile
    Ref<Transform> _cashPlace;     // parent of the piles, and where the player must come
    Ref<Transform> _point;         // where a paying customer stands
    int _rowMax = 4;
    float _moneyInStack = 10.0f;
    int _modifer = 0;  // bonus in percent on every payment
    int _row = 0;
    float _delay = 0.01f;
    bool _canAddCash = true;
    Ref<Player> _player;  // found at creation
    Ref<UI> _ui;          // found at creation
    // The waiting piles, the newest on top (last).
    std::vector<CashStack> _cash;
    // The same piles as scene fields (entry i of each list is pile i), and the flights in
    // the air, so that a dump of a till reloads with the money still to collect.
    std::vector<Ref<Transform>> _pileObjects;
    std::vector<Ref<RectTransform>> _pileIcons;
    std::vector<float> _pileWorths;
    std::vector<Ref<RectTransform>> _flyingIcons;
    std::vector<float> _flyingWorths;
    // Run-time tallies, not scene fields: a dump reloads with them at 0.
    std::uint64_t _pilesMade = 0;
    double _moneyPiled = 0.0;
    double _moneyFlying = 0.0;
};

}  // namespace pinfall
