#pragma once

#include <memory>
#include <string>

namespace pinfall {

class PointerRouter;

// What happened to the window since the last look.
struct WindowEvents {
    bool quit = false;           // the player closed the window (or pressed Escape)
    bool toggleOverlay = false;  // F3 or a two-finger tap
    bool resized = false;        // the drawable size changed
    bool toggleMute = false;     // M
    bool exposed = false;        // the window's picture was lost and must be drawn again
};

// The window, its GL context and its input, behind one small interface so that another
// platform (a browser) can supply its own. Sizes are drawable pixels (high-DPI aware).
class WindowBackend {
  public:
    // How to open the window.
    struct Options {
        int width = 540;
        int height = 960;
        std::string title = "Pinfall";
        bool visible = true;  // false for screenshots and benchmarks
        bool resizable = true;
    };

    virtual ~WindowBackend() = default;

    // Opens the window with an OpenGL 3.3 core (or GLES 3.0) context made current. On
    // failure returns false; `noDisplay` tells whether the reason is that there is no
    // display at all.
    virtual bool Open(const Options& options, std::string& error, bool& noDisplay) = 0;
    // Handles every pending event: pointer, direction key and stick events go to `pointer`.
    virtual void PumpEvents(PointerRouter& pointer, WindowEvents& events) = 0;
    // Sleeps until an event arrives or `milliseconds` pass (while the game is paused).
    virtual void WaitForEvents(int milliseconds) = 0;
    // Minimised or without focus: the game's time stands still.
    virtual bool IsPaused() const = 0;
    virtual int DrawableWidth() const = 0;
    virtual int DrawableHeight() const = 0;
    // Shows the frame just drawn.
    virtual void Present() = 0;
    // Seconds on a steady clock.
    virtual double Now() const = 0;
    // Sleeps for about `seconds` without spinning.
    virtual void Sleep(double seconds) = 0;
    // The shader language line for this context ("#version 330 core" or "#version 300 es").
    virtual const char* ShaderVersionLine() const = 0;
};

}  // namespace pinfall
