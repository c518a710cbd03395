#include "engine/render/SdlWindowBackend.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/render/PointerRouter.h"

namespace pinfall {

namespace {
#ifdef __EMSCRIPTEN__
// A page has no window of its own to close: Escape would only freeze the picture.
constexpr bool kEscapeQuits = false;
#else
constexpr bool kEscapeQuits = true;
#endif

// The direction key at `code`, by its place on the keyboard (so WASD sits under the left
// hand on any layout); false for another key.
bool DirectionKeyAt(SDL_Scancode code, SteeringDrag::Key& key) {
    switch (code) {
        case SDL_SCANCODE_W:
            key = SteeringDrag::Key::W;
            return true;
        case SDL_SCANCODE_A:
            key = SteeringDrag::Key::A;
            return true;
        case SDL_SCANCODE_S:
            key = SteeringDrag::Key::S;
            return true;
        case SDL_SCANCODE_D:
            key = SteeringDrag::Key::D;
            return true;
        case SDL_SCANCODE_LEFT:
            key = SteeringDrag::Key::Left;
            return true;
        case SDL_SCANCODE_RIGHT:
            key = SteeringDrag::Key::Right;
            return true;
        case SDL_SCANCODE_UP:
            key = SteeringDrag::Key::Up;
            return true;
        case SDL_SCANCODE_DOWN:
            key = SteeringDrag::Key::Down;
            return true;
        default:
            return false;
    }
}

// A stick axis from SDL's -32768 to 32767 into -1 to 1.
float AxisTilt(int value) {
    const float tilt = static_cast<float>(value) / 32767.0f;
    return tilt < -1.0f ? -1.0f : tilt;
}
}  // namespace

SdlWindowBackend::~SdlWindowBackend() {
    for (const Pad& pad : pads_) {
        SDL_GameControllerClose(pad.controller);
    }
    if (padsStarted_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    if (context_ != nullptr) {
        SDL_GL_DeleteContext(context_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    if (sdlStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool SdlWindowBackend::Open(const Options& options, std::string& error, bool& noDisplay) {
    noDisplay = false;
    // Touches and the mouse are told apart here; SDL must not turn one into the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
#ifdef __EMSCRIPTEN__
    const bool haveDisplay = true;  // the page's canvas
#else
    const bool haveDisplay =
        std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
#endif
    if (!haveDisplay) {
        if (options.visible) {
            noDisplay = true;
            error = "no display available (neither DISPLAY nor WAYLAND_DISPLAY is set)";
            return false;
        }
        // A screenshot or a benchmark needs no screen: draw into an offscreen surface.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        noDisplay = true;
        error = std::string("no display available (") + SDL_GetError() + ")";
        return false;
    }
    sdlStarted_ = true;
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (options.visible && (driver == "offscreen" || driver == "dummy")) {
        noDisplay = true;
        error = "no display available (only SDL's " + driver + " video driver works)";
        return false;
    }
#ifdef __EMSCRIPTEN__
    // WebGL 2. The page's framebuffer needs 8-bit alpha to match the renderer's own
    // multisampled one, or every blit into it fails.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // floor shadows darken each pixel once
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (options.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (window_ == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
#ifndef __EMSCRIPTEN__
    // The frame pacer holds the game's frame rate; the swap does not wait for the display.
    // (The browser draws at its own animation frames.)
    SDL_GL_SetSwapInterval(0);
#endif
    focused_ = options.visible;
    RefreshSize();
    // Gamepads only steer a window the player sees; without the subsystem the keys still do.
    // Pads already plugged in arrive as added devices with the first events.
    if (options.visible) {
        padsStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }
    return true;
}

void SdlWindowBackend::ToggleFullScreen() {
    // The desktop's own mode: no mode switch, the window just covers the screen. The size
    // change arrives as a resize event.
    const bool wanted = !fullScreen_;
    if (SDL_SetWindowFullscreen(window_, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        fullScreen_ = wanted;
    }
}

void SdlWindowBackend::AddPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) {
        return;
    }
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        return;
    }
    const int instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    for (const Pad& pad : pads_) {
        if (pad.instance == instance) {
            SDL_GameControllerClose(controller);  // already open: SDL reports pads twice
            return;
        }
    }
    pads_.push_back({controller, instance, 0.0f, 0.0f});
}

void SdlWindowBackend::RemovePad(int instance, PointerRouter& pointer) {
    for (auto it = pads_.begin(); it != pads_.end(); ++it) {
        if (it->instance == instance) {
            if (it->x != 0.0f || it->y != 0.0f) {
                pointer.StickMoved({});  // a pad pulled out mid-walk stops the walk
            }
            SDL_GameControllerClose(it->controller);
            pads_.erase(it);
            return;
        }
    }
}

void SdlWindowBackend::MovePad(int instance, int axis, int value, PointerRouter& pointer) {
    if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) {
        return;
    }
    for (Pad& pad : pads_) {
        if (pad.instance == instance) {
            if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
                pad.x = AxisTilt(value);
            } else {
                pad.y = -AxisTilt(value);  // SDL's stick y grows downwards
            }
            // The pad moved last steers.
            pointer.StickMoved({pad.x, pad.y});
            return;
        }
    }
}

// Reads the size in window points and in drawable pixels, which differ on a high-DPI display. Each
// is kept at 1 or more, since PumpEvents divides by the window size.
void SdlWindowBackend::RefreshSize() {
    SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
    SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
    windowWidth_ = windowWidth_ < 1 ? 1 : windowWidth_;
    windowHeight_ = windowHeight_ < 1 ? 1 : windowHeight_;
    drawableWidth_ = drawableWidth_ < 1 ? 1 : drawableWidth_;
    drawableHeight_ = drawableHeight_ < 1 ? 1 : drawableHeight_;
}

void SdlWindowBackend::PumpEvents(PointerRouter& pointer, WindowEvents& events) {
    // Mouse coordinates are window points from the top; the game wants drawable pixels
    // from the bottom.
    const auto fromMouse = [this](int x, int y) {
        const float sx = static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_);
        const float sy = static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_);
        return Vec2{(static_cast<float>(x) + 0.5f) * sx,
                    static_cast<float>(drawableHeight_) - (static_cast<float>(y) + 0.5f) * sy};
    };
    const auto fromTouch = [this](float x, float y) {
        return Vec2{x * static_cast<float>(drawableWidth_),
                    (1.0f - y) * static_cast<float>(drawableHeight_)};
    };
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        switch (e.type) {
            case SDL_QUIT:
                events.quit = true;
                break;
            case SDL_KEYDOWN:
                if (SteeringDrag::Key key; DirectionKeyAt(e.key.keysym.scancode, key)) {
                    if (e.key.repeat == 0) {
                        pointer.KeyDown(key);
                    }
                } else if (e.key.keysym.sym == SDLK_F11 && e.key.repeat == 0) {
#ifndef __EMSCRIPTEN__
                    // (The page offers full screen itself; a page cannot take it unasked.)
                    ToggleFullScreen();
#endif
                } else if (e.key.keysym.sym == SDLK_F3 && e.key.repeat == 0) {
                    events.toggleOverlay = true;
                } else if (e.key.keysym.sym == SDLK_m && e.key.repeat == 0) {
                    events.toggleMute = true;
                } else if (e.key.keysym.sym == SDLK_ESCAPE && kEscapeQuits) {
                    events.quit = true;
                }
                break;
            case SDL_KEYUP:
                if (SteeringDrag::Key key; DirectionKeyAt(e.key.keysym.scancode, key)) {
                    pointer.KeyUp(key);
                }
                break;
            case SDL_CONTROLLERDEVICEADDED:
                AddPad(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                RemovePad(e.cdevice.which, pointer);
                break;
            case SDL_CONTROLLERAXISMOTION:
                MovePad(e.caxis.which, e.caxis.axis, e.caxis.value, pointer);
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        minimized_ = true;
                        pointer.Cancel();
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        minimized_ = false;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        focused_ = false;
                        pointer.Cancel();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        focused_ = true;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        events.exposed = true;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        RefreshSize();
                        events.resized = true;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                    pointer.MouseDown(fromMouse(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) {
                    pointer.MouseMove(fromMouse(e.motion.x, e.motion.y));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                    pointer.MouseUp(fromMouse(e.button.x, e.button.y));
                }
                break;
            case SDL_FINGERDOWN:
                pointer.FingerDown(e.tfinger.fingerId, fromTouch(e.tfinger.x, e.tfinger.y),
                                   static_cast<double>(e.tfinger.timestamp) / 1000.0);
                break;
            case SDL_FINGERMOTION:
                pointer.FingerMove(e.tfinger.fingerId, fromTouch(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                pointer.FingerUp(e.tfinger.fingerId, fromTouch(e.tfinger.x, e.tfinger.y),
                                 static_cast<double>(e.tfinger.timestamp) / 1000.0);
                break;
            default:
                break;
        }
    }
    if (pointer.TakeTwoFingerTap()) {
        events.toggleOverlay = true;
    }
}

void SdlWindowBackend::WaitForEvents(int milliseconds) {
    // With a null event SDL leaves what arrived in the queue, so the next PumpEvents still sees
    // it.
    SDL_WaitEventTimeout(nullptr, milliseconds);
}

const char* SdlWindowBackend::ShaderVersionLine() const {
#ifdef __EMSCRIPTEN__
    return "#version 300 es";
#else
    return "#version 330 core";
#endif
}

void SdlWindowBackend::Present() {
    SDL_GL_SwapWindow(window_);
}

// Seconds on a clock that never runs backwards, from an arbitrary start: only differences between
// two readings mean anything.
double SdlWindowBackend::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SdlWindowBackend::Sleep(double seconds) {
    if (seconds <= 0.0) {
        return;
    }
    // Sleep most of the wait, then yield for the last fraction so frames land on time
    // without a core spinning.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The system may wake a thread late, so the sleep stops 1.5 ms short: a 10 ms wait sleeps 8.5
    // ms and yields for the rest. Waits of 2 ms or less only yield.
    if (seconds > 0.002) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds - 0.0015));
    }
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
    }
}

}  // namespace pinfall
