// The window-and-input module: a window's touches (SDL events through the SDL backend's translator), the
// host script's touches (posted to the null backend) and a platform's touches (GLView::handleTouch*) all
// enter through Director::dispatchInput, in design points, at the first step of the tick.
#include <SDL.h>

#include <deque>

#include "core_fixture.h"
#include "engine/window/null/NullWindowBackend.h"
#include "engine/window/sdl/SdlInput.h"

namespace {

using namespace engine;
using coretest::join;

// The SDL backend's input path without a display: queued SDL events go through the real translator.
class QueuedSdlBackend : public WindowBackend {
public:
    const char* getName() const override { return "sdl-queued"; }
    void push(const SDL_Event& e) { queue_.push_back(e); }
    SdlInputTranslator translator;

protected:
    void pollDevice(const PixelToDesign& toDesign, std::vector<InputEvent>& out) override {
        for (const SDL_Event& e : queue_) translator.translate(e, toDesign, out);
        queue_.clear();
    }

private:
    std::deque<SDL_Event> queue_;
};

SDL_Event mouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event key(SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    return e;
}

// A frame of 360 x 640 pixels showing the 720 x 1280 design area (scale 0.5), four quadrant nodes that
// claim the touches inside them and record who got what at which tick.
class Input : public coretest::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        auto* view = GLView::create("input");
        view->setFrameSize(360, 640);
        view->setDesignResolutionSize(720, 1280, ResolutionPolicy::ShowAll);
        director().setOpenGLView(view);
        quadrant("bottom-left", 0, 0);
        quadrant("bottom-right", 360, 0);
        quadrant("top-left", 0, 640);
        quadrant("top-right", 360, 640);
        director().getScheduler()->scheduleUpdate(this, 0, false, [this](float) {
            log.push_back("update " + std::to_string(director().getTotalFrames()));
        });
    }
    void TearDown() override {
        director().getScheduler()->unscheduleUpdate(this);
        CoreTest::TearDown();
    }
    void quadrant(const std::string& name, float x, float y) {
        auto* n = Node::create();
        n->setPosition(Vec2(x, y));
        n->setContentSize(Size(360, 640));
        scene->addChild(n);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name, n](Touch* t, Event*) {
            if (!n->getBoundingBox().containsPoint(t->getLocation())) return false;
            log.push_back(name + " began " + std::to_string(t->getId()) + " at tick " +
                          std::to_string(director().getTotalFrames()));
            where.push_back(t->getLocation());
            return true;
        };
        l->onTouchEnded = [this, name](Touch* t, Event*) {
            log.push_back(name + " ended " + std::to_string(t->getId()));
        };
        director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    }
    std::vector<Vec2> where;
};

TEST_F(Input, WindowAndScriptTouchesAtOnePointReachOneNodeOnOneTick) {
    QueuedSdlBackend window;
    window.translator.setPixelScale(2.f, 2.f);  // a high-density window: 2 pixels per window unit
    director().setWindowBackend(&window);
    tick();
    log.clear();
    const uint64_t tickNumber = director().getTotalFrames();
    // Window unit (135, 240) = frame pixel (270, 480) = design point (540, 320): the bottom-right node.
    window.push(mouseButton(SDL_MOUSEBUTTONDOWN, 135, 240));
    window.post(InputEvent::touch(InputEvent::Kind::TouchBegan, 7, Vec2(540, 320)));
    EXPECT_TRUE(log.empty()) << "nothing is dispatched before the tick";
    tick();
    // Posted (script) input comes first, then the device's; both before the tick's updates.
    const std::string t = std::to_string(tickNumber);
    EXPECT_EQ(join(log), "bottom-right began 7 at tick " + t + ", bottom-right began 0 at tick " + t +
                             ", update " + t);
    ASSERT_EQ(where.size(), 2u);
    EXPECT_TRUE(where[0].fuzzyEquals(Vec2(540, 320), 1e-3f));
    EXPECT_TRUE(where[1].fuzzyEquals(Vec2(540, 320), 1e-3f));

    log.clear();
    window.push(mouseMotion(10, 10));  // a move of the held button: no listener takes moves here
    window.push(mouseButton(SDL_MOUSEBUTTONUP, 10, 10));
    window.post(InputEvent::touch(InputEvent::Kind::TouchEnded, 7, Vec2(540, 320)));
    tick();
    EXPECT_EQ(join(log), "bottom-right ended 7, bottom-right ended 0, update " + std::to_string(tickNumber + 1));
}

TEST_F(Input, EachSourceAloneMapsThePointTheSameWay) {
    // Script, window and platform at the top-left corner area: design (100, 1200) = pixel (50, 40).
    NullWindowBackend script;
    director().setWindowBackend(&script);
    script.post(InputEvent::touch(InputEvent::Kind::TouchBegan, 1, Vec2(100, 1200)));
    tick();
    QueuedSdlBackend window;
    director().setWindowBackend(&window);
    window.push(mouseButton(SDL_MOUSEBUTTONDOWN, 50, 40));
    tick();
    director().getOpenGLView()->handleTouchBegan(2, 50, 40);
    ASSERT_EQ(where.size(), 3u);
    for (const Vec2& p : where) EXPECT_TRUE(p.fuzzyEquals(Vec2(100, 1200), 1e-3f)) << p.x << "," << p.y;
    const uint64_t f = director().getTotalFrames();
    EXPECT_EQ(join(log), "top-left began 1 at tick " + std::to_string(f - 2) + ", update " + std::to_string(f - 2) +
                             ", top-left began 0 at tick " + std::to_string(f - 1) + ", update " +
                             std::to_string(f - 1) + ", top-left began 2 at tick " + std::to_string(f));
}

TEST_F(Input, BackKeyAndQuitComeThroughTheSameEntry) {
    QueuedSdlBackend window;
    director().setWindowBackend(&window);
    std::vector<std::string> keys;
    auto* l = EventListenerKeyboard::create();
    l->onKeyPressed = [&](KeyCode k, Event*) { keys.push_back("down " + std::to_string(int(k))); };
    l->onKeyReleased = [&](KeyCode k, Event*) { keys.push_back("up " + std::to_string(int(k))); };
    director().getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    window.push(key(SDLK_ESCAPE));
    window.push(key(SDLK_a));  // not a key the engine uses
    window.post(InputEvent::keyPress(KeyCode::Back));
    tick();
    const std::string back = std::to_string(int(KeyCode::Back));
    EXPECT_EQ(join(keys), "down " + back + ", up " + back + ", down " + back + ", up " + back);
    EXPECT_FALSE(director().isEndRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    window.push(quit);
    tick();
    EXPECT_TRUE(director().isEndRequested());
}

TEST_F(Input, InputIsTakenWhilePausedOrStoppedAndDroppedByReset) {
    NullWindowBackend script;
    director().setWindowBackend(&script);
    director().pause();
    script.post(InputEvent::touch(InputEvent::Kind::TouchBegan, 1, Vec2(100, 100)));
    tick();
    director().resume();
    director().stopAnimation();
    script.post(InputEvent::touch(InputEvent::Kind::TouchBegan, 2, Vec2(600, 100)));
    director().mainLoop();
    director().startAnimation();
    EXPECT_EQ(where.size(), 2u) << join(log);
    director().reset();
    EXPECT_EQ(director().getWindowBackend(), nullptr);
}

}  // namespace
