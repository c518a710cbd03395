/*
 * Tracks the screen's pixel size and passes each change on to the canvases and rectangles
 * registered with it. The lists hold plain pointers, so whatever is added must be removed before
 * it is destroyed.
 */
#include "platform/ui/Screen.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace pinfall {

void Screen::SetSize(int width, int height) {
    if (width < 1 || height < 1) {
        throw std::invalid_argument("screen size must be at least 1 x 1 pixels, got " +
                                    std::to_string(width) + " x " + std::to_string(height));
    }
    if (width == width_ && height == height_) {
        return;
    }
    // Stored before the loops, because both callees are handed this Screen and should find the new
    // size in it. Neither loop may add or remove entries, as that would invalidate its iterator.
    width_ = width;
    height_ = height;
    for (Canvas* canvas : canvases_) {
        canvas->FitTo(*this);
    }
    for (RectTransform* element : elements_) {
        element->Layout(*this);
    }
}

void Screen::AddCanvas(Canvas& canvas) {
    canvases_.push_back(&canvas);
}

void Screen::RemoveCanvas(Canvas& canvas) {
    auto it = std::find(canvases_.begin(), canvases_.end(), &canvas);
    if (it != canvases_.end()) {
        canvases_.erase(it);
    }
}

void Screen::AddElement(RectTransform& element) {
    elements_.push_back(&element);
}

void Screen::RemoveElement(RectTransform& element) {
    auto it = std::find(elements_.begin(), elements_.end(), &element);
    if (it != elements_.end()) {
        elements_.erase(it);
    }
}

}  // namespace pinfall
