#pragma once
// The engine view of a desktop window: its frame is the window's drawable size, and it swaps the window
// after each frame. The window's input does not go through the view: the window is the director's window
// backend (Director::setWindowBackend), polled at the input step of the tick.
#include "engine/core/GLView.h"
#include "engine/window/sdl/SdlWindow.h"

namespace engine {

class SdlGLView : public GLView {
public:
    // Autoreleased. The window stays owned by its renderer; the view only borrows it.
    static SdlGLView* create(const std::string& name, SdlWindow* window);
    void swapBuffers() override;
    bool windowShouldClose() override { return window_ && window_->closeRequested(); }
    bool isHeadless() const override { return false; }
    // Forgets the window (before its renderer destroys it).
    void detachWindow() { window_ = nullptr; }

private:
    SdlWindow* window_ = nullptr;
};

}  // namespace engine
