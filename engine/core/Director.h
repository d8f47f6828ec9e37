#pragma once
// The director: owns the scheduler, the action manager, the event dispatcher, the renderer and the view,
// keeps the scene stack, and runs the frame.
//
// One tick (tick(dt)), always in this order:
//   1. input: the window backend's events since the last tick (the window's, or what the host's script
//      posted to the null backend), each through dispatchInput, in arrival order;
//   2. the main-thread queue: functions posted (from any thread) before this tick, FIFO; what they post
//      runs in the next tick;
//   3. actions (ActionManager::update);
//   4. per-frame updates by priority, lower first (Scheduler::update, first half);
//   5. interval timers (Scheduler::update, second half);
//   6. a pending scene change (run / replace / push / pop) takes effect: the old scene exits, the new
//      scene enters;
//   7. the running scene is visited and drawn (Renderer::beginFrame .. endFrame), into the viewport
//      the director hands the renderer; the view swaps its buffers;
//   8. the autorelease pool drains;
//   9. the settings store is written if it changed during the tick (one atomic replace).
// Steps 3 to 5 are skipped while the director is paused; only steps 1, 2, 8 and 9 happen while the
// animation is stopped (stopAnimation) — the host keeps calling mainLoop(), which then only takes the
// input, drains the queue and the pool.
//
// Input has one entry, dispatchInput(): design points go to the event dispatcher, the back key as a
// press and release, a quit asks the host to end. Platform touches in view pixels (GLView::handleTouch*)
// are converted once by the view and enter there too.
//
// The frame time comes from an injected FrameClock (a fixed 1/60 s by default).
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class FrameClock;
class GLView;
class Renderer;
class WindowBackend;
struct InputEvent;
class Scene;
class Scheduler;

class Director {
public:
    static Director& getInstance();

    // ---- Scenes ----
    // The first scene (or a replacement when one runs already). Scene changes are requests: the scene is
    // retained now and enters at step 6 of the next tick; the stack holds a reference to every scene on it.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    // The scene that runs now (a requested change takes effect in the next tick).
    Scene* getRunningScene() const { return running_; }
    Scene* getNextScene() const { return next_.get(); }
    size_t getSceneCount() const { return stack_.size(); }
    // Called after every scene change with the old scene (or null) and the new one (or null).
    using SceneObserver = std::function<void(Scene* previous, Scene* current)>;
    int addSceneObserver(SceneObserver fn);
    void removeSceneObserver(int id);

    // ---- The frame ----
    // One frame with the clock's delta: tick(clock.nextDelta()), or only the queue and the pool while
    // the animation is stopped.
    void mainLoop();
    void tick(float dt);
    void setClock(std::unique_ptr<FrameClock> clock);
    FrameClock& getClock() { return *clock_; }
    // The frame interval the display should run at (1/60 s by default); a fixed clock is not changed.
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    float getDeltaTime() const { return dt_; }
    uint64_t getTotalFrames() const { return frames_; }
    // Asks the host to end its loop.
    void end() { endRequested_ = true; }
    bool isEndRequested() const { return endRequested_; }

    // ---- View and sizes ----
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_.get(); }
    // The design size (the view's adjusted design resolution, or 720 x 1280 without a view).
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Rect getVisibleRect() const { return Rect(getVisibleOrigin(), getVisibleSize()); }
    Size getFrameSize() const;
    // Window point (y down) to design point (y up) and back.
    Vec2 convertToGL(const Vec2& uiPoint) const;
    Vec2 convertToUI(const Vec2& glPoint) const;
    // The view calls this after its sizes change: scenes and cameras take the new design size, and the
    // renderer gets the new viewport.
    void onViewResized();

    // ---- Input ----
    // The window backend whose input the tick pulls at step 1 (borrowed: the caller keeps it alive until
    // it sets another one or reset() drops it); null: no input is pulled.
    void setWindowBackend(WindowBackend* backend) { window_ = backend; }
    WindowBackend* getWindowBackend() const { return window_; }
    // The one entry of input into the engine: a touch (design point) or key goes to the event dispatcher
    // at once, a quit asks the host to end (end()).
    void dispatchInput(const InputEvent& e);

    // ---- Services ----
    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return dispatcher_.get(); }
    Renderer* getRenderer() const { return renderer_.get(); }
    // Takes the renderer (null: Renderer::createDefault()) and hands it the viewport and the dispatcher.
    // The old renderer is destroyed: a window it owned must not be the window backend any more.
    void setRenderer(std::unique_ptr<Renderer> r);

    // Ends every scene, drops all schedules, actions, listeners and queued functions, drains the pool,
    // and restores the defaults (fixed clock, the default renderer, no view, no window backend, not
    // paused, animating). For tests and for shutting down.
    void reset();

    ~Director();

private:
    Director();
    void applySceneChange();
    void pullInput();
    void drawScene();
    void handViewportDown();
    void installRenderer(std::unique_ptr<Renderer> r);
    void notify(Scene* prev, Scene* cur);

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<FrameClock> clock_;
    RefPtr<GLView> view_;
    WindowBackend* window_ = nullptr;
    std::vector<Scene*> stack_;  // retained; the top is the running scene
    Scene* running_ = nullptr;
    RefPtr<Scene> next_;
    enum class Change { None, Replace, Push, Pop } change_ = Change::None;
    std::vector<std::pair<int, SceneObserver>> observers_;
    int nextObserver_ = 1;
    double animationInterval_ = 1.0 / 60.0;
    float dt_ = 0.f;
    uint64_t frames_ = 0;
    bool animating_ = true;
    bool paused_ = false;
    bool endRequested_ = false;
    bool inTick_ = false;
};

}  // namespace engine
