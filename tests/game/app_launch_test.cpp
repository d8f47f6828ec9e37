// The launch of GameApplication: the view and screen class, the design resolution by class, the frame
// rate, the file layer and configuration, the preload scene as the first scene with its first step after
// 0.5 s; and the background and foreground handlers.
#include <gtest/gtest.h>

#include "app/GameApplication.h"
#include "app/GameScenes.h"
#include "app/PreloadScene.h"
#include "common/StartupConfig.h"
#include "data/player/EnergyTimerManager.h"
#include "data/player/GameData.h"
#include "engine/base/Clock.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/image/ImageLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/file/FileEncryptManager.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "shop/PaymentLogic.h"
#include "support/TempDir.h"

namespace {

using engine::Director;
using RT = StartupConfig::ResolutonType;

class Launch : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance().reset();
        auto& fu = engine::FileUtils::getInstance();
        fu.reset();
        fu.setSearchPaths({std::string(GD_ASSETS_DIR) + "/"});
        fu.setWritablePath(tmp.path() + "w");
        engine::UserDefault::getInstance().setFilePath(tmp.path() + "w/UserDefault.txt");
        StartupConfig::getInstance().setResolutionType(RT::kResolution0);
        fw::GlobleConfig::getInstance().resetToDefaults();
        engine::MainThreadQueue::getInstance().clear();
    }
    void TearDown() override {
        Director::getInstance().reset();
        engine::MainThreadQueue::getInstance().clear();
        fw::FileEncryptManager::getInstance().deactivate();
        fw::GlobleConfig::getInstance().resetToDefaults();
        StartupConfig::getInstance().setResolutionType(RT::kResolution0);
        engine::WallClock::setOverride({});
        GameData::resetInstanceForTests();
        EnergyTimerManager::resetInstanceForTests();
        engine::FileUtils::getInstance().reset();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) Director::getInstance().tick(1.f / 60);
    }
    // The launched game's preload scene, held, played frame by frame until it starts `step` (null when the
    // first scene is not the preload).
    static engine::RefPtr<qel::PreloadScene> preloadAtStep(int step) {
        frames(1);
        engine::RefPtr<qel::PreloadScene> preload(
            dynamic_cast<qel::PreloadScene*>(Director::getInstance().getRunningScene()));
        for (int f = 0; preload && f < 400 && preload->getStepFrame() < step; ++f) frames(1);
        return preload;
    }
    gdtest::TempDir tmp;
};

TEST_F(Launch, EachScreenClassGetsTheDesignSizeWithItsPolicy) {
    const struct {
        float w, h;
        RT type;
        engine::ResolutionPolicy policy;
    } table[] = {
        {1080, 2340, RT::kResolution2, engine::ResolutionPolicy::FixedWidth},
        {1080, 1920, RT::kResolution0, engine::ResolutionPolicy::FixedWidth},
        {1200, 1920, RT::kResolution1, engine::ResolutionPolicy::FixedHeight},
        {1536, 2048, RT::kResolution3, engine::ResolutionPolicy::FixedHeight},
        // Below every band: the type stays 0, fixed width.
        {1000, 1100, RT::kResolution0, engine::ResolutionPolicy::FixedWidth},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.w);
        Director::getInstance().reset();
        StartupConfig::getInstance().setResolutionType(RT::kResolution0);
        engine::GLView* view = engine::GLView::create("platform");
        view->setFrameSize(t.w, t.h);
        Director::getInstance().setOpenGLView(view);
        GameApplication app;
        ASSERT_TRUE(app.launch());
        EXPECT_EQ(Director::getInstance().getOpenGLView(), view);  // the platform's view is kept
        EXPECT_EQ(StartupConfig::getInstance().getResolutionType(), t.type);
        EXPECT_EQ(view->getResolutionPolicy(), t.policy);
        const engine::Size design = view->getDesignResolutionSize();
        if (t.policy == engine::ResolutionPolicy::FixedWidth)
            EXPECT_FLOAT_EQ(design.width, 720.f);
        else
            EXPECT_FLOAT_EQ(design.height, 1280.f);
    }
}

TEST_F(Launch, ADesktopBuildOpensA480By854ViewAndSetsTheFrameworkUp) {
    const fw::GlobleConfig& g = fw::GlobleConfig::getInstance();
    EXPECT_FLOAT_EQ(g.designSize.width, 854.f);
    EXPECT_FLOAT_EQ(g.designCenter.x, 427.f);
    GameApplication app;
    ASSERT_TRUE(app.launch());
    engine::GLView* view = Director::getInstance().getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getFrameSize(), engine::Size(480, 854));
    EXPECT_EQ(StartupConfig::getInstance().getResolutionType(), RT::kResolution0);
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::FixedWidth);
    EXPECT_EQ(Director::getInstance().getAnimationInterval(), double(1.0f / 60));
    EXPECT_TRUE(fw::FileEncryptManager::getInstance().isInstalled());
    EXPECT_EQ(g.designSize, engine::Size(720, 1280));
    EXPECT_EQ(g.designCenter, engine::Vec2(360, 640));
    EXPECT_TRUE(g.usePackedImages);
    const engine::GLContextAttrs a = engine::GLView::getGLContextAttrs();
    EXPECT_EQ(a.redBits + a.greenBits + a.blueBits + a.alphaBits, 32);
    EXPECT_EQ(a.depthBits, 24);
    EXPECT_EQ(a.stencilBits, 8);
    EXPECT_EQ(a.multisamplingCount, 0);
    // The sound limits of the preload scene.
    EXPECT_EQ(fw::SoundManager::getInstance().getFrameLimit(), 1);
    EXPECT_TRUE(fw::SoundManager::getInstance().isFrameLimitOn());
    EXPECT_FLOAT_EQ(fw::SoundManager::getInstance().getMusicVolume(), 0.5f);
}

TEST_F(Launch, ThePreloadSceneIsFirstAndStartsItsStepsHalfASecondLater) {
    GameApplication app;
    ASSERT_TRUE(app.launch());
    frames(1);
    auto* preload = dynamic_cast<qel::PreloadScene*>(Director::getInstance().getRunningScene());
    ASSERT_NE(preload, nullptr);
    // The cover picture over the black layer.
    ASSERT_EQ(preload->getChildrenCount(), 2u);
    EXPECT_EQ(preload->getChildren()[1]->getLocalZOrder(), 10);
    const engine::Size win = Director::getInstance().getWinSize();  // 720 x 1281 on a 480 x 854 frame
    EXPECT_EQ(preload->getChildren()[1]->getPosition(), engine::Vec2(win.width / 2, win.height / 2));
    int firstStepFrame = 0;
    for (int f = 2; f <= 40 && !firstStepFrame; ++f) {
        frames(1);
        if (preload->getStepFrame() == 1) firstStepFrame = f;
        EXPECT_LE(preload->getStepFrame(), 1);
    }
    // Entered in frame 1, its actions run from frame 2; the 0.5 s delay ends in frame 31, whose call
    // schedules the update: the first step runs in frame 32.
    EXPECT_EQ(firstStepFrame, 32);
    frames(1);
    EXPECT_EQ(preload->getStepFrame(), 2);
}

// Step 7 takes the UI tables that a thread read from the scene's start, and starts decoding the title's
// pictures on the loader thread, the packed pictures of the animations its widgets play among them
// (the title's animation, the start button's shown later): the title's frames find them made.
TEST_F(Launch, StepSevenTakesTheUiTablesAndStartsTheTitlesPictures) {
    fw::UIManager::getInstance().resetForTests();
    GameApplication app;
    ASSERT_TRUE(app.launch());
    engine::RefPtr<qel::PreloadScene> preload = preloadAtStep(7);
    ASSERT_TRUE(preload);
    fw::UIManager& ui = fw::UIManager::getInstance();
    ASSERT_EQ(preload->getStepFrame(), 7);
    EXPECT_EQ(ui.getFormTree(qel::CoverScene::kFormName), nullptr);
    frames(1);
    ASSERT_NE(ui.getFormTree(qel::CoverScene::kFormName), nullptr);
    EXPECT_TRUE(ui.getUIDataIndexByName(qel::CoverScene::kFormName, "bt1").valid());
    engine::ImageLoader::getInstance().wait();
    frames(1);
    auto& cache = engine::TextureCache::getInstance();
    for (const char* packed : {"vfs/clip_title.bin", "vfs/clip_ui.bin"})
        EXPECT_NE(cache.getTextureForKey(packed), nullptr) << packed;
    Director::getInstance().reset();
}

// The preload marks the player data loaded once the levels are read (step 31): purchase and video
// results that came before are then granted instead of waiting in the queue for good.
TEST_F(Launch, ThePreloadMarksThePlayerDataLoadedAfterTheLevels) {
    PaymentLogic::resetInstanceForTests();
    GameApplication app;
    ASSERT_TRUE(app.launch());
    engine::RefPtr<qel::PreloadScene> preload = preloadAtStep(31);
    ASSERT_TRUE(preload);
    ASSERT_EQ(preload->getStepFrame(), 31);
    EXPECT_FALSE(PaymentLogic::getInstance().isPlayerDataLoaded());
    frames(1);
    ASSERT_EQ(preload->getStepFrame(), 32);
    EXPECT_TRUE(PaymentLogic::getInstance().isPlayerDataLoaded());
    Director::getInstance().reset();
    PaymentLogic::resetInstanceForTests();
}

TEST_F(Launch, BackgroundStopsTheFrameLoopAndForegroundCatchesTheEnergyUpFirst) {
    double now = 1709632800.0;
    engine::WallClock::setOverride([&now] { return now; });
    GameApplication app;
    ASSERT_TRUE(app.launch());
    frames(1);
    GameData* gd = GameData::getInstance();
    gd->towerPower = 2;
    gd->lastTowerPowerTime = int32_t(now);
    app.enterBackground();
    EXPECT_FALSE(Director::getInstance().isAnimating());
    now += 2 * 1800 + 5;
    bool energyWhenResumed = false;
    app.enterForeground();
    EXPECT_TRUE(Director::getInstance().isAnimating());
    EXPECT_EQ(gd->towerPower, 4);
    // The posted part runs at the next tick.
    engine::MainThreadQueue::getInstance().post([&] { energyWhenResumed = gd->towerPower == 4; });
    frames(1);
    EXPECT_TRUE(energyWhenResumed);
}

// Without a saved language, or with one the language list lacks, the game starts in its first language
// with its own fonts, whatever the system-font switch was before.
TEST_F(Launch, TheFirstLanguageSwitchesTheSystemFontOff) {
    struct Case {
        int savedKey, language;
    };
    for (const Case& c : {Case{-1, 0}, Case{-1, 99}, Case{99, 0}, Case{99, 99}}) {
        SCOPED_TRACE(std::to_string(c.savedKey) + "/" + std::to_string(c.language));
        auto& ud = engine::UserDefault::getInstance();
        if (c.savedKey < 0) ud.deleteValueForKey("CurrGameLanguage");
        else ud.setIntegerForKey("CurrGameLanguage", c.savedKey);
        GameData::getInstance()->currGameLanguage = c.language;
        fw::UILabelTTF::globalUseSystemFont = true;
        engine::RefPtr<qel::PreloadScene> scene(qel::PreloadScene::create());
        ASSERT_TRUE(scene);
        scene->initLanguage();
        EXPECT_FALSE(fw::UILabelTTF::globalUseSystemFont);
        EXPECT_EQ(GameData::getInstance()->currGameLanguage, 0);
        EXPECT_EQ(ud.getIntegerForKey("CurrGameLanguage", -1), 0);
    }
    fw::UILabelTTF::globalUseSystemFont = false;
}

}  // namespace
