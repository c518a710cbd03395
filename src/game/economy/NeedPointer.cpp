/*
 * Puts a pointer on the screen's edge toward something that needs the player but lies out of view.
 * Each late frame searches lanes, cafes and tills in a fixed order of urgency, and the first match
 * supplies both the kind of need and its world position. The kind decides visibility and label
 * text, and the position, projected through the camera, decides where the pointer sits and how its
 * arrow is turned. The search needs the player, so without one, a camera or a screen the pointer
 * is hidden.
 */
#include "game/economy/NeedPointer.h"

#include <algorithm>
#include <cmath>

#include "game/cafe/Cafe.h"
#include "game/economy/Cashier.h"
#include "game/lane/Track.h"
#include "game/player/Player.h"
#include "platform/core/FloatMaths.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Camera.h"
#include "platform/ui/IndicatorRule.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

namespace pinfall {

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

const char* LabelOf(NeedPointer::Need need) {
    switch (need) {
        case NeedPointer::Need::Balls:
            return "BALLS";
        case NeedPointer::Need::Pins:
            return "RESET";
        case NeedPointer::Need::Food:
            return "FOOD";
        case NeedPointer::Need::Cash:
            return "CASH";
        case NeedPointer::Need::None:
            break;
    }
    return "";
}

}  // namespace

const ComponentType& NeedPointer::StaticType() {
    // Cash is the upper bound for _need, so a need placed after it in the enum must move this
    // bound too.
    static const ComponentType type =
        ComponentTypeBuilder<NeedPointer>("NeedPointer")
            .PINFALL_FIELD(_pointer, Required("the screen element put on the edge") | Indicator())
            .PINFALL_FIELD(_arrow, Required("the arrow turned toward the need"))
            .PINFALL_FIELD(_label, Required("the text naming the need"))
            .PINFALL_FIELD(_margin, PixelSizeRange())
            .PINFALL_FIELD(_player)
            .PINFALL_FIELD(_need, CountRange(static_cast<double>(Need::Cash)))
            .Build();
    return type;
}

void NeedPointer::OnFirstFrame() {
    _player = GetScene().FindFirst<Player>();
    Show(Need::None);
}

void NeedPointer::OnLateFrame() {
    const Camera* camera = Camera::Main(GetScene());
    const Screen* screen = GetScene().FindService<Screen>();
    if (camera == nullptr || screen == nullptr || !_player) {
        Show(Need::None);
        return;
    }
    // Filled in only when a need is found, so it must not be read for None.
    Vec3 where;
    const Need need = FindNeedOutOfView(*camera, screen->Size(), where);
    Show(need);
    if (need != Need::None) {
        PointAt(*camera, screen->Size(), where);
    }
}

NeedPointer::Need NeedPointer::FindNeedOutOfView(const Camera& camera, Vec2 screen, Vec3& where) {
    const auto outOfView = [&](Vec3 point) {
        // Points exactly on the screen's border still count as in view; a depth of 0 or less is
        // out of view whatever x and y say.
        const Vec3 at = camera.WorldToScreenPoint(point);
        return at.z <= 0.0f || at.x < 0.0f || at.y < 0.0f || at.x > screen.x || at.y > screen.y;
    };
    GetScene().FindAll(lanes_);
    // The order of these loops is the ranking: any lane short of balls beats any pin reset. A need
    // already in view is passed over, so a lower one off screen can still be shown.
    for (const Track* lane : lanes_) {
        if (lane->BallCount() == 0 && lane->OrderCount() > 0 && outOfView(lane->GoTopUpBall())) {
            where = lane->GoTopUpBall();
            return Need::Balls;
        }
    }
    for (const Track* lane : lanes_) {
        const auto pins = static_cast<int>(lane->Pins().size());
        // With ten pins of which seven are ready, the lane needs a reset, unless it is upgraded or
        // in play. A lane with no pins never qualifies, as 0 is not below 0.
        if (!lane->IsUpgraded() && !lane->IsPlay() && lane->ReadyPinsCount() < pins) {
            const Vec3 reset = lane->GoResetPins(_player->GetTransform());
            if (outOfView(reset)) {
                where = reset;
                return Need::Pins;
            }
        }
    }
    GetScene().FindAll(cafes_);
    for (const Cafe* cafe : cafes_) {
        if (cafe->CurrentBoxes() == 0 && outOfView(cafe->GoTopUpBoxes())) {
            where = cafe->GoTopUpBoxes();
            return Need::Food;
        }
    }
    GetScene().FindAll(tills_);
    for (const Cashier* till : tills_) {
        const Transform* place = till->CashPlace();
        // A till without a cash place has nowhere to point to and is skipped.
        if (place != nullptr && !till->WaitingPiles().empty() && outOfView(place->Position())) {
            where = place->Position();
            return Need::Cash;
        }
    }
    return Need::None;
}

void NeedPointer::PointAt(const Camera& camera, Vec2 screen, Vec3 where) {
    const Vec3 at = camera.WorldToScreenPoint(where);
    const Vec2 centre = screen * 0.5f;
    Vec2 toward{at.x - centre.x, at.y - centre.y};
    if (at.z <= 0.0f) {
        // Behind the camera the projection mirrors through the centre.
        toward = toward * -1.0f;
    }
    const float length = std::sqrt(toward.x * toward.x + toward.y * toward.y);
    // A point that projects onto the centre gives no direction, and dividing by its length would
    // blow up. Such a place in front of the camera would be in view, so this serves one straight
    // behind it, and the pointer goes to the bottom.
    if (length < 1e-3f) {
        toward = {0.0f, -1.0f};
    } else {
        toward = toward * (1.0f / length);
    }
    const Screen* shown = GetScene().FindService<Screen>();
    // The margin grows with the screen's scale factor before it is used in screen coordinates.
    const float margin = _margin * (shown != nullptr ? shown->ScaleFactor() : 1.0f);
    // As far along `toward` as the screen less its margin allows, on whichever edge comes first.
    const float roomX = std::max(centre.x - margin, 0.0f);
    const float roomY = std::max(centre.y - margin, 0.0f);
    // A direction almost parallel to an edge never reaches it; the huge value lets the other axis
    // decide. Both cannot be huge, because the direction has length 1.
    const float alongX = std::abs(toward.x) > 1e-6f ? roomX / std::abs(toward.x) : 1e9f;
    const float alongY = std::abs(toward.y) > 1e-6f ? roomY / std::abs(toward.y) : 1e9f;
    // On a 1000 by 600 screen with margin 50 the room is 450 and 250. Toward (0.8, 0.6) that
    // allows 562.5 and 416.7, so the smaller wins and the pointer lands at about (833, 550).
    const float along = std::min(alongX, alongY);
    _pointer->SetPosition({centre.x + toward.x * along, centre.y + toward.y * along, 0.0f});
    // The arrow is drawn pointing up the screen; a turn about the screen's normal aims it.
    const float degrees = Atan2(-toward.x, toward.y) * kDegreesPerRadian;
    // Straight up gives 0 degrees, right gives -90 and left 90.
    _arrow->SetRotation(Quat::FromEuler(0.0f, 0.0f, degrees));
}

void NeedPointer::Show(Need need) {
    if (_pointer) {
        Object& element = _pointer->GetObject();
        // Checked before the early return below, so the element's visibility is put right even
        // when the need has not changed.
        if (element.ActiveSelf() != (need != Need::None)) {
            element.SetActive(need != Need::None);
        }
    }
    if (static_cast<int>(need) == _need) {
        return;
    }
    _need = static_cast<int>(need);
    // The text is written only when the need changes; hiding the pointer leaves the old text in
    // place.
    if (_label && need != Need::None) {
        _label->SetText(LabelOf(need));
    }
}

}  // namespace pinfall
