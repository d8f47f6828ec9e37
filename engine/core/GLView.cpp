/*
 * Maps between frame pixels and the game's design coordinates. Once a design size is requested,
 * updateDesignResolution derives the adjusted size, the scales and a centred viewport from it, the
 * frame and the policy. Both size setters then tell the director, which passes the result on.
 * Incoming touches are converted with those same values in screenToDesign and go straight to
 * Director::dispatchInput.
 */
#include "engine/core/GLView.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Director.h"

namespace engine {
namespace {
// A function-local static is built on first use, so it exists even for a caller that runs during
// static initialisation.
GLView::Factory& factory() {
    static GLView::Factory f;
    return f;
}
GLContextAttrs& contextAttrs() {
    static GLContextAttrs a;
    return a;
}
}  // namespace

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs() = attrs; }
GLContextAttrs GLView::getGLContextAttrs() { return contextAttrs(); }

GLView::GLView() = default;
GLView::~GLView() = default;

void GLView::setFactory(Factory f) { factory() = std::move(f); }

GLView* GLView::create(const std::string& name) { return createWithRect(name, Rect(0, 0, 720, 1280)); }

GLView* GLView::createWithRect(const std::string& name, const Rect& rect) {
    if (factory()) {
        // The factory's view is returned as it is, without setting its name or size here; a null
        // result falls through to the plain view.
        if (GLView* v = factory()(name, rect)) return v;
    }
    auto* v = new GLView();
    v->name_ = name;
    v->setFrameSize(rect.size.width, rect.size.height);
    return autoreleased(v);
}

void GLView::setFrameSize(float w, float h) {
    frameSize_ = Size(w, h);
    // No design size requested yet: one design unit equals one frame pixel.
    if (requestedDesign_.width <= 0.f || requestedDesign_.height <= 0.f) {
        designSize_ = frameSize_;
        scaleX_ = scaleY_ = 1.f;
        viewport_ = Rect(0, 0, w, h);
    } else {
        updateDesignResolution();
    }
    Director::getInstance().onViewResized();
}

void GLView::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
    if (w <= 0.f || h <= 0.f || policy == ResolutionPolicy::Unknown) {
        logError("GLView: bad design resolution %.1f x %.1f", w, h);
        return;
    }
    requestedDesign_ = Size(w, h);
    policy_ = policy;
    updateDesignResolution();
    Director::getInstance().onViewResized();
}

void GLView::updateDesignResolution() {
    const float fw = frameSize_.width, fh = frameSize_.height;
    float w = requestedDesign_.width, h = requestedDesign_.height;
    // An empty frame keeps the previous values, because a zero scale would make screenToDesign
    // divide by zero.
    if (fw <= 0.f || fh <= 0.f) return;
    float sx = fw / w, sy = fh / h;
    switch (policy_) {
        case ResolutionPolicy::ExactFit: break;
        // For a 720 x 1280 design in a 1080 x 2400 frame, sx is 1.5 and sy 1.875; NoBorder takes
        // 1.875, ShowAll 1.5.
        case ResolutionPolicy::NoBorder: sx = sy = std::max(sx, sy); break;
        case ResolutionPolicy::ShowAll: sx = sy = std::min(sx, sy); break;
        case ResolutionPolicy::FixedHeight:
            sx = sy;
            // In that frame, 1080 / 1.875 gives a design width of 576.
            w = fw / sx;
            break;
        case ResolutionPolicy::FixedWidth:
            sy = sx;
            h = fh / sy;
            break;
        case ResolutionPolicy::Unknown: break;
    }
    designSize_ = Size(w, h);
    scaleX_ = sx;
    scaleY_ = sy;
    // Centres the area: in that frame ShowAll leaves bars of 240 above and below, while NoBorder
    // gets a negative x origin, (1080 - 1350) / 2 = -135.
    const float vw = w * sx, vh = h * sy;
    viewport_ = Rect((fw - vw) * 0.5f, (fh - vh) * 0.5f, vw, vh);
}

Size GLView::getVisibleSize() const {
    // In the NoBorder case above, the frame shows 1080 / 1.875 = 576 of the 720 units, which puts
    // the visible origin at x = 72.
    if (policy_ == ResolutionPolicy::NoBorder)
        return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
    return designSize_;
}

Vec2 GLView::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NoBorder) {
        Size v = getVisibleSize();
        return Vec2((designSize_.width - v.width) * 0.5f, (designSize_.height - v.height) * 0.5f);
    }
    return Vec2();
}

Vec2 GLView::screenToDesign(const Vec2& s) const {
    const float x = (s.x - viewport_.origin.x) / scaleX_;
    // With the ShowAll numbers, pixel y 240 gives design y 1280, the top edge; pixel y 0, inside
    // the bar, gives 1440, so results can lie outside the design area.
    const float yFromTop = (s.y - viewport_.origin.y) / scaleY_;
    return Vec2(x, designSize_.height - yFromTop);
}

Vec2 GLView::designToScreen(const Vec2& d) const {
    return Vec2(d.x * scaleX_ + viewport_.origin.x, (designSize_.height - d.y) * scaleY_ + viewport_.origin.y);
}

void GLView::dispatchTouch(InputEvent::Kind kind, int id, float x, float y) {
    Director::getInstance().dispatchInput(InputEvent::touch(kind, id, screenToDesign(Vec2(x, y))));
}

void GLView::handleTouchBegan(int id, float x, float y) { dispatchTouch(InputEvent::Kind::TouchBegan, id, x, y); }
void GLView::handleTouchMoved(int id, float x, float y) { dispatchTouch(InputEvent::Kind::TouchMoved, id, x, y); }
void GLView::handleTouchEnded(int id, float x, float y) { dispatchTouch(InputEvent::Kind::TouchEnded, id, x, y); }
void GLView::handleTouchCancelled(int id, float x, float y) {
    dispatchTouch(InputEvent::Kind::TouchCancelled, id, x, y);
}

void GLView::handleTouchesBegin(int n, const int ids[], const float xs[], const float ys[]) {
    // Each array must hold at least n entries; an n of 0 or less does nothing.
    for (int i = 0; i < n; ++i) handleTouchBegan(ids[i], xs[i], ys[i]);
}
void GLView::handleTouchesMove(int n, const int ids[], const float xs[], const float ys[]) {
    for (int i = 0; i < n; ++i) handleTouchMoved(ids[i], xs[i], ys[i]);
}
void GLView::handleTouchesEnd(int n, const int ids[], const float xs[], const float ys[]) {
    for (int i = 0; i < n; ++i) handleTouchEnded(ids[i], xs[i], ys[i]);
}
void GLView::handleTouchesCancel(int n, const int ids[], const float xs[], const float ys[]) {
    for (int i = 0; i < n; ++i) handleTouchCancelled(ids[i], xs[i], ys[i]);
}

}  // namespace engine
