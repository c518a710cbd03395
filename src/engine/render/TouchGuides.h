#pragma once

namespace pinfall {

class Scene;
class UiPainter;

// What a player's finger needs over the scene: while the pointer is held, a ring at the
// press position with a knob at the pointer, clamped to the drag at full speed; and a
// "Drag to walk" hint until the first drag has ended, then fading. Off unless asked for.
class TouchGuides {
  public:
    // `fullDragReferencePixels` is the drag at full speed, in reference pixels (see Screen).
    void Set(bool shown, float fullDragReferencePixels);
    bool Shown() const { return shown_; }
    // Paints the guides for `scene`'s pointer on a screen of `width` x `height` pixels.
    void Draw(UiPainter& painter, const Scene& scene, float uiScale, int width, int height) const;

  private:
    bool shown_ = false;
    float fullDragPixels_ = 100.0f;  // reference pixels
};

}  // namespace pinfall
