#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace pinfall {

// What the window layer puts over the HUD for the renderer to paint: a gear button in a
// corner and, while open, a panel of labelled boxes over a dimmed picture. Positions are
// screen pixels, origin bottom-left. Whoever owns it rebuilds it only when it changes.
struct ScreenPanel {
    // How a box is painted: the panel's frame, a button, the chosen one of a row of buttons,
    // or a label without a background.
    enum class Style { Frame, Button, Chosen, Label };

    // One rectangle of the panel, with its text centred in it.
    struct Box {
        Vec2 min;
        Vec2 max;
        std::string label;
        Style style = Style::Button;
    };

    Vec2 gearCentre;
    float gearRadius = 0.0f;  // 0: no gear
    bool open = false;
    float textPixels = 24.0f;
    std::vector<Box> boxes;  // painted in order, only while open
};

}  // namespace pinfall
