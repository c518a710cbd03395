#pragma once

#include <vector>

#include "engine/render/WindowBackend.h"

struct SDL_Window;
struct _SDL_GameController;

namespace pinfall {

// The desktop window on SDL2: mouse (primary button) and touch drive the pointer, and so do
// WASD, the arrow keys and a gamepad's left stick (pads plugged in or out at any time), F3
// toggles the statistics overlay, F11 full screen, minimising or leaving the window pauses
// the game.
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
    // A plugged-in gamepad and its left stick's tilt.
    struct Pad {
        _SDL_GameController* controller;
        int instance;
        float x;
        float y;
    };

    void RefreshSize();
    void ToggleFullScreen();
    void AddPad(int deviceIndex);
    void RemovePad(int instance, PointerRouter& pointer);
    void MovePad(int instance, int axis, int value, PointerRouter& pointer);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool sdlStarted_ = false;
    bool padsStarted_ = false;
    bool fullScreen_ = false;
    std::vector<Pad> pads_;
    bool minimized_ = false;
    bool focused_ = true;
    int windowWidth_ = 1;
    int windowHeight_ = 1;
    int drawableWidth_ = 1;
    int drawableHeight_ = 1;
};

}  // namespace pinfall
