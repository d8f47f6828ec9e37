/*
 * Brings up the player stores once per process and leaves the guard unset when they fail, so a
 * later call tries again.
 */
#include "HostStartUp.h"

#include "ViewerStores.h"
#include "app/AppServices.h"
#include "data/player/MissionSystem.h"
#include "shop/ADs.h"
#include "ui/CommonTools.h"

namespace gdhost {

void startPlayerData(const std::string& editorData) {
    static bool started = false;
    if (started || !startViewerStores(editorData)) return;
    started = true;
    ADs::getInstance().registerAdOperateCallback();
    MissionSystem::getInstance().load();
}

void startFormPlayerData() {
    startPlayerData();
    qel::CommonTools::get().initPopFormName();
    qel::connectAppServices();
}

std::string shownFormName(const HostOptions& options) {
    const std::string shown = options.get("show-form");
    // Without a colon find gives npos, so the whole string comes back; "shop:2" gives "shop".
    return shown.substr(0, shown.find(':'));
}

}  // namespace gdhost
