#pragma once

namespace pinfall {

struct ScreenPanel;
class UiPainter;

// Paints a ScreenPanel over everything else on the screen: the gear always, the dimmed
// picture and the panel's boxes while it is open.
class ScreenPanelPainter {
  public:
    // Paints `panel` on a screen of `width` x `height` pixels at the HUD's `uiScale`.
    static void Draw(UiPainter& painter, const ScreenPanel& panel, float uiScale, int width,
                     int height);
};

}  // namespace pinfall
