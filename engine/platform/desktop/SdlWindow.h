#pragma once
// The desktop window: SDL2 makes the window and a GL ES 2 context in it, and turns its input into
// engine input: the left mouse button is one touch (id 0), Escape (and the Android back key when SDL
// reports it) is the back key, closing the window asks to quit.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gles2/GLContext.h"

namespace engine {

struct WindowInputEvent {
    enum class Kind { TouchBegan, TouchMoved, TouchEnded, BackKey, Quit };
    Kind kind;
    int touchId = 0;
    // Window pixels, y up from the bottom (the engine's frame coordinates).
    float x = 0, y = 0;
};

class SdlWindow : public gles2::GLContext {
public:
    // Null (logged) when there is no display or no GL ES 2 context can be made.
    static std::unique_ptr<SdlWindow> create(const std::string& title, int width, int height);
    // Whether a display is there to open a window on (DISPLAY or WAYLAND_DISPLAY set).
    static bool displayAvailable();
    ~SdlWindow() override;

    bool makeCurrent() override;
    void swapBuffers() override;
    int getWidth() const override { return width_; }
    int getHeight() const override { return height_; }
    bool isWindow() const override { return true; }

    // Drains SDL's queue; returns the events in order.
    std::vector<WindowInputEvent> pollEvents();
    bool quitRequested() const { return quit_; }

private:
    SdlWindow() = default;
    void* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0, height_ = 0;
    bool mouseDown_ = false;
    bool quit_ = false;
};

}  // namespace engine
