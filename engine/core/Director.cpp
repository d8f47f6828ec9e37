/*
 * Runs the engine frame by frame and owns the services it uses. The host calls mainLoop, which
 * asks the clock for a delta and passes it to tick; input, posted functions, actions, timers, the
 * scene change and drawing then follow in a fixed order. Scene requests are stored in next_ and
 * change_, and applySceneChange turns them into stack changes once per tick, outside the action
 * and timer callbacks. Between ticks running_ mirrors the top of stack_. reset tears this down and
 * leaves the same object ready for reuse.
 */
#include "engine/core/Director.h"

#include <algorithm>

#include "engine/actions/ActionManager.h"
#include "engine/base/BulkFree.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/FrameClock.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Renderer.h"
#include "engine/window/WindowBackend.h"

namespace engine {

double SteadyClock::nextDelta() {
    auto now = std::chrono::steady_clock::now();
    if (!started_) {
        started_ = true;
        last_ = now;
        return nominal_;
    }
    double d = std::chrono::duration<double>(now - last_).count();
    // Moved on even after a stall, so the lost time does not return later: with the default
    // nominal step, a 0.3 s gap yields 1/60 s and a following 0.02 s gap yields 0.02 s.
    last_ = now;
    // A stall (debugger, suspended process) does not become one giant step.
    return d > 0.25 ? nominal_ : d;
}

Director& Director::getInstance() {
    static Director* d = new Director();  // lives for the whole process
    return *d;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      dispatcher_(std::make_unique<EventDispatcher>()),
      clock_(std::make_unique<FixedStepClock>()) {
    dispatcher_->setTouchViewMapping([this](const Vec2& design) { return convertToUI(design); });
    Renderer::setDefaultEventDispatcher(dispatcher_.get());
    installRenderer(Renderer::createDefault());
}

Director::~Director() = default;

// ---- Scenes ----

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logError("Director::runWithScene: null scene");
        return;
    }
    if (running_ || !stack_.empty()) {
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logError("Director::replaceScene: null scene");
        return;
    }
    // One slot holds the pending request, so the last call before the scene change wins:
    // replaceScene(B) then pushScene(C) just pushes C.
    next_ = scene;
    change_ = stack_.empty() ? Change::Push : Change::Replace;
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        logError("Director::pushScene: null scene");
        return;
    }
    next_ = scene;
    change_ = Change::Push;
}

void Director::popScene() {
    if (stack_.empty()) return;
    // A pop also cancels a scene requested earlier but not yet entered, and drops the reference
    // held for it.
    next_.reset();
    change_ = Change::Pop;
}

int Director::addSceneObserver(SceneObserver fn) {
    // Ids count up from 1 and reset() does not restart them, so an old id cannot remove a newer
    // observer.
    observers_.emplace_back(nextObserver_, std::move(fn));
    return nextObserver_++;
}

void Director::removeSceneObserver(int id) {
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [id](auto& o) { return o.first == id; }),
                     observers_.end());
}

void Director::notify(Scene* prev, Scene* cur) {
    // Iterates over a copy, because an observer may add or remove observers; one removed during
    // the round is still called in it.
    auto obs = observers_;
    for (auto& o : obs)
        if (o.second) o.second(prev, cur);
}

// Stack example: from [A], pushing B gives [A, B], replacing with C gives [A, C], and popping
// gives [A], whose onEnter runs again.
void Director::applySceneChange() {
    if (change_ == Change::None) return;
    const Change change = change_;
    // Cleared before the hooks run, so a scene change they request stays pending for the next
    // tick.
    change_ = Change::None;
    RefPtr<Scene> incoming = next_;
    next_.reset();
    // Keeps the old scene alive past the stack's release, so the observers at the end still get a
    // valid pointer.
    RefPtr<Scene> outgoing(running_);
    const BulkFree bulk;  // a replaced or popped scene goes with its nodes (`outgoing` ends after this)

    if (change == Change::Pop) {
        if (stack_.empty()) return;
        Scene* top = stack_.back();
        stack_.pop_back();
        if (top->isRunning()) {
            top->onExitTransitionDidStart();
            top->onExit();
        }
        top->cleanup();
        top->release();
        running_ = stack_.empty() ? nullptr : stack_.back();
        if (running_) {
            running_->onEnter();
            running_->onEnterTransitionDidFinish();
        }
    } else {
        if (!incoming) return;
        if (outgoing) {
            if (outgoing->isRunning()) {
                outgoing->onExitTransitionDidStart();
                outgoing->onExit();
            }
            // A scene that is pushed over has exited but keeps its stack reference and skips
            // cleanup, so a later pop can enter it again.
            if (change == Change::Replace) {
                outgoing->cleanup();
                stack_.pop_back();
                outgoing->release();  // the stack's reference; `outgoing` keeps it alive until the end
            }
        }
        // stack_ holds raw pointers, so this retain pairs with the release made when the scene
        // leaves the stack.
        incoming->retain();
        stack_.push_back(incoming.get());
        running_ = incoming.get();
        running_->onEnter();
        running_->onEnterTransitionDidFinish();
    }
    // Observers run last, when the stack, running_ and the dispatcher's root are already up to
    // date.
    dispatcher_->setSceneRoot(running_);
    notify(outgoing.get(), running_);
}

// ---- The frame ----

void Director::mainLoop() {
    if (!animating_) {
        pullInput();
        MainThreadQueue::getInstance().drain();
        AutoreleasePool::current().clear();
        UserDefault::getInstance().flushIfDirty();
        return;
    }
    tick(static_cast<float>(clock_->nextDelta()));
}

void Director::tick(float dt) {
    // Blocks re-entry from a callback, which would otherwise change scenes and clear the
    // autorelease pool under the frame still running.
    if (inTick_) {
        logError("Director::tick called from inside a tick");
        return;
    }
    inTick_ = true;
    dt_ = dt;
    // 1. Input.
    pullInput();
    // 2. Functions posted to the main thread.
    MainThreadQueue::getInstance().drain();
    // Pausing stops actions and timers; a requested scene still enters and is drawn.
    if (!paused_) {
        // 3. Actions.
        actionManager_->update(dt);
        // 4 + 5. Per-frame updates by priority, then interval timers.
        scheduler_->update(dt);
    }
    // 6. Scene change.
    applySceneChange();
    // 7. Visit and draw.
    drawScene();
    ++frames_;
    inTick_ = false;
    // 8. Autorelease pool.
    AutoreleasePool::current().clear();
    // 9. Settings changed during the tick.
    UserDefault::getInstance().flushIfDirty();
}

void Director::pullInput() {
    if (!window_) return;
    // What was taken now is dispatched now; what a callback posts meanwhile waits for the next tick.
    std::vector<InputEvent> events;
    // Collected into a local list first, so a callback may change window_ while the loop below
    // runs.
    window_->pollInput([this](const Vec2& pixel) { return convertToGL(pixel); }, events);
    for (const InputEvent& e : events) dispatchInput(e);
}

void Director::dispatchInput(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::TouchBegan: dispatcher_->touchBegan(e.touchId, e.point); break;
        case InputEvent::Kind::TouchMoved: dispatcher_->touchMoved(e.touchId, e.point); break;
        case InputEvent::Kind::TouchEnded: dispatcher_->touchEnded(e.touchId, e.point); break;
        case InputEvent::Kind::TouchCancelled: dispatcher_->touchCancelled(e.touchId, e.point); break;
        case InputEvent::Kind::Key:
            dispatcher_->keyPressed(e.key);
            dispatcher_->keyReleased(e.key);
            break;
        case InputEvent::Kind::Quit: end(); break;
    }
}

void Director::drawScene() {
    if (!renderer_) return;
    handViewportDown();
    Mat4 vp;
    if (running_) vp = running_->getDefaultCamera().getViewProjection();
    renderer_->beginFrame(vp);
    if (running_) running_->visit(*renderer_, Mat4(), 0);
    renderer_->endFrame();
    if (view_) view_->swapBuffers();
}

void Director::setClock(std::unique_ptr<FrameClock> clock) {
    // clock_ must not become null: mainLoop, resume and startAnimation use it unchecked.
    clock_ = clock ? std::move(clock) : std::make_unique<FixedStepClock>();
}

void Director::setAnimationInterval(double s) {
    if (s <= 0.0) {
        logError("Director: animation interval must be positive");
        return;
    }
    animationInterval_ = s;
}

void Director::stopAnimation() { animating_ = false; }

void Director::startAnimation() {
    animating_ = true;
    // Without this, a SteadyClock would return a short stop, say 0.2 s, as one step, since
    // mainLoop does not read the clock meanwhile.
    clock_->reset();
}

void Director::pause() { paused_ = true; }

void Director::resume() {
    paused_ = false;
    clock_->reset();
}

// ---- View ----

void Director::setOpenGLView(GLView* view) {
    view_ = view;
    onViewResized();
}

Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size(720.f, 1280.f); }
Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : getWinSize(); }
Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2(); }
Size Director::getFrameSize() const { return view_ ? view_->getFrameSize() : getWinSize(); }

Vec2 Director::convertToGL(const Vec2& ui) const {
    if (view_) return view_->screenToDesign(ui);
    // Flips y against the design height: without a view, y 100 becomes 1280 - 100 = 1180.
    return Vec2(ui.x, getWinSize().height - ui.y);
}

Vec2 Director::convertToUI(const Vec2& gl) const {
    if (view_) return view_->designToScreen(gl);
    return Vec2(gl.x, getWinSize().height - gl.y);
}

void Director::handViewportDown() {
    if (!renderer_) return;
    if (view_) renderer_->setViewport(view_->getViewPortRect(), view_->getFrameSize());
    else renderer_->setViewport(Rect(), Size());
}

void Director::installRenderer(std::unique_ptr<Renderer> r) {
    // Replacing the pointer destroys the old renderer, so the new one must be given the dispatcher
    // and the viewport again.
    renderer_ = r ? std::move(r) : Renderer::createDefault();
    renderer_->setEventDispatcher(dispatcher_.get());
    handViewportDown();
}

void Director::onViewResized() {
    handViewportDown();
    const Size s = getWinSize();
    // Scenes below the top are resized too, since a pop enters them without setting their size.
    for (Scene* sc : stack_) {
        sc->setContentSize(s);
        sc->getDefaultCamera().setViewSize(s);
    }
    // The pending scene is not on the stack yet and would otherwise miss the new size.
    if (next_) {
        next_->setContentSize(s);
        next_->getDefaultCamera().setViewSize(s);
    }
}

void Director::setRenderer(std::unique_ptr<Renderer> r) { installRenderer(std::move(r)); }

void Director::reset() {
    const BulkFree bulk;  // the scenes' nodes and everything they hold go now
    // Everything goes: the action manager and the scheduler drop all they hold first, each in one pass
    // over its own lists, so the exit hooks and the clean-up of the nodes below find nothing left to
    // stop or look up (a scene of 100k nodes then tears down without 100k scattered look-ups). What the
    // exit hooks start is dropped after them.
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    // Scenes leave in stack order, top first.
    next_.reset();
    change_ = Change::None;
    while (!stack_.empty()) {
        Scene* top = stack_.back();
        stack_.pop_back();
        if (top->isRunning()) {
            top->onExitTransitionDidStart();
            top->onExit();
        }
        top->cleanup();
        top->release();
    }
    running_ = nullptr;
    dispatcher_->setSceneRoot(nullptr);
    // Touches are cancelled while the listeners are still registered; what their callbacks start
    // is dropped below.
    dispatcher_->cancelAllTouches();
    MainThreadQueue::getInstance().clear();
    AutoreleasePool::current().clear();
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    dispatcher_->removeAllEventListeners();
    AutoreleasePool::current().clear();
    // Exit hooks and cancelled touches may have asked for another scene: nothing carries over.
    next_.reset();
    change_ = Change::None;
    observers_.clear();
    // The backend and the view go before installRenderer, which destroys the old renderer with any
    // window it owns and reads view_ for the viewport.
    window_ = nullptr;
    view_.reset();
    installRenderer(Renderer::createDefault());
    clock_ = std::make_unique<FixedStepClock>();
    scheduler_->setTimeScale(1.f);
    dispatcher_->setEnabled(true);
    animationInterval_ = 1.0 / 60.0;
    dt_ = 0.f;
    frames_ = 0;
    animating_ = true;
    paused_ = false;
    endRequested_ = false;
}

}  // namespace engine
