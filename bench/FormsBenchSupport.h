#pragma once
// What the form benchmarks share: the game's forms on the demo content under the null renderer (no frames
// kept), as the preload leaves them, with a scratch folder of their own for writes and settings; the log
// quiet but for errors.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/RuntimeConfigManager.h"
#include "app/UISystem.h"
#include "data/rundata/RunDataManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Renderer.h"
#include "NullDirector.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/ui/UIManager.h"

namespace gdbench {

// A new folder "/tmp/gd_bench_<tag>_XXXXXX" (ending in '/'); "/tmp/" when none can be made.
inline std::string scratchDir(const char* tag) {
    std::string tmpl = std::string("/tmp/gd_bench_") + tag + "_XXXXXX";
    const char* d = ::mkdtemp(tmpl.data());
    return std::string(d ? d : "/tmp") + "/";
}

// The director reset with `renderer` (the null renderer when none is given), the demo assets with writes and
// settings in `dir`, the design size and packed pictures, the editor data, scene config, UI animations and
// runtime tables; then a fresh UI manager with the demo layouts, and the game's form classes when
// `registerForms`. False when the layouts are missing.
inline bool startDemoForms(const std::string& dir, bool registerForms,
                           std::unique_ptr<engine::Renderer> renderer = nullptr) {
    engine::setLogLevel(engine::LogLevel::Error);
    auto& files = engine::FileUtils::getInstance();
    files.setSearchPaths({GD_ASSETS_DIR});
    files.setWritablePath(dir);
    engine::UserDefault::getInstance().setFilePath(dir + "UserDefault.txt");
    if (renderer) {
        engine::Director::getInstance().reset();
        engine::Director::getInstance().setRenderer(std::move(renderer));
    } else {
        resetToNullRenderer();
    }
    fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
    fw::GlobleConfig::getInstance().usePackedImages = true;
    fw::TavoActionDataManager::getInstance().initWithFile("gameaction.bin");
    fw::TavoActionCreater::getInstance().init();
    fw::EditorDataManager::getInstance().initGameDataWithFile("gamedata.bin");
    fw::SceneCommonDataManager::getInstance().initWithFile("Scene/scene.config");
    qel::RunDataManager::getInstance().clear();
    qel::RunDataManager::getInstance().initDatas();
    fw::UIManager::getInstance().resetForTests();
    if (!qel::UISystem::start()) return false;
    if (registerForms) qel::RuntimeConfigManager::registerUI();
    return true;
}

// Only the layouts and the game's form classes, on a reset director, the log silent: for forms that read
// no editor data. False when the layouts are missing.
inline bool startDemoLayouts() {
    engine::setLogSink([](engine::LogLevel, const std::string&) {});
    engine::Director::getInstance().reset();
    fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
    engine::FileUtils::getInstance().setSearchPaths({GD_ASSETS_DIR});
    fw::UIManager::getInstance().resetForTests();
    if (!qel::UISystem::start()) return false;
    qel::RuntimeConfigManager::registerUI();
    return true;
}

// A new scene run by the director with the UI system on it, after its first frame.
inline engine::Scene* runFormScene() {
    engine::Scene* scene = engine::Scene::create();
    auto& d = engine::Director::getInstance();
    d.runWithScene(scene);
    fw::UIManager::getInstance().initUISystem(scene);
    d.tick(1.f / 60);
    return scene;
}

// The UI manager and the director back as found; the scratch folder removed.
inline void stopDemoForms(const std::string& dir) {
    fw::UIManager::getInstance().resetForTests();
    engine::Director::getInstance().reset();
    std::error_code ec;
    if (dir.size() > 5 && dir.compare(0, 5, "/tmp/") == 0) std::filesystem::remove_all(dir, ec);
}

}  // namespace gdbench
