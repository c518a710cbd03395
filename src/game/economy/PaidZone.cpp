/*
 * Carries a paid zone's repeating payment from the timer to the ledger and on to the price label.
 * StartTicking repeats Unlock, which runs the kind's OnTick while IsOpen holds. IsPlayerNear and
 * Pay both fail while _player is unset, so FindPlayer has to come before the first tick. Pay
 * lowers _cost, the one record of what is still owed, and ShowPrice writes it to the label, if one
 * is set.
 */
#include "game/economy/PaidZone.h"

#include "game/economy/Ledger.h"
#include "game/player/Player.h"
#include "game/player/UI.h"
#include "platform/core/Scene.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"

namespace pinfall {

void PaidZone::Unlock() {
    if (!IsOpen()) {
        return;
    }
    OnTick();
}

std::string PaidZone::PriceLabel(float cost) {
    return "$" + UI::FormatAmount(cost);
}

// A zone without a parent is its own root: the walk ends at once and the test of the parent
// passes.
bool PaidZone::IsOpen() const {
    const Transform* own = &GetTransform();
    const Transform* parent = own->Parent();
    const Transform* root = own;
    while (root->Parent() != nullptr) {
        root = root->Parent();
    }
    // Each by its own flag: a zone under an inactive grandparent still ticks.
    return GetObject().ActiveSelf() && (parent == nullptr || parent->GetObject().ActiveSelf()) &&
           root->GetObject().ActiveSelf();
}

void PaidZone::RestorePaid(float paid) {
    _cost -= paid;
    ShowPrice();
}

void PaidZone::FindPlayer() {
    _player = GetScene().FindFirst<Player>();
}

void PaidZone::ShowPrice() {
    if (Text* label = _costText.Get()) {
        label->SetText(PriceLabel(_cost));
    }
}

void PaidZone::StartTicking() {
    InvokeRepeating(&PaidZone::Unlock, _tick, _tick);
}

void PaidZone::StopTicking() {
    CancelInvoke(&PaidZone::Unlock);
}

bool PaidZone::IsPlayerNear(Vec3 point) const {
    const Player* player = _player.Get();
    return player != nullptr &&
           Distance(player->GetTransform().Position(), point) < kPresenceDistance;
}

// Debit comes before the price drops, so a refused payment leaves _cost and the label as they
// were. The price is not clamped: from 5 at 2 a payment it goes 3, 1, -1, so the third payment
// reaches it and 6 is paid in all.
bool PaidZone::Pay() {
    Ledger* book = Ledger::Of(GetScene());
    if (!_player || book == nullptr || !book->Debit(PaymentFlow(), _costPerTick, *this)) {
        return false;
    }
    _cost -= _costPerTick;
    ShowPrice();
    return true;
}

Object* PaidZone::CopyIconOntoScreen(Object* iconTemplate) {
    Canvas* screen = FindCanvas(GetScene(), true);
    if (iconTemplate == nullptr || screen == nullptr) {
        return nullptr;
    }
    Object& copy = GetScene().Copy(*iconTemplate, &screen->GetTransform());
    // The label is looked up in the copy, not in the template, so that later prices appear on the
    // icon that is on the screen.
    _costText = FindLabel(copy.GetTransform());
    return &copy;
}

Text* PaidZone::FindLabel(const Transform& icon) {
    return icon.GetObject().GetComponentInChildren<Text>(true);
}

Canvas* PaidZone::FindCanvas(const Scene& scene, bool screenOverlay) {
    for (Canvas* canvas : scene.FindAll<Canvas>()) {
        if (canvas->IsScreenOverlay() == screenOverlay) {
            return canvas;
        }
    }
    return nullptr;
}

void PaidZone::PlaceIcon(Transform& icon, const ScreenAnchor& anchor, Vec3 world) const {
    anchor.Place(icon, Camera::Main(GetScene()), world);
}

void PaidZone::CheckHasParent(const PaidZone& zone, std::vector<std::string>& problems) {
    if (zone.GetTransform().Parent() == nullptr) {
        problems.push_back(zone.Who() +
                           "needs a parent object: its tick pays only while the zone, its "
                           "parent and its root are active");
    }
}

std::string PaidZone::Who() const {
    return Type().name + " on '" + GetObject().Name() + "': ";
}

}  // namespace pinfall
