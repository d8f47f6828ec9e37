#include "app/GameApplication.h"

#include "app/AppServices.h"
#include "app/PreloadScene.h"
#include "common/StartupConfig.h"
#include "data/player/EnergyTimerManager.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/platform/UserDefault.h"
#include "qelCore/storage/KVStorage2D.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/file/FileEncryptManager.h"
#include "shop/ADs.h"

GameApplication::GameApplication() = default;
// The settings the game changed while it ran reach the disk before it goes.
GameApplication::~GameApplication() {
    engine::UserDefault::getInstance().setWriteBehind(false);
    fw::KVStorage2D::setWriteBehind(false);
}

void GameApplication::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = 0;
    engine::GLView::setGLContextAttrs(attrs);
}

bool GameApplication::applicationDidFinishLaunching() {
    engine::Director& director = engine::Director::getInstance();
    StartupConfig& startup = StartupConfig::getInstance();
    if (!director.getOpenGLView()) {
        // No view from the platform (a desktop build): a window of the screen class 0.
        engine::GLView* view = engine::GLView::create("Glimmerdeep");
        director.setOpenGLView(view);
        startup.setResolutionType(StartupConfig::kResolution0);
        const engine::Size w = StartupConfig::windowSizeFor(startup.getResolutionType());
        view->setFrameSize(w.width, w.height);
    }
    startup.init();
    const StartupConfig::ResolutonType type = startup.getResolutionType();
    if (type >= StartupConfig::kResolution0 && type <= StartupConfig::kResolution3)
        director.getOpenGLView()->setDesignResolutionSize(
            StartupConfig::kDesignWidth, StartupConfig::kDesignHeight, StartupConfig::policyFor(type));
    director.setAnimationInterval(1.0f / 60);
    // The settings changed in a frame (the preload's steps, purchases, progress) are written by the
    // store's writer thread: no frame waits on the disk for them.
    engine::UserDefault::getInstance().setWriteBehind(true);
    // Likewise the behaviour store's first commit of a start (its tables and first rows).
    fw::KVStorage2D::setWriteBehind(true);
    fw::FileEncryptManager::getInstance().active();
    fw::GlobleConfig& config = fw::GlobleConfig::getInstance();
    config.setDesignSize(StartupConfig::kDesignWidth, StartupConfig::kDesignHeight);
    config.usePackedImages = true;
    qel::connectAppServices();
    qel::PreloadScene* preload = qel::PreloadScene::create();
    director.runWithScene(preload);
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Director::getInstance().stopAnimation();
    ADs::getInstance().enterBackground();
    engine::log("GameApplication: entered the background");
}

void GameApplication::applicationWillEnterForeground() {
    EnergyTimerManager& energy = EnergyTimerManager::getInstance();
    energy.runCheckEnergyBoundlessReduce();
    energy.runCheckEnergyRecover();
    engine::Director::getInstance().startAnimation();
    engine::runOnMainThread([] {
        ADs::getInstance().enterForeground();
        engine::log("GameApplication: back in the foreground");
    });
}
