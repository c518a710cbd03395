#pragma once

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace pinfall {

class Screen;

// The root of a user-interface layer. A screen-space overlay canvas holds screen elements
// measured in pixels, origin bottom-left (keep its own transform at the origin, unrotated);
// it scales itself by the screen's scale factor, so its elements' local sizes and offsets
// are reference pixels (see Screen). A world-space canvas holds world texts placed in the 3D
// scene. A scene has one of each.
class Canvas : public Component {
    PINFALL_COMPONENT(Canvas)
  public:
    // How the canvas's elements are placed.
    enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

    bool IsScreenOverlay() const { return _renderMode == RenderMode::ScreenSpaceOverlay; }
    // Draw order among canvases of the same mode; higher draws later (on top).
    int SortOrder() const { return _sortOrder; }

    // Scales a screen canvas to `screen`'s scale factor. Called on creation and by Screen on
    // resize.
    void FitTo(const Screen& screen);

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    RenderMode _renderMode = RenderMode::ScreenSpaceOverlay;  // scene field
    int _sortOrder = 0;                                       // scene field
    Screen* screen_ = nullptr;                                // the screen it registered with
};

template <>
struct EnumNames<Canvas::RenderMode> {
    static const EnumInfo& Get();
};

}  // namespace pinfall
