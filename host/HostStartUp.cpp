#include "HostStartUp.h"

#include "ViewerStores.h"
#include "data/player/MissionSystem.h"
#include "shop/ADs.h"

namespace gdhost {

void startPlayerData() {
    static bool started = false;
    if (started || !startViewerStores()) return;
    started = true;
    ADs::getInstance().registerAdOperateCallback();
    MissionSystem::getInstance().load();
}

}  // namespace gdhost
