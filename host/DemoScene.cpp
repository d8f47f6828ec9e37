/*
 * Builds two small scenes of moving boxes and the application that shows them. Launching readies
 * the view and runs the first scene; a tap on its fader box replaces it with the second, and a tap
 * or the back key there builds a fresh first scene, so its second counter restarts. Scenes and
 * application share the host context, which must outlive them: they print through it and read the
 * frame number from it.
 */
#include "DemoScene.h"

#include <cstdio>

#include "engine/core/Engine.h"

namespace gdhost {
namespace {
using namespace engine;

// The two values are passed as doubles, so f may hold at most two conversions, both of a
// floating-point kind such as %.0f. The buffer cuts the result at 95 characters.
std::string fmt(const char* f, double a, double b) {
    char buf[96];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

class DemoScene;
// Declared ahead because each scene opens the other: the touch handler below needs the second
// scene before its class is defined.
Scene* makeSecondScene(HostContext* ctx);

class DemoScene : public Scene {
public:
    static DemoScene* create(HostContext* ctx) {
        // The context is stored before init() runs, so the callbacks set up there find it in place
        // when they fire.
        return engine::createInit(new DemoScene(), [ctx](DemoScene& s) {
            s.ctx_ = ctx;
            return s.init();
        });
    }

    bool init() override {
        if (!Scene::init()) return false;
        setName("DemoScene");
        const Size size = getContentSize();
        // The order of -10 keeps the background behind the boxes, which are added at the default
        // order.
        addChild(LayerColor::create(Color4B(20, 24, 40, 255)), -10);

        // A box that slides across and back, reporting each end.
        auto* slider = box(Color4B(240, 180, 40, 255), Vec2(100, size.height * 0.7f), "slider");
        // The two moves are equal and opposite, so the loop does not drift. At a width of 720 the
        // centre goes from 100 to 620 and back.
        slider->runAction(RepeatForever::create(Sequence::create(
            {EaseSineInOut::create(MoveBy::create(1.f, Vec2(size.width - 200, 0))),
             CallFunc::create([this] { say("demo: slider reached the right"); }),
             EaseSineInOut::create(MoveBy::create(1.f, Vec2(-(size.width - 200), 0))),
             CallFunc::create([this] { say("demo: slider is back on the left"); })})));

        // A spinner that turns and pulses.
        auto* spinner = box(Color4B(80, 200, 120, 255), Vec2(size.width / 2, size.height / 2), "spinner");
        spinner->runAction(RepeatForever::create(RotateBy::create(2.f, 360.f)));
        // Runs beside the rotation without disturbing it, as one changes the scale and the other
        // the angle. ScaleTo aims at absolute values, so each round ends at exactly 1.
        spinner->runAction(RepeatForever::create(
            Sequence::create({ScaleTo::create(0.5f, 1.3f), EaseBounceOut::create(ScaleTo::create(0.5f, 1.f))})));

        // A box that fades out and in.
        auto* fader = box(Color4B(200, 80, 200, 255), Vec2(size.width / 2, size.height * 0.3f), "fader");
        fader->runAction(RepeatForever::create(Sequence::create({FadeOut::create(0.75f), FadeIn::create(0.75f)})));

        // Touches: report the point and the box hit; a hit box jumps.
        auto* touch = EventListenerTouchOneByOne::create();
        touch->setSwallowTouches(true);
        touch->onTouchBegan = [this](Touch* t, Event*) {
            const Vec2 p = t->getLocation();
            Node* hit = nullptr;
            // The loop does not stop at a hit, so where boxes overlap the one added last wins,
            // which is also the one drawn on top.
            for (Node* b : boxes_)
                if (b->getBoundingBox().containsPoint(p)) hit = b;
            say(fmt("demo: touch down at (%.0f, %.0f)", p.x, p.y) +
                (hit ? " on the " + hit->getName() : std::string(" on nothing")));
            if (hit && hit->getName() == "fader") {
                say("demo: opening the second scene");
                // Returning straight after this keeps a jump from being started on a box of the
                // scene that is being left.
                Director::getInstance().replaceScene(makeSecondScene(ctx_));
                return true;
            }
            // The tag lookup finds a jump still under way, so quick taps do not stack jumps. The
            // jump has no offset of its own: it rises 80 and comes back down.
            if (hit && !hit->getActionByTag(kJumpTag)) {
                auto* jump = JumpBy::create(0.5f, Vec2(), 80.f, 1);
                jump->setTag(kJumpTag);
                hit->runAction(jump);
            }
            return true;
        };
        touch->onTouchEnded = [this](Touch* t, Event*) {
            say(fmt("demo: touch up at (%.0f, %.0f)", t->getLocation().x, t->getLocation().y));
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);

        // The back key ends the demo.
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [this](KeyCode k, Event*) {
            if (k != KeyCode::Back) return;
            say("demo: back key, quitting");
            Director::getInstance().end();
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

        // Once a second, the frame count.
        schedule([this](float) { say("demo: " + std::to_string(++seconds_) + " s"); }, 1.f, "clock");
        return true;
    }

private:
    // Marks the jump action so that the touch handler can tell it from the looping actions on the
    // same box.
    static constexpr int kJumpTag = 77;

    // Makes an 80 by 80 box, adds it to the scene and enters it in the list that the touch handler
    // searches. The name matters: it is printed on a hit, and "fader" opens the second scene.
    Node* box(const Color4B& c, const Vec2& pos, const std::string& name) {
        auto* b = LayerColor::create(c, 80, 80);
        // A colour layer is otherwise placed by its lower left corner. With the anchor in use and
        // set to the middle, pos is the centre: a box at x = 100 covers 60 to 140.
        b->setIgnoreAnchorPointForPosition(false);
        b->setAnchorPoint(Vec2(0.5f, 0.5f));
        b->setPosition(pos);
        b->setName(name);
        addChild(b);
        boxes_.push_back(b);
        return b;
    }

    void say(const std::string& s) { ctx_->print("[frame " + std::to_string(ctx_->frame) + "] " + s); }

    HostContext* ctx_ = nullptr;
    // Boxes in the order they were added. The scene owns them as its children, so a box taken out
    // of the scene must leave this list too.
    std::vector<Node*> boxes_;
    int seconds_ = 0;
};

// A second scene: a row of boxes that tint in turn; the back key (or a tap) goes back to the first.
class SecondScene : public Scene {
public:
    static SecondScene* create(HostContext* ctx) {
        return engine::createInit(new SecondScene(), [ctx](SecondScene& s) {
            s.ctx_ = ctx;
            return s.init();
        });
    }
    bool init() override {
        if (!Scene::init()) return false;
        setName("DemoSecondScene");
        const Size size = getContentSize();
        addChild(LayerColor::create(Color4B(40, 20, 24, 255)), -10);
        for (int i = 0; i < 4; ++i) {
            auto* b = LayerColor::create(Color4B(255, 255, 255, 255), 100, 100);
            b->setPosition(60 + i * 160.f, size.height / 2);
            addChild(b);
            // The waits before and after the tints add up to 0.75 s for each box, so every loop
            // lasts 1.75 s and the stagger holds. For i = 2 that is 0.5 + 0.5 + 0.5 + 0.25.
            b->runAction(RepeatForever::create(Sequence::create(
                {DelayTime::create(0.25f * static_cast<float>(i)), TintTo::create(0.5f, 255, 60, 60),
                 TintTo::create(0.5f, 60, 60, 255), DelayTime::create(0.75f - 0.25f * static_cast<float>(i))})));
        }
        auto back = [this] {
            say("demo: back to the first scene");
            Director::getInstance().replaceScene(DemoScene::create(ctx_));
        };
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [back](KeyCode k, Event*) {
            if (k == KeyCode::Back) back();
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
        auto* touch = EventListenerTouchOneByOne::create();
        // Accepting the touch is what lets onTouchEnded run; the change of scene waits for the
        // release.
        touch->onTouchBegan = [](Touch*, Event*) { return true; };
        touch->onTouchEnded = [back](Touch*, Event*) { back(); };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);
        return true;
    }

private:
    void say(const std::string& s) { ctx_->print("[frame " + std::to_string(ctx_->frame) + "] " + s); }
    HostContext* ctx_ = nullptr;
};

Scene* makeSecondScene(HostContext* ctx) { return SecondScene::create(ctx); }

class DemoApplication : public Application {
public:
    explicit DemoApplication(HostContext& ctx) : ctx_(ctx) {}
    bool applicationDidFinishLaunching() override {
        auto& d = Director::getInstance();
        // A view that is already set is kept with its own frame size; the design resolution below
        // applies in both cases.
        if (!d.getOpenGLView()) {
            auto* view = GLView::create("Glimmerdeep");
            view->setFrameSize(720, 1280);
            d.setOpenGLView(view);
        }
        // The width stays 720 units and the height follows the shape of the frame, so scenes must
        // take their height from the content size. A 480 by 854 frame gives about 1281.
        d.getOpenGLView()->setDesignResolutionSize(720, 1280, ResolutionPolicy::FixedWidth);
        d.setAnimationInterval(1.0 / 60.0);
        d.runWithScene(DemoScene::create(&ctx_));
        return true;
    }
    void applicationDidEnterBackground() override {
        Director::getInstance().stopAnimation();
        ctx_.print("[frame " + std::to_string(ctx_.frame) + "] demo: in the background");
    }
    void applicationWillEnterForeground() override {
        Director::getInstance().startAnimation();
        ctx_.print("[frame " + std::to_string(ctx_.frame) + "] demo: back in the foreground");
    }

private:
    HostContext& ctx_;
};

}  // namespace

// The application keeps a reference to ctx, so ctx must live at least as long as the returned
// object.
std::unique_ptr<engine::Application> makeDemoApplication(HostContext& ctx) {
    return std::make_unique<DemoApplication>(ctx);
}

}  // namespace gdhost
