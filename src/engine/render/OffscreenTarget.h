#pragma once

namespace pinfall {

// A framebuffer of its own size (colour, depth and stencil) to draw a screenshot or a benchmark
// frame into, whatever size the window ended up with.
class OffscreenTarget {
  public:
    OffscreenTarget() = default;
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;
    ~OffscreenTarget();

    // Makes the framebuffer; false when the GL driver refuses it.
    bool Create(int width, int height);
    // Draws go here from now on, until Unbind.
    void Bind() const;
    static void Unbind();

  private:
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    unsigned depth_ = 0;
};

}  // namespace pinfall
