#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/SceneService.h"

namespace pinfall {

class RectTransform;

// The drawable size of the game's screen in pixels (portrait 540 x 960 unless the window
// says otherwise). The camera's projection and the screen canvas both measure in it, with
// the origin bottom-left. A scene service; when the size changes, anchored screen elements
// are laid out again at once.
class Screen : public SceneService {
  public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;

    int Width() const { return width_; }
    int Height() const { return height_; }
    Vec2 Size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // Width over height.
    float Aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }
    // Sets the drawable size; both must be at least 1 pixel (otherwise throws).
    void SetSize(int width, int height);

    // Screen elements that have been created, for layout on resize (RectTransform uses these).
    void AddElement(RectTransform& element);
    void RemoveElement(RectTransform& element);

  private:
    int width_ = kDefaultWidth;
    int height_ = kDefaultHeight;
    std::vector<RectTransform*> elements_;
};

}  // namespace pinfall
