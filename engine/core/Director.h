#pragma once
// The director: owns the scheduler, the action manager, the event dispatcher, the renderer and the view,
// keeps the scene stack, and runs the frame.
//
// One tick (tick(dt)), always in this order:
//   1. the main-thread queue: functions posted (from any thread) before this tick, FIFO; what they post
//      runs in the next tick;
//   2. actions (ActionManager::update);
//   3. per-frame updates by priority, lower first (Scheduler::update, first half);
//   4. interval timers (Scheduler::update, second half);
//   5. a pending scene change (run / replace / push / pop) takes effect: the old scene exits, the new
//      scene enters;
//   6. the running scene is visited and drawn (Renderer::beginFrame .. endFrame);
//   7. the autorelease pool drains;
//   8. the settings store is written if it changed during the tick (one atomic replace).
// Steps 2 to 4 are skipped while the director is paused; only steps 1, 7 and 8 happen while the
// animation is stopped (stopAnimation) — the host keeps calling mainLoop(), which then only drains the
// queue and the pool.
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
class Scene;
class Scheduler;

class Director {
public:
    static Director& getInstance();

    // ---- Scenes ----
    // The first scene (or a replacement when one runs already).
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
    // The view calls this after its sizes change.
    void onViewResized();

    // ---- Services ----
    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return dispatcher_.get(); }
    Renderer* getRenderer() const { return renderer_.get(); }
    void setRenderer(std::unique_ptr<Renderer> r);

    // Ends every scene, drops all schedules, actions, listeners and queued functions, drains the pool,
    // and restores the defaults (fixed clock, null renderer, no view, not paused, animating). For tests
    // and for shutting down.
    void reset();

    ~Director();

private:
    Director();
    void applySceneChange();
    void drawScene();
    void notify(Scene* prev, Scene* cur);

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<FrameClock> clock_;
    RefPtr<GLView> view_;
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
