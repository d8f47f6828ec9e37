#pragma once
// The view the engine draws into: its frame size (pixels) and the design resolution that maps the game's
// coordinates onto it.
//
// Policies, with the design size (W, H) and the frame (FW, FH):
//   ExactFit:    x scale FW/W, y scale FH/H; the whole design area is visible, stretched.
//   NoBorder:    scale max(FW/W, FH/H); the design area covers the frame, the excess is cut off.
//   ShowAll:     scale min(FW/W, FH/H); the design area fits, with bars.
//   FixedHeight: scale FH/H; the design width becomes FW / scale (the whole frame is used).
//   FixedWidth:  scale FW/W; the design height becomes FH / scale.
// The visible size is the part of the design area that the frame shows, the visible origin its lower-left
// corner in design coordinates (0, 0 except for NoBorder).
//
// Backends (headless EGL, a window) derive from GLView; the factory seam lets the host choose which one
// GLView::create() makes.
#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/window/InputEvent.h"

namespace engine {

enum class ResolutionPolicy { ExactFit, NoBorder, ShowAll, FixedHeight, FixedWidth, Unknown };

// The bits the application asks of its GL context (the host's drawing set-up reads them).
struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24, stencilBits = 8;
    int multisamplingCount = 0;
};

class GLView : public Ref {
public:
    using Factory = std::function<GLView*(const std::string& name, const Rect& rect)>;

    // Makes a view through the installed factory (a headless view without one), autoreleased.
    static GLView* create(const std::string& name);
    static GLView* createWithRect(const std::string& name, const Rect& rect);
    static void setFactory(Factory f);
    // What the application requested before its context was made (Application::initGLContextAttrs).
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    GLView();
    ~GLView() override;

    virtual void setFrameSize(float width, float height);
    Size getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The (possibly adjusted) design size: the director's window size.
    const Size& getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Rect getVisibleRect() const { return Rect(getVisibleOrigin(), getVisibleSize()); }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // The frame rectangle (pixels) that the design area maps onto.
    const Rect& getViewPortRect() const { return viewport_; }

    // Frame pixel (origin top-left, y down) to design point (y up), and back.
    Vec2 screenToDesign(const Vec2& screen) const;
    Vec2 designToScreen(const Vec2& design) const;

    // Screen touches (frame pixels, origin top-left, y down) that a platform reports between frames:
    // converted to design points once (screenToDesign) and dispatched at once through the director's
    // one input entry (Director::dispatchInput). A desktop window does not come this way: it is the
    // director's window backend.
    void handleTouchBegan(int id, float x, float y);
    void handleTouchMoved(int id, float x, float y);
    void handleTouchEnded(int id, float x, float y);
    void handleTouchCancelled(int id, float x, float y);
    // Several touches of one phase at once (what a platform reports); each is dispatched in turn.
    void handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]);

    const std::string& getViewName() const { return name_; }
    void setViewName(const std::string& n) { name_ = n; }

    // Backend hooks.
    virtual bool isOpenGLReady() { return true; }
    // Called by the director after each drawn frame.
    virtual void swapBuffers() {}
    // Nothing to pump: the director pulls input from its window backend at the first step of the tick.
    virtual void pollEvents() {}
    virtual bool windowShouldClose() { return false; }
    virtual void end() {}
    virtual bool isHeadless() const { return true; }

private:
    void updateDesignResolution();
    void dispatchTouch(InputEvent::Kind kind, int id, float x, float y);

    std::string name_;
    Size frameSize_{720.f, 1280.f};
    Size requestedDesign_{0.f, 0.f};
    Size designSize_{720.f, 1280.f};
    ResolutionPolicy policy_ = ResolutionPolicy::Unknown;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    Rect viewport_{0.f, 0.f, 720.f, 1280.f};
};

}  // namespace engine
