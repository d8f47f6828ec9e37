#pragma once
// What the form benchmarks share: the director on the renderer given, the demo content with a writable
// folder of its own (named by `tag`), the log quiet but for errors, the design size and packed pictures,
// and the action and editor data the forms read.
#include <unistd.h>

#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Renderer.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/config/GlobleConfig.h"

namespace gdbench {

inline void startDemoForms(const char* tag, std::unique_ptr<engine::Renderer> renderer) {
    engine::setLogLevel(engine::LogLevel::Error);
    std::string tmpl = std::string("/tmp/gd_bench_") + tag + "_XXXXXX";
    const char* d = ::mkdtemp(tmpl.data());
    const std::string dir = std::string(d ? d : "/tmp") + "/";
    auto& files = engine::FileUtils::getInstance();
    files.setSearchPaths({GD_ASSETS_DIR});
    files.setWritablePath(dir);
    engine::UserDefault::getInstance().setFilePath(dir + "UserDefault.txt");
    auto& director = engine::Director::getInstance();
    director.reset();
    director.setRenderer(std::move(renderer));
    fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
    fw::GlobleConfig::getInstance().usePackedImages = true;
    fw::TavoActionDataManager::getInstance().initWithFile("gameaction.bin");
    fw::TavoActionCreater::getInstance().init();
    fw::EditorDataManager::getInstance().initGameDataWithFile("gamedata.bin");
}

}  // namespace gdbench
