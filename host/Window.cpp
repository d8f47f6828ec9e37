#include "Window.h"

#include "engine/base/Log.h"
#include "engine/core/GLView.h"
#include "engine/platform/desktop/SdlGLView.h"
#include "engine/platform/desktop/SdlWindow.h"
#include "engine/render/gles2/Gles2Renderer.h"

namespace host {

bool createDrawing(WindowMode mode, int width, int height, const std::string& title, DrawingSetup& out) {
    bool wantWindow = mode == WindowMode::Window ||
                      (mode == WindowMode::Auto && engine::SdlWindow::displayAvailable());
    if (wantWindow) {
        auto window = engine::SdlWindow::create(title, width, height);
        if (window) {
            engine::SdlWindow* raw = window.get();
            out.renderer = engine::Gles2Renderer::createWithContext(std::move(window));
            if (out.renderer) {
                out.view = engine::SdlGLView::create(title, raw);
                out.windowed = true;
                return true;
            }
        }
        if (mode == WindowMode::Window) {
            engine::logError("host: a window was asked for and cannot be opened");
            return false;
        }
        engine::logWarning("host: no window; drawing off-screen");
    }
    out.renderer = engine::Gles2Renderer::createOffscreen(width, height);
    if (!out.renderer) {
        engine::logError("host: no off-screen GL ES 2 context");
        return false;
    }
    out.view = engine::GLView::create(title);
    out.view->setFrameSize(float(width), float(height));
    out.windowed = false;
    return true;
}

}  // namespace host
