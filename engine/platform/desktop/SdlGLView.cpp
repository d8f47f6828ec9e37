/*
 * Feeds a desktop window's input into the engine and presents its frames. Each poll takes the
 * window's queued events in order and forwards them as touches, a back key stroke or a request to
 * end the director. A view made with a null window is allowed: polling and swapping then do
 * nothing.
 */
#include "engine/platform/desktop/SdlGLView.h"

#include "engine/core/Director.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"

namespace engine {

// The view is autoreleased, so a caller that keeps it must retain it.
SdlGLView* SdlGLView::create(const std::string& name, SdlWindow* window) {
    auto* v = new SdlGLView();
    v->setViewName(name);
    v->window_ = window;
    if (window) v->setFrameSize(float(window->getWidth()), float(window->getHeight()));
    v->autorelease();
    return v;
}

void SdlGLView::pollEvents() {
    if (!window_) return;
    // Turns y over: with a height of 720, an event at y 700 is passed on as 20.
    const float h = float(window_->getHeight());
    for (const WindowInputEvent& e : window_->pollEvents()) {
        // The window reports y up; the view takes frame pixels with y down.
        switch (e.kind) {
            case WindowInputEvent::Kind::TouchBegan:
                handleTouchBegan(e.touchId, e.x, h - e.y);
                break;
            case WindowInputEvent::Kind::TouchMoved:
                handleTouchMoved(e.touchId, e.x, h - e.y);
                break;
            case WindowInputEvent::Kind::TouchEnded:
                handleTouchEnded(e.touchId, e.x, h - e.y);
                break;
            case WindowInputEvent::Kind::BackKey:
                if (auto* d = Director::getInstance().getEventDispatcher()) {
                    d->keyPressed(KeyCode::Back);
                    d->keyReleased(KeyCode::Back);
                }
                break;
            case WindowInputEvent::Kind::Quit:
                Director::getInstance().end();
                break;
        }
    }
}

void SdlGLView::swapBuffers() {
    if (window_) window_->swapBuffers();
}

}  // namespace engine
