/*
 * Keeps a screen rectangle in place when the rectangle around it changes size. On creation an
 * element registers itself with the scene's Screen, which holds a plain pointer until OnDestroy
 * takes it back and calls Layout when the screen is resized. Layout works by difference: it shifts
 * the local position by what the change in parent size calls for and remembers that size in
 * _layoutSize for the next time.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/ComponentType.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Screen.h"

namespace pinfall {

const ComponentType& RectTransform::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<RectTransform>("RectTransform")
            .Field("anchor", &RectTransform::_anchor, InRange(-100.0, 100.0))
            .Field("pivot", &RectTransform::_pivot, InRange(-100.0, 100.0))
            .Field("size", &RectTransform::_size, PixelSizeRange())
            .Field("layoutSize", &RectTransform::_layoutSize, PixelSizeRange())
            .Build();
    return type;
}

RectTransform::~RectTransform() = default;

Vec2 RectTransform::ScreenPosition() const {
    Vec3 p = GetTransform().Position();
    return {p.x, p.y};
}

Vec2 RectTransform::ScreenMin() const {
    Vec3 scale = GetTransform().LossyScale();
    Vec2 p = ScreenPosition();
    // The pivot is the fraction of the size that lies below the position: at x 300 with pivot 0.5,
    // size 100 and scale 2, the edges are 200 here and 400 in ScreenMax.
    return {p.x - _pivot.x * _size.x * scale.x, p.y - _pivot.y * _size.y * scale.y};
}

Vec2 RectTransform::ScreenMax() const {
    Vec3 scale = GetTransform().LossyScale();
    Vec2 p = ScreenPosition();
    return {p.x + (1.0f - _pivot.x) * _size.x * scale.x,
            p.y + (1.0f - _pivot.y) * _size.y * scale.y};
}

void RectTransform::Layout(const Screen& screen) {
    const Transform* parent = GetTransform().Parent();
    if (parent == nullptr) {
        return;
    }
    // The parent's rectangle: the whole screen for a screen canvas, else the parent element.
    Vec2 parentSize;
    Vec2 parentPivot;
    const Object& parentObject = parent->GetObject();
    if (const auto* element = parentObject.GetComponent<RectTransform>()) {
        parentSize = element->Size();
        parentPivot = element->Pivot();
    } else if (const auto* canvas = parentObject.GetComponent<Canvas>();
               canvas != nullptr && canvas->IsScreenOverlay()) {
        parentSize = screen.ReferenceSize();  // the canvas is scaled to the screen
    } else {
        return;  // not on a screen rectangle: nothing to anchor to
    }
    // Only the growth since the last layout counts: anchor 1 under a parent pivot of 0.5, with the
    // parent going from 800 to 1000 wide, moves the element by 0.5 * 200 = 100.
    Vec3 change = {(_anchor.x - parentPivot.x) * (parentSize.x - _layoutSize.x),
                   (_anchor.y - parentPivot.y) * (parentSize.y - _layoutSize.y), 0.0f};
    // Must follow the computation above, which needs the old size; a repeated call with the same
    // parent size then shifts nothing.
    _layoutSize = {parentSize.x, parentSize.y, 0.0f};
    if (change.x != 0.0f || change.y != 0.0f) {
        Transform& transform = GetTransform();
        transform.SetLocalPosition(transform.LocalPosition() + change);
    }
}

void RectTransform::OnCreate() {
    screen_ = GetScene().FindService<Screen>();
    if (screen_ != nullptr) {
        screen_->AddElement(*this);
        // One loaded from a dump stands where the game laid it out (or left it).
        if (!IsPastFirstFrame()) {
            Layout(*screen_);
        }
    }
}

void RectTransform::OnDestroy() {
    if (screen_ != nullptr) {
        screen_->RemoveElement(*this);
        screen_ = nullptr;
    }
}

}  // namespace pinfall
