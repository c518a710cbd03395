#include <string>
#include <vector>

#include "game/GameSetup.h"
#include "game/economy/Cashier.h"
#include "game/economy/CashierPeople.h"
#include "game/economy/FirstSteps.h"
#include "game/economy/Ledger.h"
#include "game/economy/NeedPointer.h"
#include "game/economy/NewZone.h"
#include "game/economy/PaidZone.h"
#include "game/economy/SpawnHelper.h"
#include "game/economy/UnlockZone.h"
#include "game/economy/Upgrade.h"
#include "platform/core/Catalog.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"

namespace pinfall {

namespace {

// The lanes' class, found by name so that the rule holds whichever folder registers it.
constexpr const char* kLaneClass = "Track";

// Climbs from the type through its bases, so a class derived from the named one matches as well.
bool IsOfClassNamed(const ComponentType& type, const std::string& name) {
    for (const ComponentType* t = &type; t != nullptr; t = t->base) {
        if (t->name == name) {
            return true;
        }
    }
    return false;
}

// Bowling customers pay at the one staffed till they find, so a level with lanes (open or
// still locked) needs exactly one active, and no level may have two.
void CheckStaffedTill(const Scene& scene, std::vector<std::string>& problems) {
    const Object* lane = nullptr;
    std::vector<const Object*> tills;
    for (const auto& object : scene.Objects()) {
        // A template is not part of the running level, so neither a lane nor a till on one counts.
        if (object == nullptr || object->IsTemplate()) {
            continue;
        }
        for (const auto& component : object->Components()) {
            // The first lane found is enough: it triggers the rule and lends its name to the
            // message. Its active state is not checked, so a lane that is still locked counts too.
            if (lane == nullptr && IsOfClassNamed(component->Type(), kLaneClass)) {
                lane = object.get();
            }
            // Unlike a lane, a till counts only while it is enabled and its object is active in
            // the hierarchy. The cast also accepts classes derived from CashierPeople.
            if (dynamic_cast<const CashierPeople*>(component.get()) != nullptr &&
                object->ActiveInHierarchy() && component->Enabled()) {
                tills.push_back(object.get());
            }
        }
    }
    if (lane != nullptr && tills.empty()) {
        problems.push_back(std::string(kLaneClass) + " on '" + lane->Name() +
                           "': the scene has lanes but no active CashierPeople, the staffed "
                           "till where bowling customers pay");
    }
    if (tills.size() > 1) {
        std::string names;
        for (const Object* till : tills) {
            // The separator goes in front of every name but the first, so tills A and B read 'A',
            // 'B'.
            names += (names.empty() ? "'" : ", '") + till->Name() + "'";
        }
        problems.push_back(
            "the scene needs at most one active CashierPeople (the staffed till "
            "where bowling customers pay), found " +
            std::to_string(tills.size()) + ": " + names);
    }
}

// Paid zones put their price icons on the screen canvas, and unlock zones their paying
// areas under the world canvas: a level with zones must have the canvases they use.
void CheckZoneCanvases(const Scene& scene, std::vector<std::string>& problems) {
    const PaidZone* zone = nullptr;
    const UnlockZone* unlockZone = nullptr;
    bool screen = false;
    bool world = false;
    for (const auto& object : scene.Objects()) {
        if (object == nullptr) {
            continue;
        }
        for (const auto& c : object->Components()) {
            // A zone counts even while inactive, since an earlier zone's sale may switch it on
            // later. Canvases must be active and enabled now.
            if (const auto* paid = dynamic_cast<const PaidZone*>(c.get())) {
                // The first zone of whatever kind is kept for the screen message and the first
                // unlock zone for the world message, so the two may name different objects.
                zone = zone != nullptr ? zone : paid;
                if (unlockZone == nullptr) {
                    unlockZone = dynamic_cast<const UnlockZone*>(paid);
                }
            }
            if (const auto* canvas = dynamic_cast<const Canvas*>(c.get());
                canvas != nullptr && object->ActiveInHierarchy() && canvas->Enabled()) {
                (canvas->IsScreenOverlay() ? screen : world) = true;
            }
        }
    }
    // The two checks are independent: a scene with an unlock zone and no canvas at all gets both
    // problems.
    if (zone != nullptr && !screen) {
        problems.push_back(zone->Type().name + " on '" + zone->GetObject().Name() +
                           "': _icon needs the scene's screen canvas for the price, found none");
    }
    if (unlockZone != nullptr && !world) {
        problems.push_back("UnlockZone on '" + unlockZone->GetObject().Name() +
                           "': _collider goes under the scene's world canvas, found none");
    }
}

}  // namespace

void RegisterEconomyComponents(Catalog& catalog) {
    // Every scene of the game keeps its books of money from before its first hook.
    catalog.AddSceneService(&Ledger::Make);
    catalog.Register(Cashier::StaticType());
    catalog.Register(CashierPeople::StaticType());
    catalog.Rules().Add("staffed till", CheckStaffedTill);
    catalog.Register(UnlockZone::StaticType());
    catalog.Register(NewZone::StaticType());
    catalog.Register(Upgrade::StaticType());
    catalog.Register(SpawnHelper::StaticType());
    catalog.Register(FirstSteps::StaticType());
    catalog.Register(NeedPointer::StaticType());
    catalog.Rules().Add("paid zones' canvases", CheckZoneCanvases);
}

}  // namespace pinfall
