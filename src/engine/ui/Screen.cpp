#include "platform/ui/Screen.h"

#include <algorithm>
#include <stdexcept>
#include <string>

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
    width_ = width;
    height_ = height;
    for (RectTransform* element : elements_) {
        element->Layout(*this);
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
