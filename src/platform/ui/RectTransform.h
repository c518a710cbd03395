#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace pinfall {

class Screen;

// The rectangle of a screen element on the screen canvas.
//
// The element's transform is the truth: its world position's x and y are the pixel
// position of the element's pivot, origin bottom-left, and the renderer draws it there.
// Game code may set that position freely (e.g. to a camera's world-to-screen point).
//
// Anchors pin an element to a point of its parent's rectangle (the whole screen, in the
// canvas's reference pixels, for a child of the canvas; the parent element's rectangle
// otherwise), given as fractions: (0, 0) is bottom-left, (0.5, 1) top centre. In a scene file
// an element's local position is its offset from that anchor point. When the element is
// created, and whenever the screen size changes, its local position is moved by anchor x (the
// parent's size change), so the offset from the anchor stays: a cash total anchored top centre
// at (0, -60) stays 60 reference pixels below the top centre on any window (120 screen pixels
// at 1080 x 1920). Elements with the default anchor (0, 0) are never moved by layout.
// `layoutSize` records the parent size the position was last laid out for ((0, 0) in a scene
// file: not yet laid out), so copies of laid-out elements are not shifted twice.
class RectTransform : public Component {
    PINFALL_COMPONENT(RectTransform)
  public:
    ~RectTransform() override;

    // Fractions of the parent's rectangle; only x and y are used.
    void SetAnchor(Vec2 anchor) { _anchor = {anchor.x, anchor.y, 0.0f}; }
    // The fraction of the element's own rectangle its position stands for; (0.5, 0.5) is
    // the centre.
    Vec2 Pivot() const { return {_pivot.x, _pivot.y}; }
    void SetPivot(Vec2 pivot) { _pivot = {pivot.x, pivot.y, 0.0f}; }
    // Width and height in reference pixels, before the transform's (and canvas's) scale.
    Vec2 Size() const { return {_size.x, _size.y}; }
    void SetSize(Vec2 size) { _size = {size.x, size.y, 0.0f}; }

    // The pixel position of the pivot (the transform's world x and y).
    Vec2 ScreenPosition() const;
    // The element's rectangle in pixels, with the transform's scale applied.
    Vec2 ScreenMin() const;
    Vec2 ScreenMax() const;

    // Moves the element for the current size of its parent (see above). Called on creation
    // and by Screen on resize.
    void Layout(const Screen& screen);

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    Vec3 _anchor = Vec3::Zero();          // scene field, x and y used
    Vec3 _pivot = {0.5f, 0.5f, 0.0f};     // scene field, x and y used
    Vec3 _size = {100.0f, 100.0f, 0.0f};  // scene field, x and y used
    Vec3 _layoutSize = Vec3::Zero();      // scene field, x and y used
    Screen* screen_ = nullptr;            // the screen it registered with
};

}  // namespace pinfall
