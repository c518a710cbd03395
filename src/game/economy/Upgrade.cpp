/*
 * Takes payments while the player stands near a point and, once the price is reached, upgrades the
 * Track above the zone and removes the zone. The first frame replaces the icon template in _icon
 * with a copy on the screen, which every late frame places above the point again. A purchase ends
 * in OnTick, with a notice and an announcement; a saved one ends in DeliverSaved, with neither.
 */
#include "game/economy/Upgrade.h"

#include "game/lane/Track.h"
#include "game/player/Player.h"
#include "platform/core/Scene.h"
#include "platform/ui/Camera.h"
#include "platform/ui/IndicatorRule.h"

namespace pinfall {

const ComponentType& Upgrade::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<Upgrade>("Upgrade")
            .PINFALL_FIELD(_icon, Required("the price icon template") | Indicator())
            .PINFALL_FIELD(_point, Required("where the player stands to pay"))
            .PINFALL_FIELD(_cost, MoneyRange())
            .PINFALL_FIELD(_costPerTick, MoneyRange())
            .PINFALL_FIELD(_tick, TickRange())
            .PINFALL_FIELD(_costText)
            .PINFALL_FIELD(_player)
            .PINFALL_OPERATION(Unlock)
            .Validate([](const Upgrade& zone, std::vector<std::string>& problems) {
                CheckHasParent(zone, problems);
                // A zone without a parent is left to the check above, so it is not reported a
                // second time for its missing lane.
                if (zone.GetTransform().Parent() != nullptr && zone.Lane() == nullptr) {
                    problems.push_back(zone.Who() +
                                       "needs a Track among its parents, the lane it upgrades");
                }
                if (zone._icon && FindLabel(zone._icon->GetTransform()) == nullptr) {
                    problems.push_back(zone.Who() + "_icon (\"" + zone._icon->Name() +
                                       "\") needs a Text among its children, the price label");
                }
            })
            .Build();
    return type;
}

Track* Upgrade::Lane() const {
    const Transform* parent = GetTransform().Parent();
    // The search starts at the parent's object, so a Track on the zone's own object does not
    // count.
    return parent != nullptr ? parent->GetObject().GetComponentInParent<Track>() : nullptr;
}

void Upgrade::DeliverSaved() {
    if (Track* lane = Lane()) {
        lane->RestoreUpgrade();
    }
    // Until the first frame the icon is the template, which stays.
    if (IsPastFirstFrame() && _icon) {
        GetScene().Destroy(*_icon);
    }
    StopTicking();
    GetScene().Destroy(GetObject());
}

void Upgrade::OnResume() {
    // The icon field names the screen copy already; the tick starts again from its beginning.
    if (GetObject().IsDestroyPending()) {
        return;
    }
    FindPlayer();
    ShowPrice();
    StartTicking();
}

void Upgrade::OnFirstFrame() {
    if (GetObject().IsDestroyPending()) {
        return;  // delivered from a save: gone at the end of this frame, before it could show
    }
    FindPlayer();
    // From here on _icon names the copy, so later code can move and destroy it without touching
    // the template.
    _icon = CopyIconOntoScreen(_icon.Get());
    if (_icon) {
        _icon->SetActive(true);
    }
    ShowPrice();
    StartTicking();
}

void Upgrade::OnLateFrame() {
    if (_icon && _point) {
        PlaceIcon(_icon->GetTransform(), _iconAnchor, _point->Position());
    }
}

void Upgrade::OnTick() {
    // One payment per tick at most: the default price of 500, paid 1 at a time every 0.01 s, takes
    // 500 full payments, about five seconds.
    if (_point && IsPlayerNear(_point->Position())) {
        Pay();
    }
    if (!IsPriceReached()) {
        return;
    }
    if (Track* lane = Lane()) {
        const Vec3 point = _point ? _point->Position() : GetTransform().Position();
        const std::optional<Vec3> screen =
            ScreenAnchor::Above(kNoticeHeight).ScreenPoint(Camera::Main(GetScene()), point);
        // The upgrade does not depend on the notice: with no screen point for it, the lane is
        // still upgraded and gets zero as the position.
        lane->Upgrade(screen.value_or(Vec3::Zero()));
    }
    if (_icon) {
        // Ticking starts only after the icon was copied, so this destroys the screen copy and not
        // the template.
        GetScene().Destroy(*_icon);
    }
    // The repeating call ends with the zone.
    StopTicking();
    GetScene().Events().Announce(GameEventKind::ZoneBought, GetTransform().Position());
    GetScene().Destroy(GetObject());
}

}  // namespace pinfall
