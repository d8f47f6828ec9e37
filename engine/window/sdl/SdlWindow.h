#pragma once
// The SDL backend of the window-and-input module: SDL2 makes the window and a GL ES 2 context in it (the
// GL backend draws into it as its context) and turns its input into input events (see SdlInput.h).
// The renderer owns the window; the director borrows it as its window backend.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gles2/GLContext.h"
#include "engine/window/WindowBackend.h"
#include "engine/window/sdl/SdlInput.h"

namespace engine {

class SdlWindow : public gles2::GLContext, public WindowBackend {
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

    const char* getName() const override { return "sdl"; }
    bool closeRequested() const override { return quit_; }
    bool quitRequested() const { return quit_; }

protected:
    // Drains SDL's queue into input events.
    void pollDevice(const PixelToDesign& toDesign, std::vector<InputEvent>& out) override;

private:
    SdlWindow() = default;
    void* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0, height_ = 0;
    SdlInputTranslator input_;
    bool quit_ = false;
};

}  // namespace engine
