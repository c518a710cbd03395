#include "game/economy/Cashier.h"

#include <algorithm>
#include <cmath>

#include "game/economy/Ledger.h"
#include "game/player/Player.h"
#include "game/player/UI.h"
#include "game/shared/ScreenAnchor.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Camera.h"

namespace pinfall {

namespace {
// Piles stand this far apart, in their own size, along the place's x and y axes.
constexpr float kColumnSpacingDivisor = 1.8f;
constexpr float kLayerSpacingDivisor = 3.8f;
// The most piles one payment makes: a payment worth more than this many piles puts the rest
// on the last one, so that no price or bonus can flood the floor with objects.
constexpr int kMostPilesPerPayment = 100;

// A pile's worth: from a whole unit, so that a payment makes few piles and the rest
// rounding to a whole amount loses at most a half, up to what the wallet holds.
FieldRules PileWorthRange() {
    FieldRules rules = InRange(1.0, bounds::kMoney);
    rules.limits.why =
        "a pile below 1 cuts a payment into a flood of piles; above, the wallet could not hold "
        "it to the unit";
    return rules;
}
}  // namespace

const ComponentType& Cashier::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<Cashier>("Cashier")
            .PINFALL_FIELD(
                _icon, Required("the cash icon that flies to the cash counter") | StoredTemplate())
            .PINFALL_FIELD(_cashTemplate,
                           Required("the template of one cash pile") | StoredTemplate())
            .PINFALL_FIELD(_cashPlace, Required("where the piles lie"))
            .PINFALL_FIELD(_point, Required("where a paying customer stands"))
            .PINFALL_FIELD(_rowMax, InRange(1.0, 1000.0))
            .PINFALL_FIELD(_moneyInStack, PileWorthRange())
            .PINFALL_FIELD(_modifer, InRange(-100.0, 1000.0))
            .PINFALL_FIELD(_row, CountRange(1000))
            .PINFALL_FIELD(_delay, SecondsRange())
            .PINFALL_FIELD(_canAddCash, ReadyFlag())  // set in dumps
            .PINFALL_FIELD(_player)
            .PINFALL_FIELD(_ui)
            .PINFALL_FIELD(_pileObjects, WrittenByTheGame())
            .PINFALL_FIELD(_pileIcons, WrittenByTheGame())
            .PINFALL_FIELD(_pileWorths, MoneyRange() | WrittenByTheGame())
            .PINFALL_FIELD(_flyingIcons, WrittenByTheGame())
            .PINFALL_FIELD(_flyingWorths, MoneyRange() | WrittenByTheGame())
            .PINFALL_OPERATION(CanAddCash)
            .Validate([](const Cashier& till, std::vector<std::string>& problems) {
                const std::string who = till.Type().name + " on '" + till.GetObject().Name() + "'";
                if (till._icon && till._icon->GetObject().ActiveSelf()) {
                    problems.push_back(who +
                                       ": _icon (the cash icon that flies to the cash "
                                       "counter) '" +
                                       till._icon->GetObject().Name() +
                                       "' must be inactive, so its copies stay hidden until "
                                       "a pile is collected");
                }
            })
            .Lasting()
            .Build();
    return type;
}

void Cashier::OnCreate() {
    _ui = GetScene().FindFirst<UI>();
    _player = GetScene().FindFirst<Player>();
    if (IsPastFirstFrame()) {
        TakeUpPiles();
    }
}

void Cashier::AddModifer(int modify) {
    // A percentage added to later payments; piles already lying there keep the worth they were
    // made with.
    _modifer += modify;
}

void Cashier::CanAddCash() {
    _canAddCash = true;
}

void Cashier::AddCash(Transform& /*customer*/, float money) {
    const float total = money * static_cast<float>(_modifer) / 100.0f + money;
    const float ratio = total / _moneyInStack;
    // A payment that is not a number would make piles without end or poison the wallet.
    if (!(ratio > 0.0f) || !std::isfinite(ratio)) {
        return;
    }
    float remainder = total;
    int made = 0;
    do {
        float worth = 0.0f;
        if (remainder >= _moneyInStack && made + 1 < kMostPilesPerPayment) {
            worth = _moneyInStack;
            remainder -= _moneyInStack;
        } else {
            // The rest rounds to the nearest whole amount, a half to the even neighbour.
            worth = std::nearbyint(remainder);
        }
        PushPile(MakePile(worth));
        ++_pilesMade;
        _moneyPiled += worth;

        if (++_row >= _rowMax) {
            _row = 0;
        }
        ++made;
    } while (ratio > static_cast<float>(made) && made < kMostPilesPerPayment);
    // Every pile waiting here flies to the player in a routine of its own, and is on the
    // lists of flights meanwhile: room for them now, in a frame that copies anyway.
    ReserveRoutines(_cash.size());
    _flyingIcons.reserve(_flyingIcons.size() + _cash.size());
    _flyingWorths.reserve(_flyingWorths.size() + _cash.size());
}

CashStack Cashier::MakePile(float worth) {
    Scene& scene = GetScene();
    const Vec3 size = _cashTemplate->LocalScale();
    const int column = _row;
    const int layer = static_cast<int>(_cash.size()) / _rowMax;

    Object& pile = scene.Copy(_cashTemplate->GetObject(), _cashPlace.Get());
    pile.SetActive(true);
    pile.GetTransform().SetLocalRotation(Quat::Identity());
    pile.GetTransform().SetLocalPosition(
        {static_cast<float>(column) * size.x / kColumnSpacingDivisor,
         static_cast<float>(layer) * size.y / kLayerSpacingDivisor, 0.0f});

    // The icon waits hidden behind the other screen elements until the pile is taken.
    RectTransform* icon = nullptr;
    if (_ui) {
        Object& copy = scene.Copy(_icon->GetObject(), &_ui->GetTransform());
        copy.GetTransform().SetAsFirstSibling();
        icon = copy.GetComponent<RectTransform>();
    }
    return CashStack{icon, &pile.GetTransform(), worth};
}

void Cashier::PushPile(CashStack stack) {
    _pileObjects.push_back(stack.Transform);
    _pileIcons.push_back(stack.Icon);
    _pileWorths.push_back(stack.Money);
    _cash.push_back(std::move(stack));
}

void Cashier::ForgetFlight(const RectTransform* icon) {
    for (std::size_t i = 0; i < _flyingIcons.size(); ++i) {
        if (_flyingIcons[i].Get() == icon) {
            _flyingIcons.erase(_flyingIcons.begin() + static_cast<std::ptrdiff_t>(i));
            _flyingWorths.erase(_flyingWorths.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void Cashier::TakeUpPiles() {
    const std::size_t piles =
        std::min({_pileObjects.size(), _pileIcons.size(), _pileWorths.size()});
    _cash.clear();
    for (std::size_t i = 0; i < piles; ++i) {
        _cash.push_back(CashStack{_pileIcons[i], _pileObjects[i], _pileWorths[i]});
    }
    ReserveRoutines(_cash.size());
}

void Cashier::OnResume() {
    // A flight's routine does not carry over: its pile goes back on the stack, to be
    // collected again, and the money it carried is credited then (not yet, not twice).
    std::vector<float> worths = std::move(_flyingWorths);
    for (const Ref<RectTransform>& icon : _flyingIcons) {
        if (icon) {
            GetScene().Destroy(icon->GetObject());
        }
    }
    _flyingIcons.clear();
    _flyingWorths.clear();
    for (float worth : worths) {
        PushPile(MakePile(worth));
        ++_pilesMade;
        _moneyPiled += worth;
        if (++_row >= _rowMax) {
            _row = 0;
        }
    }
    ReserveRoutines(_cash.size());
}

void Cashier::OnLateFrame() {
    if (!_canAddCash || !_player || !_cashPlace) {
        return;
    }
    if (!(Distance(_player->GetTransform().Position(), _cashPlace->Position()) < kReach)) {
        return;
    }
    if (_cash.empty()) {
        return;
    }
    CashStack stack = std::move(_cash.back());
    _cash.pop_back();
    _pileObjects.pop_back();
    _pileIcons.pop_back();
    _pileWorths.pop_back();
    _flyingIcons.push_back(stack.Icon);
    _flyingWorths.push_back(stack.Money);
    if (stack.Transform) {
        GetScene().Events().Announce(GameEventKind::PileCollected, stack.Transform->Position(),
                                     stack.Money);
    }
    _moneyFlying += stack.Money;
    StartRoutine(GetCashToPlayer(std::move(stack)));
    _canAddCash = false;
    Invoke(&Cashier::CanAddCash, _delay);
}

Routine Cashier::GetCashToPlayer(CashStack stack) {
    if (_row > 0) {
        --_row;
    }
    float t = 0.0f;
    const float duration = kIconFlightSeconds;
    Scene& scene = GetScene();
    if (stack.Icon) {
        stack.Icon->GetObject().SetActive(true);
        if (stack.Transform) {
            ScreenAnchor{}.Place(stack.Icon->GetTransform(), Camera::Main(scene),
                                 stack.Transform->Position());
        }
    }
    if (stack.Transform) {
        scene.Destroy(stack.Transform->GetObject());
    }
    while (t < duration * kCreditFraction) {
        // Starts still and chases the counter ever faster.
        const RectTransform* counter = _ui ? _ui->Cash() : nullptr;
        if (stack.Icon && counter != nullptr) {
            Transform& icon = stack.Icon->GetTransform();
            const float fraction = std::min((t / duration) * (t / duration), 1.0f);
            icon.SetPosition(Lerp(icon.Position(), counter->GetTransform().Position(), fraction));
        }
        co_await NextFrame{};
        t += scene.GetTime().deltaTime;
    }
    _moneyFlying -= stack.Money;
    ForgetFlight(stack.Icon.Get());
    Ledger* book = Ledger::Of(scene);
#ifdef PINFALL_PLANTED_FAULT_DROP_PILE
    // A build made to prove that the soak's books catch lost money: the first pile any
    // player takes never reaches the wallet. Never part of the game itself.
    static bool dropped = false;
    if (!dropped) {
        dropped = true;
        stack.Money = 0.0f;
    }
#endif
    if (_player && book != nullptr) {
        book->Credit(ICashBook::Flow::TillPile, stack.Money, *this);
#ifdef PINFALL_PLANTED_FAULT_CREDIT_PILE_TWICE
        // A build made to prove that the soak's books catch money made from nothing: the
        // first pile any player takes is credited twice. Never part of the game itself.
        static bool doubled = false;
        if (!doubled) {
            doubled = true;
            book->Credit(ICashBook::Flow::TillPile, stack.Money, *this);
        }
#endif
    }
    if (stack.Icon) {
        scene.Destroy(stack.Icon->GetObject());
    }
}

}  // namespace pinfall
