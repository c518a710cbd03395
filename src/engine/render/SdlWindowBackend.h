#pragma once

#include "engine/render/WindowBackend.h"

struct SDL_Window;

namespace pinfall {

// The desktop window on SDL2: mouse (primary button) and touch drive the pointer, F3
// toggles the statistics overlay, minimising or leaving the window pauses the game.
class SdlWindowBackend : public WindowBackend {
  public:
    SdlWindowBackend() = default;
    SdlWindowBackend(const SdlWindowBackend&) = delete;
    SdlWindowBackend& operator=(const SdlWindowBackend&) = delete;
    ~SdlWindowBackend() override;

    bool Open(const Options& options, std::string& error, bool& noDisplay) override;
    void PumpEvents(PointerRouter& pointer, WindowEvents& events) override;
    void WaitForEvents(int milliseconds) override;
    bool IsPaused() const override { return minimized_ || !focused_; }
    int DrawableWidth() const override { return drawableWidth_; }
    int DrawableHeight() const override { return drawableHeight_; }
    void Present() override;
    double Now() const override;
    void Sleep(double seconds) override;
    const char* ShaderVersionLine() const override;

  private:
    void RefreshSize();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool sdlStarted_ = false;
    bool minimized_ = false;
    bool focused_ = true;
    int windowWidth_ = 1;
    int windowHeight_ = 1;
    int drawableWidth_ = 1;
    int drawableHeight_ = 1;
};

}  // namespace pinfall
