// The game states and their scenes on the engine's director: the registry, the loading transition with
// its delayed next scene, the random picture, and the back key of each scene (the platform's quit seen
// by the Java test double).
#include <gtest/gtest.h>

#include "app/GameScenes.h"
#include "app/RuntimeConfigManager.h"
#include "ui/CommonTools.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/events/Event.h"
#include "engine/window/InputEvent.h"
#include "game/app_fixture.h"
#include "platform/QelSDK.h"
#include "qelCore/camera/CameraManager.h"
#include "qelCore/scene/GameStateManager.h"
#include "support/platform/TestJvm.h"

namespace {

using apptest::frames;
using apptest::running;
using engine::Director;

// Every test starts from a director with a fresh view and a registry holding just the app's own
// scenes. The registry, the director and the random override outlive a test, so TearDown puts them
// back.
class GameStates : public gdtest::JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        QelSDK::setSdkClassName("com/android/client/Tavo");
        apptest::freshDirectorWithPhoneView();
        fw::GameStateManager::getInstance().clear();
        qel::RuntimeConfigManager::registerScenes();
        // takeCalls hands over the recorded Java calls and empties the record. Taking them here
        // keeps calls made during setup out of a test's first check.
        gdtest::tavo::takeCalls();
    }
    void TearDown() override {
        Director::getInstance().reset();
        fw::GameStateManager::getInstance().clear();
        // An empty function lifts the override; otherwise a fixed draw would carry over into later
        // tests.
        engine::setCRandOverride({});
        JvmTest::TearDown();
    }
    // The tests run a frame after this before they look at the recorded calls.
    static void pressBack() {
        Director::getInstance().dispatchInput(engine::InputEvent::keyPress(engine::KeyCode::Back));
    }
};

TEST_F(GameStates, EachStateShowsItsSceneAndAnUnknownStateChangesNothing) {
    fw::GameStateManager& g = fw::GameStateManager::getInstance();
    // The first state is entered with true while no scene is running; the later switches in this
    // test pass false.
    ASSERT_TRUE(g.setGameState(2, true));
    frames(1);
    EXPECT_EQ(running(), "CoverScene");
    const struct {
        int state;
        const char* scene;
    } table[] = {
        {3, "MainScene"}, {4, "GameScene"}, {5, "LoadingScene"}, {6, "TowerScene"}, {2, "CoverScene"}};
    for (const auto& t : table) {
        ASSERT_TRUE(g.setGameState(t.state, false));
        // The engine makes the switch in the next frame.
        EXPECT_NE(Director::getInstance().getNextScene(), nullptr);
        frames(1);
        EXPECT_EQ(running(), t.scene) << t.state;
    }
    // No creator is registered for 7 or 1, so the call fails before a next scene is set. The table
    // ends with state 2, which is why CoverScene is still expected afterwards.
    EXPECT_FALSE(g.setGameState(7, false));
    EXPECT_FALSE(g.setGameState(1, false));
    frames(1);
    EXPECT_EQ(running(), "CoverScene");
    EXPECT_EQ(Director::getInstance().getNextScene(), nullptr);
}

TEST_F(GameStates, BeforeTheRegistryIsFilledNoStateCanBeEnteredAndASecondRegistrationReplaces) {
    fw::GameStateManager& g = fw::GameStateManager::getInstance();
    g.clear();
    EXPECT_FALSE(g.setGameState(2, true));
    int made = 0;
    // The two creators count differently, 1 here and 10 in the one that replaces it. A total of 10
    // therefore proves that only the second ran, and just once; 11 would mean both did.
    g.regiterGameState(3, [&made] { return ++made, static_cast<engine::Scene*>(qel::CoverScene::create()); });
    g.regiterGameState(
        3, [&made] { return made += 10, static_cast<engine::Scene*>(qel::TowerScene::create()); });
    ASSERT_TRUE(g.setGameState(3, true));
    frames(1);
    EXPECT_EQ(made, 10);
    EXPECT_EQ(running(), "TowerScene");
    // A creator that gives no scene: false, the running scene stays.
    g.regiterGameState(8, [] { return static_cast<engine::Scene*>(nullptr); });
    EXPECT_FALSE(g.setGameState(8, false));
    frames(1);
    EXPECT_EQ(running(), "TowerScene");
}

TEST_F(GameStates, TheLoadingTransitionRunsTheNextSceneOneSecondAfterItAppears) {
    fw::GameStateManager::getInstance().setGameState(2, true);
    frames(1);
    int ran = 0;
    long ranAt = -1;
    long frame = 0;
    // The callback does not run now. The transition keeps it and calls it after its delay, and the
    // callback itself asks for the next state.
    ASSERT_TRUE(qel::RuntimeConfigManager::enterToNextScene([&] {
        ++ran;
        ranAt = frame;
        fw::GameStateManager::getInstance().setGameState(3, false);
    }));
    EXPECT_EQ(gdtest::tavo::takeCalls(), "");  // the banner closes when the transition enters
    // The frames are ticked by hand so that the callback can note in which one it ran. Seventy are
    // enough: even if it runs in frame 62, eight remain for the switch to MainScene.
    for (frame = 1; frame <= 70; ++frame) {
        Director::getInstance().tick(1.f / 60);
        if (frame == 1) {
            EXPECT_EQ(running(), "LoadingScene");
            EXPECT_EQ(gdtest::tavo::takeCalls(), "closeBanner()");
        }
    }
    EXPECT_EQ(ran, 1);
    // Entered in frame 1; its actions run from frame 2; one second is 60 frames.
    EXPECT_GE(ranAt, 60);
    // Counting from frame 2, sixty steps of 1/60 s end in frame 61. The range 60 to 62 leaves one
    // frame on either side for the rounding of the summed steps.
    EXPECT_LE(ranAt, 62);
    EXPECT_EQ(running(), "MainScene");
}

TEST_F(GameStates, WithoutANextSceneTheTransitionStaysAndAWrapLeavesOtherScenesAlone) {
    fw::GameStateManager& g = fw::GameStateManager::getInstance();
    g.setGameState(2, true);
    frames(1);
    // With an empty callback there is nothing to leave the transition for. The 200 frames are more
    // than three times the usual delay of 60.
    ASSERT_TRUE(qel::RuntimeConfigManager::enterToNextScene({}));
    frames(200);
    EXPECT_EQ(running(), "LoadingScene");
    // A wrap meant for the transition, applied to the world map, hands it on unchanged.
    engine::Scene* wrapped = nullptr;
    // The third argument receives the scene just made, and the scene it returns is the one that
    // runs. For MainScene the cast gives null, so no callback is set and the same pointer goes
    // back.
    ASSERT_TRUE(g.setGameState(3, false, [&wrapped](engine::Scene* s) {
        if (auto* l = dynamic_cast<qel::LoadingScene*>(s)) l->nextSceneCallback = [] {};
        return wrapped = s;
    }));
    frames(1);
    EXPECT_EQ(Director::getInstance().getRunningScene(), wrapped);
    EXPECT_EQ(running(), "MainScene");
}

TEST_F(GameStates, TheRandomPictureIndexIsTheCGeneratorModNine) {
    // The list has no or6, so index 3 is or7 and a picture's number cannot be computed from its
    // index.
    EXPECT_STREQ(qel::LoadingScene::kPictureNames[3], "or7");
    for (const char* n : qel::LoadingScene::kPictureNames) EXPECT_STRNE(n, "or6");
    int draws = 0;
    // The draw is 9003, and 9003 mod 9 = 3. The counter shows that creating the scene takes
    // exactly one number from the generator, before the scene is ever run.
    engine::setCRandOverride([&draws] { return ++draws, 3 + 9 * 1000; });
    qel::LoadingScene* s = qel::LoadingScene::create();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(draws, 1);
}

TEST_F(GameStates, TheBackKeyQuitsOnlyFromTheMapAndTheTower) {
    const struct {
        int state;
        const char* calls;
    } table[] = {{2, ""}, {5, ""}, {4, ""}, {3, "onQuit()"}, {6, "onQuit()"}};
    fw::GameStateManager& g = fw::GameStateManager::getInstance();
    g.setGameState(2, true);
    frames(1);
    for (const auto& t : table) {
        SCOPED_TRACE(t.state);
        ASSERT_TRUE(g.setGameState(t.state, false, [](engine::Scene* s) { return s; }));
        frames(1);
        // Entering a scene can make Java calls of its own, such as the banner closing in the
        // loading transition. They are dropped here so that only the answer to the back key is
        // compared.
        gdtest::tavo::takeCalls();
        pressBack();
        frames(1);
        EXPECT_EQ(gdtest::tavo::takeCalls(), t.calls);
        // Another key does nothing.
        Director::getInstance().dispatchInput(engine::InputEvent::keyPress(engine::KeyCode::Tab));
        frames(1);
        EXPECT_EQ(gdtest::tavo::takeCalls(), "");
    }
    // A blocked back key (a reward flow under way) is taken by the common handler: the map does not quit.
    ASSERT_TRUE(g.setGameState(3, false, [](engine::Scene* s) { return s; }));
    frames(1);
    gdtest::tavo::takeCalls();
    // The flag is shared by the whole process. It stays up through the frame that handles the key
    // and must come down again, or the back key would be swallowed in later tests too.
    qel::CommonTools::get().backKeyBlocked = true;
    pressBack();
    frames(1);
    qel::CommonTools::get().backKeyBlocked = false;
    EXPECT_EQ(gdtest::tavo::takeCalls(), "");
}

TEST_F(GameStates, EverySceneStartsWithTheCameraStateCleared) {
    fw::CameraManager& cam = fw::CameraManager::getInstance();
    for (int state : {2, 3, 4, 5, 6}) {
        // Values other than the defaults are put in first, so that the clearing can be seen. The
        // checks follow without a frame between, which shows that setGameState itself clears the
        // camera.
        cam.setSceneState(7);
        cam.setSceneRect(engine::Rect(1, 2, 3, 4));
        ASSERT_TRUE(fw::GameStateManager::getInstance().setGameState(state, false));
        EXPECT_EQ(cam.getSceneState(), 0) << state;
        EXPECT_TRUE(cam.getSceneRect().equals(engine::Rect())) << state;
    }
    // The last scene asked for is still waiting; this frame lets it take over before TearDown.
    frames(1);
}

}  // namespace
