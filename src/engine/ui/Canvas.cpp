/*
 * Keeps a canvas registered with the scene's Screen from creation to destruction, and scales
 * overlay canvases by the screen's factor. A scene without a Screen leaves the canvas unregistered
 * and unscaled.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/ui/Screen.h"

namespace pinfall {

const EnumInfo& EnumNames<Canvas::RenderMode>::Get() {
    static const EnumInfo info{{{"ScreenSpaceOverlay", 0}, {"WorldSpace", 1}}};
    return info;
}

const ComponentType& Canvas::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<Canvas>("Canvas")
            .Field("renderMode", &Canvas::_renderMode)
            .Field("sortOrder", &Canvas::_sortOrder, InRange(-32768, 32767))
            .Lasting()
            .Build();
    return type;
}

void Canvas::FitTo(const Screen& screen) {
    // Replaces any local scale set before; a world-space canvas keeps its own.
    if (IsScreenOverlay()) {
        GetTransform().SetLocalScale(Vec3::One() * screen.ScaleFactor());
    }
}

void Canvas::OnCreate() {
    screen_ = GetScene().FindService<Screen>();
    if (screen_ != nullptr) {
        screen_->AddCanvas(*this);
        FitTo(*screen_);
    }
}

void Canvas::OnDestroy() {
    // Clearing the pointer makes a second call do nothing.
    if (screen_ != nullptr) {
        screen_->RemoveCanvas(*this);
        screen_ = nullptr;
    }
}

}  // namespace pinfall
