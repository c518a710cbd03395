#pragma once

#include "platform/core/Math.h"

namespace pinfall {

// How every text is ringed so that it reads against whatever lies behind it: the outline's
// colour (black or white, whichever stands out more against the text's own) and its width.
// The painter draws with these, and the tests that hold texts to a contrast read them.
struct TextOutline {
    // Relative luminance of a colour, as the contrast-ratio formula takes it.
    static float Luminance(Color c);
    // The contrast ratio of two opaque colours, from 1 (the same) to 21 (black and white).
    static float ContrastRatio(Color a, Color b);
    // Black or white, whichever stands out more against `c`, with its alpha.
    static Color For(Color c);
    // The ring's width about a screen text drawn at `pixelSize`: about a tenth of its height,
    // two pixels at least.
    static float ScreenRim(float pixelSize);
    // The ring's width about a world text, in pixels of the size it is baked at.
    static float WorldRim(int bakeSize);
};

}  // namespace pinfall
