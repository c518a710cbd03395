#include "engine/render/TouchGuides.h"

#include <algorithm>
#include <cmath>

#include "engine/render/UiPainter.h"
#include "platform/core/Scene.h"

namespace pinfall {

namespace {

// The first-run hint and how long it takes to fade once the first drag has ended.
constexpr const char* kDragHint = "Drag to walk";
constexpr double kHintFadeSeconds = 0.8;
// Where the hint sits: this fraction of the screen up, below the figure and its labels.
constexpr float kHintHeight = 0.12f;

}  // namespace

void TouchGuides::Set(bool shown, float fullDragReferencePixels) {
    shown_ = shown;
    fullDragPixels_ = fullDragReferencePixels;
}

void TouchGuides::Draw(UiPainter& painter, const Scene& scene, float uiScale, int width,
                       int height) const {
    const Pointer& pointer = scene.GetPointer();
    const Color dark{0.05f, 0.05f, 0.07f, 0.55f};
    if (pointer.IsHeld() && !pointer.IsSteered()) {
        // The virtual joystick: a ring where the drag began, a knob where the finger is,
        // held inside the ring (its radius is the drag at full speed).
        const Vec2 centre = pointer.PressPosition();
        const float radius = fullDragPixels_ * uiScale;
        Vec2 knob = pointer.Position();
        const Vec2 d = knob - centre;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        if (length > radius) {
            knob = centre + d * (radius / length);
        }
        // A white band with thin dark edges, so it shows on light floors and dark ones.
        const float band = 7.0f * uiScale;
        const float edge = 2.0f * uiScale;
        const float inner = radius - band * 0.5f;
        const float outer = radius + band * 0.5f;
        painter.AddRing(centre, 0.0f, inner - edge, {1.0f, 1.0f, 1.0f, 0.12f});
        painter.AddRing(centre, inner - edge, inner, dark);
        painter.AddRing(centre, outer, outer + edge, dark);
        painter.AddRing(centre, inner, outer, {1.0f, 1.0f, 1.0f, 0.9f});
        painter.AddRing(knob, 0.0f, 34.0f * uiScale, {0.05f, 0.05f, 0.07f, 0.7f});
        painter.AddRing(knob, 0.0f, 30.0f * uiScale, {1.0f, 1.0f, 1.0f, 0.95f});
    }
    const double released = pointer.FirstReleaseTime();
    float alpha = 1.0f;
    if (released >= 0.0) {
        alpha = 1.0f - static_cast<float>((scene.GetTime().time - released) / kHintFadeSeconds);
    }
    if (alpha > 0.0f && !pointer.IsHeld()) {
        painter.AddScreenText(
            kDragHint, 40.0f * uiScale,
            {static_cast<float>(width) * 0.5f, static_cast<float>(height) * kHintHeight},
            Text::Alignment::Center, {1.0f, 1.0f, 1.0f, std::min(alpha, 1.0f)}, true);
    }
}

}  // namespace pinfall
