/*
 * Ties the engine view to a borrowed window: the frame size is read once at creation, and without
 * a window swapping does nothing.
 */
#include "engine/window/sdl/SdlGLView.h"

namespace engine {

SdlGLView* SdlGLView::create(const std::string& name, SdlWindow* window) {
    auto* v = new SdlGLView();
    v->setViewName(name);
    v->window_ = window;
    if (window) v->setFrameSize(float(window->getWidth()), float(window->getHeight()));
    return autoreleased(v);
}

void SdlGLView::swapBuffers() {
    if (window_) window_->swapBuffers();
}

}  // namespace engine
