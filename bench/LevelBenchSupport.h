#pragma once
// What the level benchmarks share: the demo content (editor data and runtime tables) with a writable
// folder of their own, the log quiet but for errors, no sound; and the CPU time of the calling thread.
#include <time.h>
#include <unistd.h>

#include <string>

#include "data/rundata/RunDataManager.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/sound/SoundManager.h"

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

inline double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

}  // namespace gdbench
