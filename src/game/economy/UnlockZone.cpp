/*
 * Takes the player's money in small payments and, once the price is reached, shows what was sold
 * and removes the zone. Creation hides the goods, the first frame looks up the physics world,
 * label, player and canvases and starts the tick, and each tick looks for the player in the paying
 * area, pays and checks the price. A purchase and a saved game both end in Deliver, which differs
 * between them only in the help arrow and the announcement.
 */
#include "game/economy/UnlockZone.h"

#include "game/player/Player.h"
#include "game/shared/PhysicsLayers.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/IndicatorRule.h"

namespace pinfall {

const ComponentType& UnlockZone::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<UnlockZone>("UnlockZone")
            .PINFALL_FIELD(_isNeedUnlock)
            .PINFALL_FIELD(_collider, Required("the paying area") | Indicator() | MovedAtRunTime() |
                                          DestroyedAtRunTime())
            .PINFALL_FIELD(_unlockNextObject)
            .PINFALL_FIELD(_buyObject, Required("what the zone sells") | HiddenAtRunTime())
            .PINFALL_FIELD(_icon, Required("the price icon") | Indicator() | MovedAtRunTime() |
                                      DestroyedAtRunTime())
            .PINFALL_FIELD(_cost, MoneyRange())
            .PINFALL_FIELD(_costPerTick, MoneyRange())
            .PINFALL_FIELD(_tick, TickRange())
            .PINFALL_FIELD(_costText)
            .PINFALL_FIELD(_player)
            .PINFALL_FIELD(_worldCanvas)
            .PINFALL_OPERATION(Unlock)
            .Validate([](const UnlockZone& zone, std::vector<std::string>& problems) {
                CheckHasParent(zone, problems);
                // A missing icon is left to the Required rule above; this reports an icon without
                // a label, using the same search that fills _costText at the first frame.
                if (zone._icon && FindLabel(*zone._icon) == nullptr) {
                    problems.push_back(zone.Who() + "_icon (\"" + zone._icon->GetObject().Name() +
                                       "\") needs a Text among its children, the price label");
                }
            })
            .Build();
    return type;
}

void UnlockZone::OnCreate() {
    if (!_isNeedUnlock) {
        // Not for sale: what it would sell stays as the scene has it.
        GetScene().Destroy(GetObject());
        return;
    }
    if (_buyObject) {
        _buyObject->SetActive(false);
    }
}

void UnlockZone::OnFirstFrame() {
    // Destruction is only pending until the end of the frame, so this call can still reach a zone
    // that is on its way out; going on would start its tick.
    if (GetObject().IsDestroyPending()) {
        return;  // not for sale: gone at the end of this frame, before it could show
    }
    Scene& scene = GetScene();
    _physics = scene.FindService<PhysicsWorld>();
    _hits.reserve(4);
    if (_icon) {
        _costText = FindLabel(*_icon);
    }
    ShowPrice();
    FindPlayer();
    if (_icon) {
        if (Canvas* screen = FindCanvas(scene, true)) {
            _icon->SetParent(&screen->GetTransform(), true);
            // At the canvas's own scale, as every other screen element: keeping the world
            // scale of the zone it came from would undo the canvas's scaling to the screen.
            _icon->SetLocalScale(Vec3::One());
        }
        // The move keeps the icon's world rotation, so it is cleared after the move, not before.
        _icon->SetRotation(Quat::Identity());
    }
    if (Canvas* world = FindCanvas(scene, false)) {
        _worldCanvas = &world->GetTransform();
    }
    // Once under the canvas the area is no longer below the zone, so Deliver destroys it
    // separately.
    if (_collider && _worldCanvas) {
        _collider->GetTransform().SetParent(_worldCanvas.Get(), true);
    }
    StartTicking();
}

void UnlockZone::OnLateFrame() {
    if (_icon && _collider) {
        PlaceIcon(*_icon, _iconAnchor, _collider->GetTransform().Position());
    }
}

void UnlockZone::OnTick() {
    if (_collider && _physics != nullptr && _player) {
        const Transform& area = _collider->GetTransform();
        // Centred on the area's transform (not its bounds), half its own unscaled size.
        _physics->OverlapBox(area.Position(), _collider->Size() * 0.5f, area.Rotation(),
                             layers::kCarrierMask, _hits);
        const Transform* player = &_player->GetTransform();
        for (const Collider* hit : _hits) {
            // The mask can match other carriers, so only colliders on the player's own object pay,
            // each one once per tick. With the default price of 10, paid 1 at a time every 0.1 s,
            // one collider needs ten full payments, about a second.
            if (&hit->GetTransform() == player) {
                Pay();
            }
        }
    }
    // Checked outside the area test, so a price already reached delivers even with the player
    // elsewhere.
    if (IsPriceReached()) {
        Deliver(true);
    }
}

void UnlockZone::DeliverSaved() {
    Deliver(false);
}

void UnlockZone::Deliver(bool boughtNow) {
    Scene& scene = GetScene();
    if (_buyObject) {
        _buyObject->SetActive(true);
    }
    if (Object* next = _unlockNextObject.Get()) {
        // ActiveSelf must be read before the SetActive below, or the arrow would never be set; a
        // next object that is already open gets no arrow.
        if (boughtNow && !next->ActiveSelf() && _player) {
            _player->SetArrowTarget(&next->GetTransform());
        }
        next->SetActive(true);
    }
    if (_icon) {
        scene.Destroy(_icon->GetObject());
    }
    if (_collider) {
        scene.Destroy(_collider->GetObject());
    }
    // The repeating call ends with the zone.
    StopTicking();
    if (boughtNow) {
        scene.Events().Announce(GameEventKind::ZoneBought, GetTransform().Position());
    }
    scene.Destroy(GetObject());
}

}  // namespace pinfall
