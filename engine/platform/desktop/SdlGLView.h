#pragma once
// The engine view of a desktop window: pumps SDL's input into the engine (left mouse button as touch 0,
// Escape as the back key, closing the window ends the director) and swaps the window after each frame.
#include "engine/core/GLView.h"
#include "engine/platform/desktop/SdlWindow.h"

namespace engine {

class SdlGLView : public GLView {
public:
    // The window stays owned by its renderer; the view only borrows it.
    static SdlGLView* create(const std::string& name, SdlWindow* window);
    void pollEvents() override;
    void swapBuffers() override;
    bool windowShouldClose() override { return window_ && window_->quitRequested(); }
    bool isHeadless() const override { return false; }
    void detachWindow() { window_ = nullptr; }

private:
    SdlWindow* window_ = nullptr;
};

}  // namespace engine
