#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/SceneService.h"

namespace pinfall {

class Canvas;
class RectTransform;

// The drawable size of the game's screen in pixels (portrait 540 x 960 unless the window
// says otherwise). The camera's projection and the screen canvas both measure in it, with
// the origin bottom-left. A scene service; when the size changes, anchored screen elements
// are laid out again at once.
//
// Screen canvases are designed for the reference size 540 x 960: each is scaled by
// ScaleFactor(), so a HUD keeps its size relative to the screen (twice the pixels at
// 1080 x 1920), and its elements' sizes and anchored offsets are in reference pixels. World
// positions on the canvas stay screen pixels, so an element placed at a camera's projection
// lands there at any size.
class Screen : public SceneService {
  public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;
    static constexpr float kReferenceWidth = 540.0f;
    static constexpr float kReferenceHeight = 960.0f;

    int Width() const { return width_; }
    int Height() const { return height_; }
    Vec2 Size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // Width over height.
    float Aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }
    // Screen pixels per reference pixel: the smaller of the two axes' ratios, so a reference
    // layout always fits.
    float ScaleFactor() const { return ScaleFactorFor(width_, height_); }
    // The scale factor of a screen of `width` x `height` pixels.
    static float ScaleFactorFor(int width, int height) {
        const float byWidth = static_cast<float>(width) / kReferenceWidth;
        const float byHeight = static_cast<float>(height) / kReferenceHeight;
        return byWidth < byHeight ? byWidth : byHeight;
    }
    // The screen's size in reference pixels (its size over ScaleFactor()).
    Vec2 ReferenceSize() const { return Size() * (1.0f / ScaleFactor()); }
    // Sets the drawable size; both must be at least 1 pixel (otherwise throws).
    void SetSize(int width, int height);

    // Screen elements that have been created, for layout on resize (RectTransform uses these).
    void AddElement(RectTransform& element);
    void RemoveElement(RectTransform& element);
    // Screen canvases, kept scaled by ScaleFactor() (Canvas uses these).
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

  private:
    int width_ = kDefaultWidth;
    int height_ = kDefaultHeight;
    std::vector<RectTransform*> elements_;
    std::vector<Canvas*> canvases_;
};

}  // namespace pinfall
