/*
 * Brings up the game's stores once per run and remembers who did it. The first call decides: if
 * the player data is already loaded it leaves everything alone, otherwise it runs the start-up
 * steps in order. Later calls return the remembered answer and ignore their file name.
 */
#include "ViewerStores.h"

#include "engine/base/Log.h"

#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/rundata/RunDataManager.h"
#include "online/Network.h"
#include "platform/QelSDK.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "shop/PaymentLogic.h"

namespace gdhost {

bool startViewerStores(const std::string& editorData) {
    enum { Unknown, ByViewer, ByGame };
    static int state = Unknown;
    if (state != Unknown) return state == ByViewer;
    if (PaymentLogic::getInstance().isPlayerDataLoaded()) {
        state = ByGame;
        return false;
    }
    state = ByViewer;
    QelSDK::isInit_ = true;
    Network::getInstance().initConfig();
    qel::UserBehaviorAnalyze::getInstance().init();
    // A failed read is only logged; the later steps still run and the result stays true.
    if (!fw::EditorDataManager::getInstance().initGameDataWithFile(editorData))
        engine::logError("host: the editor data \"%s\" is missing or damaged", editorData.c_str());
    qel::RunDataManager::getInstance().initDatas();
    PaymentLogic::getInstance().init();
    GameData::getInstance()->load();
    LevelManager::getInstance()->load();
    PaymentLogic::getInstance().onPlayerDataLoaded();
    return true;
}

}  // namespace gdhost
