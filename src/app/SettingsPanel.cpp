/*
 * Turns presses on the screen into changes of the settings and keeps a ready-to-paint description
 * of the panel. SetScreen scales a fixed table of cells into screen rectangles. Press finds the
 * rectangle hit and Do acts on it, while Rebuild writes those same rectangles into look_, so what
 * is drawn and what can be pressed agree. Changes are left as flags, which the owner collects by
 * polling the Take methods.
 */
#include "app/SettingsPanel.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/render/PointerRouter.h"
#include "platform/ui/Screen.h"

namespace pinfall {

namespace {

// The layout in reference pixels (see Screen), scaled with the HUD: the gear's size and its
// distance from the top-right corner, the panel's size round the screen's centre.
constexpr float kGearRadius = 28.0f;
// Measured to the gear's centre, so with a radius of 28 its rim stays 18 reference pixels clear of
// both edges.
constexpr float kGearInset = 46.0f;
constexpr float kFrameWidth = 430.0f;
constexpr float kFrameHeight = 580.0f;
constexpr float kTextPixels = 26.0f;

// A rectangle `width` x `height` whose top-left corner is `left`, `top` from the panel's
// top-left corner, in reference pixels.
struct Cell {
    SettingsPanel::Control control;
    float left;
    float top;
    float width;
    float height;
};

// The controls, the volumes' -/+ at the ends of their rows.
constexpr std::array<Cell, 10> kCells{{
    {SettingsPanel::Control::EffectsDown, 20, 90, 70, 60},
    {SettingsPanel::Control::EffectsUp, 340, 90, 70, 60},
    {SettingsPanel::Control::MusicDown, 20, 175, 70, 60},
    {SettingsPanel::Control::MusicUp, 340, 175, 70, 60},
    {SettingsPanel::Control::QualityLow, 16, 305, 95, 60},
    {SettingsPanel::Control::QualityMedium, 117, 305, 95, 60},
    {SettingsPanel::Control::QualityHigh, 218, 305, 95, 60},
    {SettingsPanel::Control::QualityAuto, 319, 305, 95, 60},
    {SettingsPanel::Control::Resume, 35, 405, 360, 66},
    {SettingsPanel::Control::Quit, 35, 491, 360, 66},
}};

// The quality each of the quality buttons chooses, in the order of kCells.
constexpr std::array<const char*, 4> kQualities{"low", "medium", "high", "auto"};

// Edges count as inside. The cells leave gaps between them, so a point never matches two.
bool Inside(Vec2 at, Vec2 min, Vec2 max) {
    return at.x >= min.x && at.x <= max.x && at.y >= min.y && at.y <= max.y;
}

// Clamping can shorten a step: 95 + 10 gives 100, and stepping back then gives 90, not 95.
int Stepped(int volume, int step) {
    return std::clamp(volume + step, 0, 100);
}

}  // namespace

// The size fields start at 0, so laying out for the default size fills the rectangles and look_
// before a real size is known.
SettingsPanel::SettingsPanel(const SaveGame::Settings& settings) : settings_(settings) {
    SetScreen(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

void SettingsPanel::SetScreen(int width, int height) {
    // The same size again changes nothing, so lookChanged_ is not raised and no redraw is asked
    // for.
    if (width == width_ && height == height_) {
        return;
    }
    width_ = width;
    height_ = height;
    const float scale = Screen::ScaleFactorFor(width, height);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    gearRadius_ = kGearRadius * scale;
    gearCentre_ = {w - kGearInset * scale, h - kGearInset * scale};
    const Vec2 centre{w * 0.5f, h * 0.5f};
    frameMin_ = centre - Vec2{kFrameWidth, kFrameHeight} * (0.5f * scale);
    frameMax_ = centre + Vec2{kFrameWidth, kFrameHeight} * (0.5f * scale);
    for (std::size_t i = 0; i < kCells.size(); ++i) {
        const Cell& cell = kCells[i];
        // Cells count downwards from the frame's top, but screen y grows upwards, so `top` is
        // subtracted. At scale 1 with frameMax_.y at 650, EffectsDown (top 90, height 60) covers y
        // from 500 to 560.
        const Vec2 topLeft{frameMin_.x + cell.left * scale, frameMax_.y - cell.top * scale};
        areas_[i] = {cell.control,
                     {topLeft.x, topLeft.y - cell.height * scale},
                     {topLeft.x + cell.width * scale, topLeft.y}};
    }
    // Comes last, because it copies the gear and the rectangles worked out above.
    Rebuild();
}

SettingsPanel::Control SettingsPanel::ControlAt(Vec2 at) const {
    const Vec2 gearReach = at - gearCentre_;
    // Tested before open_, so the gear answers in both states and wins over a panel that reaches
    // under it on a small screen.
    if (gearReach.Length() <= gearRadius_) {
        return Control::Gear;
    }
    if (!open_) {
        return Control::None;
    }
    for (const Area& area : areas_) {
        if (Inside(at, area.min, area.max)) {
            return area.control;
        }
    }
    return Control::Backdrop;
}

bool SettingsPanel::Press(Vec2 at) {
    const Control control = ControlAt(at);
    if (control == Control::None) {
        return false;
    }
    // Backdrop does nothing in Do, yet the press still counts as taken, which keeps it from the
    // game.
    Do(control);
    return true;
}

void SettingsPanel::Open() {
    // Opening an open panel must not raise opened_ again, since the window drops the current
    // steering when it sees that flag.
    if (!open_) {
        open_ = true;
        opened_ = true;
        Rebuild();
    }
}

void SettingsPanel::Do(Control control) {
    // Kept to tell a real change from a press that had no effect, such as + at volume 100.
    const SaveGame::Settings before = settings_;
    switch (control) {
        case Control::Gear:
            if (open_) {
                open_ = false;
                Rebuild();
            } else {
                Open();
            }
            return;
        case Control::Resume:
            open_ = false;
            Rebuild();
            return;
        case Control::Quit:
            // Only a flag: the window loop reads it on its next turn, saves and stops.
            quitAsked_ = true;
            return;
        case Control::EffectsDown:
        case Control::EffectsUp:
            settings_.effectsVolume =
                Stepped(settings_.effectsVolume,
                        control == Control::EffectsUp ? kVolumeStep : -kVolumeStep);
            break;
        case Control::MusicDown:
        case Control::MusicUp:
            settings_.musicVolume = Stepped(
                settings_.musicVolume, control == Control::MusicUp ? kVolumeStep : -kVolumeStep);
            break;
        case Control::QualityLow:
        case Control::QualityMedium:
        case Control::QualityHigh:
        case Control::QualityAuto:
            // The distance from QualityLow is the index, so QualityHigh gives 2, "high". The four
            // enumerators must stay consecutive and in the order of kQualities.
            settings_.quality = kQualities[static_cast<std::size_t>(control) -
                                           static_cast<std::size_t>(Control::QualityLow)];
            break;
        case Control::None:
        case Control::Backdrop:
            return;
    }
    if (!(settings_ == before)) {
        settingsChanged_ = true;
        Rebuild();
    }
}

void SettingsPanel::Attach(PointerRouter& router) {
    // The callback holds `this`, so the panel must stay alive and at the same address for as long
    // as the router may call it.
    router.SetPressClaim([this](Vec2 at) { return Press(at); });
}

bool SettingsPanel::TakeOpened() {
    // Reading clears the flag, so a second caller would miss the event; the same goes for the two
    // below.
    return std::exchange(opened_, false);
}

bool SettingsPanel::TakeSettingsChanged() {
    return std::exchange(settingsChanged_, false);
}

bool SettingsPanel::TakeLookChanged() {
    return std::exchange(lookChanged_, false);
}

void SettingsPanel::Rebuild() {
    lookChanged_ = true;
    const float scale = Screen::ScaleFactorFor(width_, height_);
    look_.gearCentre = gearCentre_;
    look_.gearRadius = gearRadius_;
    look_.open = open_;
    look_.textPixels = kTextPixels * scale;
    // look_ is refilled in place because the renderer is given its address once. A closed panel
    // leaves no boxes, just the gear.
    look_.boxes.clear();
    if (!open_) {
        return;
    }
    using Style = ScreenPanel::Style;
    look_.boxes.push_back({frameMin_, frameMax_, "", Style::Frame});
    // A label across the panel, its centre `top` reference pixels below the frame's top.
    const auto label = [&](float top, std::string text) {
        const float y = frameMax_.y - top * scale;
        look_.boxes.push_back({{frameMin_.x, y - 20.0f * scale},
                               {frameMax_.x, y + 20.0f * scale},
                               std::move(text),
                               Style::Label});
    };
    label(45.0f, "Settings");
    // 120 is the middle of the row's buttons (top 90, height 60), so the text lines up between -
    // and +.
    label(120.0f, "Effects " + std::to_string(settings_.effectsVolume));
    label(205.0f, "Music " + std::to_string(settings_.musicVolume));
    label(275.0f, "Quality");
    for (const Area& area : areas_) {
        std::string text;
        Style style = Style::Button;
        switch (area.control) {
            case Control::EffectsDown:
            case Control::MusicDown:
                text = "-";
                break;
            case Control::EffectsUp:
            case Control::MusicUp:
                text = "+";
                break;
            case Control::QualityLow:
            case Control::QualityMedium:
            case Control::QualityHigh:
            case Control::QualityAuto: {
                const char* quality = kQualities[static_cast<std::size_t>(area.control) -
                                                 static_cast<std::size_t>(Control::QualityLow)];
                text = quality;
                // Capitalises for display, "low" to "Low"; it relies on each name starting with a
                // lower-case ASCII letter.
                text[0] = static_cast<char>(text[0] - 'a' + 'A');
                style = settings_.quality == quality ? Style::Chosen : Style::Button;
                break;
            }
            case Control::Resume:
                text = "Resume";
                break;
            case Control::Quit:
                text = "Quit";
                break;
            default:
                break;
        }
        look_.boxes.push_back({area.min, area.max, std::move(text), style});
    }
}

}  // namespace pinfall
