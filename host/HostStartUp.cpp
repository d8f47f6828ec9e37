#include "HostStartUp.h"

#include "ViewerStores.h"
#include "data/player/MissionSystem.h"
#include "shop/ADs.h"

namespace gdhost {

void startPlayerData(const std::string& editorData) {
    static bool started = false;
    if (started || !startViewerStores(editorData)) return;
    started = true;
    ADs::getInstance().registerAdOperateCallback();
    MissionSystem::getInstance().load();
}

}  // namespace gdhost
