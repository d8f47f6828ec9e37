// The game camera manager (follow, clamp, shake, swing and zoom state machines) and the older camera
// manager (look points, zoom on a node).
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "qelCore/animation/SpriteEx.h"
#include "qelCore/camera/CameraManager.h"
#include "qelCore/camera/GameCameraManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/object/BaseObject.h"

namespace {

using fw::GameCameraManager;

class GameCamera : public ::testing::Test {
protected:
    void SetUp() override {
        fw::GlobleConfig::getInstance().resetToDefaults();
        root = engine::Node::create();
        root->retain();
        cam().setOnScaleChanged(nullptr);
        cam().setOnCameraMoved(nullptr);
        cam().setOnInit(nullptr);
        cam().init(root, 2);
        cam().setCameraScaleTo(1.f);
    }
    void TearDown() override {
        cam().clear();
        cam().setOnScaleChanged(nullptr);
        cam().setOnCameraMoved(nullptr);
        root->release();
        engine::AutoreleasePool::current().clear();
    }
    static GameCameraManager& cam() { return GameCameraManager::getInstance(); }
    engine::Node* root = nullptr;
};

TEST_F(GameCamera, InitPlacesTheCameraAtTheDistanceOfScaleOne) {
    ASSERT_NE(cam().getCamera(), nullptr);
    EXPECT_EQ(cam().getCamera()->getParent(), root);
    EXPECT_EQ(cam().getCamera()->getCameraFlag(), 2u);
    EXPECT_FLOAT_EQ(cam().getCamera()->getPositionZ(), fw::GlobleConfig::getInstance().designSize.height / 1.1566f);
    EXPECT_FLOAT_EQ(cam().getCameraScale(), 1.f);
    EXPECT_EQ(cam().getCameraStaticLimit(7), -1);
    cam().setCameraStaticLimit(7, 5);
    EXPECT_EQ(cam().getCameraStaticLimit(7), -1);
    cam().setCameraStaticLimit(3, 5);
    EXPECT_EQ(cam().getCameraStaticLimit(3), 5);
}

// setCameraScaleTo(2, 10, 20, 10) from scale 1: ten ramp steps, the hold, ten steps back, then idle at 1;
// the scale-changed function is called on every one of the 43 updates.
TEST_F(GameCamera, ZoomRunsInHoldsAndComesBackOverFortyThreeUpdates) {
    int calls = 0;
    cam().setOnScaleChanged([&] { ++calls; });
    cam().setCameraScaleTo(2.f, 10, 20, 10);
    std::vector<float> scales;
    std::vector<int> states;
    for (int i = 0; i < 43; ++i) {
        cam().doCameraScaleLogic();
        scales.push_back(cam().getCameraScale());
        states.push_back(cam().zoom().scaleState);
    }
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(scales[size_t(i)], 1.f + 0.1f * float(i), 1e-4) << "update " << i + 1;
    EXPECT_NEAR(scales[10], 2.f, 1e-4);
    EXPECT_EQ(states[10], fw::CAMERA_SCALE_HOLD);
    for (int i = 11; i < 31; ++i) {
        EXPECT_NEAR(scales[size_t(i)], 2.f, 1e-4) << "update " << i + 1;
        EXPECT_EQ(states[size_t(i)], fw::CAMERA_SCALE_HOLD) << "update " << i + 1;
    }
    EXPECT_EQ(states[31], fw::CAMERA_SCALE_ZOOM_OUT);
    for (int i = 32; i < 42; ++i)
        EXPECT_NEAR(scales[size_t(i)], 2.f - 0.1f * float(i - 32), 1e-4) << "update " << i + 1;
    EXPECT_NEAR(scales[42], 1.f, 1e-4);
    EXPECT_EQ(states[42], fw::CAMERA_SCALE_IDLE);
    EXPECT_FLOAT_EQ(cam().zoom().currentScale, 1.f);
    EXPECT_EQ(calls, 43);
    cam().doCameraScaleLogic();
    EXPECT_EQ(calls, 43);  // idle: no notification
}

// The locked variant zooms in and holds for good (no notification while it holds); the locked zoom back
// then returns to 1.
TEST_F(GameCamera, LockedZoomHoldsUntilItIsSentBack) {
    int calls = 0;
    cam().setOnScaleChanged([&] { ++calls; });
    cam().setCameraScaleTo(0, 10, 2.f, true);
    EXPECT_FLOAT_EQ(cam().getKeptScale(), 2.f);
    for (int i = 0; i < 11; ++i) cam().doCameraScaleLogic();
    EXPECT_NEAR(cam().getCameraScale(), 2.f, 1e-4);
    EXPECT_EQ(calls, 11);
    for (int i = 0; i < 100; ++i) cam().doCameraScaleLogic();
    EXPECT_EQ(cam().zoom().scaleState, fw::CAMERA_SCALE_HOLD);
    EXPECT_NEAR(cam().getCameraScale(), 2.f, 1e-4);
    EXPECT_EQ(calls, 11);
    cam().setCameraScaleTo(2, 10, 1.f, false);
    for (int i = 0; i < 10; ++i) cam().doCameraScaleLogic();
    EXPECT_NEAR(cam().getCameraScale(), 1.1f, 1e-4);
    cam().doCameraScaleLogic();
    EXPECT_NEAR(cam().getCameraScale(), 1.f, 1e-4);
    EXPECT_EQ(cam().zoom().scaleState, fw::CAMERA_SCALE_IDLE);
}

// A swing of (3, -2) with period 2 steps on the calls whose counter is a multiple of 2, then stops.
TEST_F(GameCamera, SwingDecaysOnItsPeriodAndStops) {
    cam().swing(3, -2, 2);
    std::vector<std::pair<int, int>> seen;
    for (int i = 0; i < 8; ++i) {
        cam().doShakeLogic();
        seen.emplace_back(cam().shakeState().swingOffset[0], cam().shakeState().swingOffset[1]);
    }
    const std::vector<std::pair<int, int>> want = {{-2, 1}, {-2, 1}, {1, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    EXPECT_EQ(seen, want);
    EXPECT_FALSE(cam().shakeState().swinging);
}

// A random shake of n frames redraws its offset every third call and ends with no offset after n + 1 calls.
TEST_F(GameCamera, RandomShakeEndsAfterNPlusOneCalls) {
    engine::RandomGenerator::getInstance().setSeed(7);
    for (int n : {0, 1, 4, 9}) {
        cam().shake(n, 6);
        for (int i = 0; i < n; ++i) {
            cam().doShakeLogic();
            EXPECT_GE(cam().shakeState().shakeFrames, 0) << n;
            EXPECT_LE(std::abs(cam().shakeState().shakeOffset[0]), 6);
        }
        cam().doShakeLogic();
        EXPECT_EQ(cam().shakeState().shakeFrames, -1) << n;
        EXPECT_EQ(cam().shakeState().shakeOffset[0], 0);
        EXPECT_EQ(cam().shakeState().shakeOffset[1], 0);
    }
}

// The camera centre stays inside the scene's bounds (the static limits narrow them); a target past the
// left bound while the camera is already past it makes the camera jump onto the bound, unsmoothed.
TEST_F(GameCamera, FollowIsClampedToTheBoundsAndJumpsBackOntoThem) {
    const fw::GlobleConfig& g = fw::GlobleConfig::getInstance();
    const float cx = g.designCenter.x, cy = g.designCenter.y, H = g.designSize.height;
    cam().setSceneRect(engine::Rect(0, 0, 3000, 2000));
    cam().setFollowMode(2);
    struct Case {
        int moveMode;
        engine::Vec2 target;
        engine::Vec2 start;
        engine::Vec2 want;
    } cases[] = {
        {1, {-500, 0}, {500, 0}, {cx, 0}},                        // jump mode: straight onto the bound
        {2, {-500, H - cy}, {-100, H - cy}, {cx, H - cy}},       // camera left of the bound: jumps onto it
        {3, {-500, H - cy}, {-100, H - cy}, {cx, H - cy}},
        {2, {5000, H - cy}, {3000 - cx, H - cy}, {3000 - cx, H - cy}},  // already on the right bound
        {2, {1000, H - cy}, {900, H - cy}, {900 + 100.f / 10.f, H - cy}},  // a smooth step of d / 10
        {3, {1000, H - cy}, {900, H - cy}, {910, H - cy}},       // a constant step of 10
    };
    for (const Case& c : cases) {
        cam().setMoveMode(c.moveMode);
        cam().setFixedPoint(c.target);
        cam().getCamera()->setPosition(c.start);
        cam().update();
        EXPECT_NEAR(cam().getCamera()->getPositionX(), c.want.x, 1e-3) << c.moveMode << " " << c.target.x;
        EXPECT_NEAR(cam().getCamera()->getPositionY(), c.want.y, 1e-3) << c.moveMode << " " << c.target.x;
    }
    // Static limits: left edge at 100, right edge at 2000.
    cam().setMoveMode(1);
    cam().setCameraStaticLimit(fw::CAMERA_LIMIT_LEFT, 100);
    cam().setCameraStaticLimit(fw::CAMERA_LIMIT_RIGHT, 2000);
    cam().setFixedPoint({-500, H - cy});
    cam().update();
    EXPECT_NEAR(cam().getCamera()->getPositionX(), 100 + cx, 1e-3);
    cam().setFixedPoint({9000, H - cy});
    cam().update();
    EXPECT_NEAR(cam().getCamera()->getPositionX(), 2000 - cx, 1e-3);
}

// Follow mode 0 leaves the camera where it is; the moved function is called only when it moved or the
// scale was set.
TEST_F(GameCamera, MovedFunctionFollowsMovesAndScaleChanges) {
    int moved = 0;
    cam().setOnCameraMoved([&](GameCameraManager&) { ++moved; });
    cam().setSceneRect(engine::Rect(0, 0, 3000, 2000));
    cam().update();  // the scale was set in SetUp
    EXPECT_EQ(moved, 1);
    cam().update();
    EXPECT_EQ(moved, 1);
    cam().setFollowMode(2);
    cam().setMoveMode(1);
    cam().setFixedPoint({1000, 300});
    cam().update();
    EXPECT_EQ(moved, 2);
    cam().update();
    EXPECT_EQ(moved, 2);
}

// While in a scene the game camera points the scene's default camera at the area it shows.
TEST_F(GameCamera, DrivesTheDefaultCameraOfItsScene) {
    engine::Scene* scene = engine::Scene::create();
    cam().init(scene);
    cam().setSceneRect(engine::Rect(0, 0, 4000, 4000));
    cam().setFollowMode(2);
    cam().setMoveMode(1);
    cam().setFixedPoint({1500, 900});
    cam().setCameraScaleTo(2.f);
    cam().update();
    const engine::Camera& c = scene->getDefaultCamera();
    EXPECT_FLOAT_EQ(c.getZoom(), 2.f);
    EXPECT_NEAR(c.getPosition().x, cam().getCameraOffset().x, 1e-3);
    EXPECT_NEAR(c.getPosition().y, cam().getCameraOffset().y, 1e-3);
    const fw::GlobleConfig& g = fw::GlobleConfig::getInstance();
    EXPECT_NEAR(cam().getCameraOffset().x, 1500 - g.designCenter.x / 2, 1e-3);
}

// The clip layers' sprites leave out what the game camera does not show: it moves the scene's default
// camera, whose view the sprites test themselves against.
TEST_F(GameCamera, SpritesOutsideTheGameCameraAreNotDrawn) {
    engine::Scene* scene = engine::Scene::create();
    cam().init(scene);
    cam().setSceneRect(engine::Rect(0, 0, 5000, 5000));
    cam().setFollowMode(2);
    cam().setMoveMode(1);
    fw::SpriteEx* right = fw::SpriteEx::create();
    fw::SpriteEx* left = fw::SpriteEx::create();
    for (fw::SpriteEx* s : {right, left}) {
        s->setTextureWithCustomGLShader(nullptr, "");
        s->setTextureRect(engine::Rect(0, 0, 2, 2));
        scene->addChild(s);
    }
    right->setPosition(3000, 200);
    left->setPosition(100, 200);
    auto drawn = [&] {
        std::unique_ptr<engine::Renderer> r = engine::Renderer::createDefault();
        r->beginFrame(scene->getDefaultCamera().getViewProjection());
        scene->visit(*r, engine::Mat4(), 0);
        r->endFrame();
        return r->commands().size();
    };
    EXPECT_EQ(drawn(), 1u);  // at the start the camera shows the design area: only the sprite at x 100
    cam().setFixedPoint({3000, 300});
    cam().update();
    EXPECT_EQ(drawn(), 1u);  // now only the one at x 3000
    cam().setCameraScaleTo(0.1f);
    cam().update();
    EXPECT_EQ(drawn(), 2u);  // zoomed far out: both
}

// Without a camera the manager does nothing: no step, no notification, and zoom and shake requests are
// ignored (they used to run the zoom from a scale of 0 and notify on every update).
TEST_F(GameCamera, WithoutACameraZoomAndShakeDoNothing) {
    cam().clear();
    int calls = 0, moved = 0;
    cam().setOnScaleChanged([&] { ++calls; });
    cam().setOnCameraMoved([&](GameCameraManager&) { ++moved; });
    EXPECT_EQ(cam().getCameraScale(), 0.f);
    cam().setCameraScaleTo(2.f, 10, 20, 10);
    cam().setCameraScaleTo(0, 10, 2.f, true);
    cam().shake(5, 3);
    cam().swing(3, 3, 1);
    for (int i = 0; i < 30; ++i) {
        cam().doCameraScaleLogic();
        cam().doShakeLogic();
        cam().update();
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(cam().zoom().scaleState, fw::CAMERA_SCALE_IDLE);
    EXPECT_FLOAT_EQ(cam().getKeptScale(), 1.f);
    EXPECT_FALSE(cam().shakeState().swinging);
    EXPECT_EQ(cam().shakeState().shakeOffset[0], 0);
    EXPECT_EQ(cam().getCameraOffset().x, 0.f);
    EXPECT_TRUE(cam().getCameraSceneRect().equals(engine::Rect()));
}

// The older manager: it looks at its lock object, else its focus point, zooms its node, and shakes after
// the look step; inactive it does nothing.
TEST(OldCameraManager, LooksZoomsAndShakesOnlyWhileActive) {
    fw::CameraManager& cm = fw::CameraManager::getInstance();
    engine::Node* node = engine::Node::create();
    cm.setScaledNode(node);
    std::vector<bool> calls;
    cm.setUpdateFunc([&](bool immediate) { calls.push_back(immediate); });
    cm.setFocusPoint({10, 20}, false);
    cm.inactive();
    cm.doLogic();
    EXPECT_TRUE(calls.empty());
    cm.active();
    cm.doLogic();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0]);
    EXPECT_TRUE(cm.getLookPoint() == engine::Vec2(10, 20));

    fw::BaseObject* lock = fw::BaseObject::create();
    lock->initWithActorID(-1);
    cm.setLockObject(lock);
    cm.doLogic();
    EXPECT_TRUE(calls.back());
    EXPECT_TRUE(cm.getLookPoint() == engine::Vec2(0, 0));
    cm.setLockObject(nullptr);

    cm.setCameraScaleTo(3.f, 2, 0, 2);
    cm.updateCamera(true);
    cm.updateCamera(true);
    EXPECT_FLOAT_EQ(node->getScale(), 2.f);
    cm.updateCamera(true);
    EXPECT_FLOAT_EQ(node->getScale(), 3.f);
    for (int i = 0; i < 4; ++i) cm.updateCamera(true);
    EXPECT_FLOAT_EQ(node->getScale(), 1.f);
    EXPECT_EQ(cm.zoom().scaleState, fw::CAMERA_SCALE_IDLE);
    EXPECT_FALSE(cm.isInCameraRect(lock));

    cm.setScaledNode(nullptr);
    cm.setUpdateFunc(nullptr);
    cm.inactive();
    engine::AutoreleasePool::current().clear();
}

}  // namespace
