/*
 * Turns a ScreenPanel into quads, triangles, rings and texts handed to a UiPainter, keeping no
 * state between calls. Order layers the picture: the dimming quad goes first, then each box as
 * rim, fill and label, and the gear last, so later pieces cover earlier ones. The boxes depend on
 * the panel being open; the gear depends only on its radius, and takes its lit colour from the
 * open flag.
 */
#include "engine/render/ScreenPanelPainter.h"

#include "engine/render/ScreenPanel.h"
#include "engine/render/UiPainter.h"
#include "platform/core/FloatMaths.h"

namespace pinfall {

namespace {

constexpr int kGearTeeth = 8;
constexpr float kPi = 3.14159265f;
const Color kDark{0.05f, 0.05f, 0.07f, 0.8f};
const Color kWhite{1.0f, 1.0f, 1.0f, 0.95f};

// A gear of `radius`: a toothed white wheel with a dark rim and a hole, so it reads over
// light floors and dark ones.
void AddGear(UiPainter& painter, Vec2 centre, float radius, float uiScale, bool lit) {
    const Color face = lit ? Color{1.0f, 0.85f, 0.3f, 1.0f} : kWhite;
    const float edge = 2.5f * uiScale;
    // Proportions follow the radius, while the edge follows the UI scale: radius 50 at scale 1
    // gives a body of 36, teeth 17 wide and a dark edge of 2.5.
    const float body = radius * 0.72f;
    const float toothHalfWidth = radius * 0.17f;
    for (int pass = 0; pass < 2; ++pass) {
        // The dark pass is the white one grown by the edge, drawn first underneath.
        const float grow = pass == 0 ? edge : 0.0f;
        const Color color = pass == 0 ? kDark : face;
        for (int tooth = 0; tooth < kGearTeeth; ++tooth) {
            float s = 0.0f;
            float c = 0.0f;
            SinCos(2.0f * kPi * static_cast<float>(tooth) / kGearTeeth, s, c);
            const Vec2 along{c, s};
            const Vec2 across{-s, c};
            const float w = toothHalfWidth + grow;
            // Starts the tooth inside the body, at 28.8 of 36 for radius 50, so no gap shows where
            // its flat base meets the round disc.
            const Vec2 base = centre + along * (body * 0.8f);
            const Vec2 tip = centre + along * (radius + grow);
            const Vec2 a = base + across * w;
            const Vec2 b = base - across * w;
            const Vec2 d = tip + across * w;
            const Vec2 e = tip - across * w;
            painter.AddTriangle(a, b, e, color);
            painter.AddTriangle(a, e, d, color);
        }
        painter.AddRing(centre, 0.0f, body + grow, color);
    }
    // The hole is painted over the face, not cut out: a dark ring, then a grey disc filling the
    // ring's inside.
    painter.AddRing(centre, radius * 0.3f - edge, radius * 0.3f, kDark);
    painter.AddRing(centre, 0.0f, radius * 0.3f - edge, {0.2f, 0.22f, 0.26f, 0.9f});
}

Color FillFor(ScreenPanel::Style style) {
    switch (style) {
        case ScreenPanel::Style::Frame:
            return {0.12f, 0.13f, 0.17f, 0.95f};
        case ScreenPanel::Style::Button:
            return {0.28f, 0.31f, 0.38f, 1.0f};
        case ScreenPanel::Style::Chosen:
            return {0.95f, 0.62f, 0.15f, 1.0f};
        // Draw adds no fill for labels, so the transparent colour below never reaches the painter
        // from there.
        case ScreenPanel::Style::Label:
            break;
    }
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

}  // namespace

void ScreenPanelPainter::Draw(UiPainter& painter, const ScreenPanel& panel, float uiScale,
                              int width, int height) {
    if (panel.open) {
        painter.AddQuad({0.0f, 0.0f}, {static_cast<float>(width), static_cast<float>(height)},
                        {0.0f, 0.0f, 0.0f, 0.45f});
        const float rim = 2.0f * uiScale;
        for (const ScreenPanel::Box& box : panel.boxes) {
            if (box.style != ScreenPanel::Style::Label) {
                // The rim is a larger quad under the fill: with a rim of 3, a box spanning 100 to
                // 200 gets a dark quad from 97 to 203.
                painter.AddQuad(box.min - Vec2{rim, rim}, box.max + Vec2{rim, rim}, kDark);
                painter.AddQuad(box.min, box.max, FillFor(box.style));
            }
            if (!box.label.empty()) {
                const Color text = box.style == ScreenPanel::Style::Chosen
                                       ? Color{0.1f, 0.08f, 0.05f, 1.0f}
                                       : Color{1.0f, 1.0f, 1.0f, 1.0f};
                painter.AddScreenText(box.label, panel.textPixels, (box.min + box.max) * 0.5f,
                                      Text::Alignment::Center, text,
                                      box.style == ScreenPanel::Style::Label);
            }
        }
    }
    if (panel.gearRadius > 0.0f) {
        AddGear(painter, panel.gearCentre, panel.gearRadius, uiScale, panel.open);
    }
}

}  // namespace pinfall
