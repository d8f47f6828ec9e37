#pragma once
// What the level benchmarks share: the demo content (editor data and runtime tables) with a writable
// folder of their own, the log quiet but for errors, no sound; what a level draws with; a level running
// under the level form; and the CPU time of the calling thread.
#include <time.h>
#include <unistd.h>

#include <string>

#include "board/play/LevelController.h"
#include "data/rundata/RunDataManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/ui/UIManager.h"

namespace gdbench {

// Once per program; `tag` names the temporary writable folder.
inline void setUpDemoLevels(const char* tag) {
    static bool done = false;
    if (done) return;
    done = true;
    std::string tmpl = std::string("/tmp/gd_bench_") + tag + "_XXXXXX";
    const char* d = ::mkdtemp(tmpl.data());
    const std::string dir = std::string(d ? d : "/tmp") + "/";
    auto& fu = engine::FileUtils::getInstance();
    fu.setWritablePath(dir);
    fu.addSearchPath(GD_ASSETS_DIR);
    engine::UserDefault::getInstance().setFilePath(dir + "UserDefault.txt");
    // As the game runs: its saves of play are written behind the frame (money saves stay durable).
    engine::UserDefault::getInstance().setWriteBehind(true);
    engine::setLogLevel(engine::LogLevel::Error);
    fw::EditorDataManager::getInstance().initGameDataWithFile("gamedata.bin");
    qel::RunDataManager::getInstance().initDatas();
    fw::SoundManager::getInstance().setSoundCanPlay(false);
}

// setUpDemoLevels, and what a level draws with: the scene config, the packed pictures, the particle groups
// and, with `actions`, the UI animations. Once per program.
inline void setUpDemoLevelDrawing(const char* tag, bool actions) {
    setUpDemoLevels(tag);
    static bool done = false;
    if (done) return;
    done = true;
    fw::SceneCommonDataManager::getInstance().initWithFile(std::string(GD_ASSETS_DIR) + "/Scene/scene.config");
    fw::GlobleConfig::getInstance().usePackedImages = true;
    fw::ExtendParticleDataManager::getInstance().initWithFile("ParticleEx/particle.bin");
    if (actions) {
        fw::TavoActionDataManager::getInstance().initWithFile("gameaction.bin");
        fw::TavoActionCreater::getInstance().init();
    }
}

// A fresh director running a new scene, with the pieces' pictures.
inline engine::Scene* runLevelScene() {
    engine::Director::getInstance().reset();
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bubbles.plist");
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance().runWithScene(scene);
    return scene;
}

// A fresh UI manager with the demo layouts read (the form classes are the caller's to register).
inline fw::UIManager& readLevelForms() {
    fw::UIManager& ui = fw::UIManager::getInstance();
    ui.resetForTests();
    ui.initUIDataWithFile("UI/uiform.bin");
    ui.initUIControlDataWithFile("UI/uicontrol.bin");
    return ui;
}

// Puts `layer` under the running level form "battleui_b" (on `scene` without it), seeds its run, ticks until
// the level runs and closes its goal form.
inline void runUnderLevelForm(engine::Scene* scene, GamePlayLayer* layer, float dt) {
    fw::UIManager& ui = fw::UIManager::getInstance();
    fw::UIBase* form = ui.getFormContainerByName("battleui_b", 0);
    fw::UIBase* holder = form ? form->findChildByName("battleui_b", "tb1") : nullptr;
    (holder ? static_cast<engine::Node*>(holder) : scene)->addChild(layer, -1);
    layer->levelController->setRunSeed(77);
    while (!layer->levelController->isUpdateRunning()) engine::Director::getInstance().tick(dt);
    ui.removePopUpFormByName("goal");
    engine::Director::getInstance().tick(dt);
}

inline double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

}  // namespace gdbench
