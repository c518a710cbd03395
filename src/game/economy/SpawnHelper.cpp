/*
 * Sells helpers one at a time at a spot where the player stands and pays. OnFirstFrame sets the
 * point up, gives the free helper, applies what a save put aside and starts the tick. OnTick takes
 * a payment and, once the price is reached, restores the full price and calls Spawn. Free, paid
 * and saved helpers all go through Spawn, which counts _limit down and shuts the point when it
 * reaches 0.
 */
#include "game/economy/SpawnHelper.h"

#include <utility>

#include "game/helpers/Helper.h"
#include "game/player/Player.h"
#include "game/player/UI.h"
#include "platform/core/Scene.h"
#include "platform/ui/IndicatorRule.h"

namespace pinfall {

namespace {
FieldRules HireLimitRange() {
    FieldRules rules = CountRange(SpawnHelper::kMostHires);
    rules.limits.why = "each helper plans its own way every frame; a crowd slows the game";
    return rules;
}
}  // namespace

const ComponentType& SpawnHelper::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<SpawnHelper>("SpawnHelper")
            .PINFALL_FIELD(_icon, RequiredAtStart("the price icon template") | Indicator())
            .PINFALL_FIELD(_spawnPoint, Required("where helpers appear and the player pays"))
            .PINFALL_FIELD(_helperTemplate, Required("the helper to hire") | StoredTemplate())
            .PINFALL_FIELD(_limit, HireLimitRange())
            .PINFALL_FIELD(_cost, MoneyRange())
            .PINFALL_FIELD(_costPerTick, MoneyRange())
            .PINFALL_FIELD(_tick, TickRange())
            .PINFALL_FIELD(_costDefault, MoneyRange())
            .PINFALL_FIELD(_costText)
            .PINFALL_FIELD(_player)
            .PINFALL_FIELD(_hired, WrittenByTheGame())
            .PINFALL_OPERATION(Unlock)
            .PINFALL_OPERATION(Spawn)
            .Validate([](const SpawnHelper& point, std::vector<std::string>& problems) {
                CheckHasParent(point, problems);
                if (point._limit > 0 && !(point._cost > 0.0f)) {
                    problems.push_back(point.Who() + "_cost must be more than 0 while helpers " +
                                       "are left to hire, found " + UI::FormatAmount(point._cost) +
                                       ": a free helper would be hired at every tick");
                }
                if (point._icon && FindLabel(point._icon->GetTransform()) == nullptr) {
                    problems.push_back(point.Who() + "_icon (\"" + point._icon->Name() +
                                       "\") needs a Text among its children, the price label");
                }
            })
            .Build();
    return type;
}

// _limit holds only the hires still left, so with 2 of 5 made the list gets room for 2 + 3.
// _costDefault is not taken from _cost again, because part of that price may be paid by now.
void SpawnHelper::OnResume() {
    // The icon copy, the free first helper and those hired are in the scene already; the
    // tick starts again from its beginning.
    _hired.reserve(_hired.size() + static_cast<std::size_t>(_limit));
    ShowPrice();
    FindPlayer();
    RestoreHires(std::exchange(_savedHires, 0));
    if (Enabled()) {
        PaidZone::RestorePaid(std::exchange(_savedPaid, 0.0f));
        StartTicking();
    }
}

void SpawnHelper::OnFirstFrame() {
    // Taken before saved payments come off the price, so that later helpers cost the full amount.
    _costDefault = _cost;
    _hired.reserve(static_cast<std::size_t>(_limit));
    // From here _icon is the copy on the screen, or null if none could be made. ShowPrice comes
    // after it because this call sets the label.
    _icon = CopyIconOntoScreen(_icon.Get());
    ShowPrice();
    FindPlayer();
    if (_icon) {
        _icon->SetActive(true);
    }
    Spawn();  // the first helper comes free
    RestoreHires(std::exchange(_savedHires, 0));
    // The hires above may have used up the limit, and Spawn has then disabled the point; starting
    // the tick would let a finished point take money again.
    if (Enabled()) {
        PaidZone::RestorePaid(std::exchange(_savedPaid, 0.0f));
        StartTicking();
    }
}

// Hires asked for before the first frame add up and wait, so that the free helper comes first: two
// calls with 1 spawn two helpers after it.
void SpawnHelper::RestoreHires(int count) {
    if (!HasStarted()) {
        _savedHires += count;
        return;
    }
    for (int i = 0; i < count; ++i) {
        Spawn();
    }
}

void SpawnHelper::RestorePaid(float paid) {
    if (!HasStarted()) {
        _savedPaid += paid;
        return;
    }
    if (Enabled()) {
        PaidZone::RestorePaid(paid);
    }
}

void SpawnHelper::OnLateFrame() {
    if (_icon && _spawnPoint) {
        PlaceIcon(_icon->GetTransform(), _iconAnchor, _spawnPoint->Position());
    }
}

// At a price of 10 and 4 a payment the price runs 6, 2, -2: the third payment hires, and the next
// helper costs 10, not 8.
void SpawnHelper::OnTick() {
    if (!_spawnPoint || !IsPlayerNear(_spawnPoint->Position()) || !Pay()) {
        return;
    }
    if (IsPriceReached()) {
        // The next helper costs the full price again; an overshoot is not carried over.
        _cost = _costDefault;
        GetScene().Events().Announce(GameEventKind::HelperHired, _spawnPoint->Position());
        Spawn();
    }
    // Pay has shown the price from before the reset, so the label is written again.
    ShowPrice();
}

void SpawnHelper::Spawn() {
    if (_limit <= 0 || !_helperTemplate) {
        return;
    }
    Scene& scene = GetScene();
    Object& copy = scene.Copy(_helperTemplate->GetObject());
    if (_spawnPoint) {
        copy.GetTransform().SetPosition(_spawnPoint->Position());
        copy.GetTransform().SetRotation(_spawnPoint->Rotation());
    }
    _hired.emplace_back(copy.GetComponent<Helper>());
    --_limit;
    if (_limit == 0) {
        // Finished: no icon, no more payments.
        if (_icon) {
            scene.Destroy(*_icon);
        }
        StopTicking();
        SetEnabled(false);
    }
}

}  // namespace pinfall
