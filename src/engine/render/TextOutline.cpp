/*
 * Chooses an outline colour by the text's contrast with black and with white, and grows the
 * outline's width with the text size above a minimum.
 */
#include "engine/render/TextOutline.h"

#include <algorithm>

#include "platform/core/FloatMaths.h"

namespace pinfall {

float TextOutline::Luminance(Color c) {
    const auto linear = [](float v) {
        return v <= 0.04045f ? v / 12.92f : Pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float TextOutline::ContrastRatio(Color a, Color b) {
    const float la = Luminance(a);
    const float lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color TextOutline::For(Color c) {
    const float l = Luminance(c);
    // The two contrasts tie at a luminance of about 0.179; from there up the outline is dark.
    const bool dark = (l + 0.05f) / 0.05f >= 1.05f / (l + 0.05f);
    return dark ? Color{0.05f, 0.05f, 0.07f, c.a} : Color{1.0f, 1.0f, 1.0f, c.a};
}

float TextOutline::ScreenRim(float pixelSize) {
    // The minimum holds up to about 22 pixels; at 40 the rim is 3.6.
    return std::max(2.0f, pixelSize * 0.09f);
}

float TextOutline::WorldRim(int bakeSize) {
    return std::max(1.5f, static_cast<float>(bakeSize) * 0.08f);
}

}  // namespace pinfall
