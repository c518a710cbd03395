#pragma once

#include <array>

#include "app/SaveGame.h"
#include "engine/render/ScreenPanel.h"
#include "platform/core/Math.h"

namespace pinfall {

class PointerRouter;

// The window's settings: a gear in the HUD's top-right corner opens a small panel with the
// effects' and the music's volume (steps of 10), the drawing quality, resume and quit. It
// is laid out for the screen's size, hit-tested and changed here, without a window; the
// renderer paints Look(). While it is open the game stands still, and every press is the
// panel's.
class SettingsPanel {
  public:
    // What a press lands on.
    enum class Control {
        None,  // the game's: the panel is closed and the press is off the gear
        Gear,
        EffectsDown,
        EffectsUp,
        MusicDown,
        MusicUp,
        QualityLow,
        QualityMedium,
        QualityHigh,
        QualityAuto,
        Resume,
        Quit,
        Backdrop,  // the open panel's background or the dimmed picture round it
    };
    static constexpr int kVolumeStep = 10;

    explicit SettingsPanel(const SaveGame::Settings& settings);

    // Lays the gear and the panel out for a screen of `width` x `height` pixels.
    void SetScreen(int width, int height);
    // Where a press at `at` (screen pixels, origin bottom-left) lands.
    Control ControlAt(Vec2 at) const;
    // A press at `at`: true when it is the panel's (on the gear, or anywhere while open), which
    // then does what the control does; false when it is the game's.
    bool Press(Vec2 at);
    // Opens the panel (as the gear does).
    void Open();

    // Has `router` hand the panel the presses that are its own.
    void Attach(PointerRouter& router);

    bool IsOpen() const { return open_; }
    bool QuitAsked() const { return quitAsked_; }
    const SaveGame::Settings& Settings() const { return settings_; }
    // True once after the panel opened, for the window to let go of what steers the game.
    bool TakeOpened();
    // True once after a press changed the settings (and whenever else they changed since).
    bool TakeSettingsChanged();
    // True once after the panel looks different (opened, closed, a value changed, a resize).
    bool TakeLookChanged();
    // What the renderer paints.
    const ScreenPanel& Look() const { return look_; }

  private:
    // A control's rectangle on the screen.
    struct Area {
        Control control;
        Vec2 min;
        Vec2 max;
    };

    void Do(Control control);
    void Rebuild();

    SaveGame::Settings settings_;
    int width_ = 0;
    int height_ = 0;
    bool open_ = false;
    bool quitAsked_ = false;
    bool opened_ = false;
    bool settingsChanged_ = false;
    bool lookChanged_ = true;
    Vec2 gearCentre_;
    float gearRadius_ = 0.0f;
    Vec2 frameMin_;
    Vec2 frameMax_;
    std::array<Area, 10> areas_{};
    ScreenPanel look_;
};

}  // namespace pinfall
