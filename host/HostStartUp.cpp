#include "HostStartUp.h"

#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "data/rundata/RunDataManager.h"
#include "online/Network.h"
#include "platform/QelSDK.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "shop/ADs.h"
#include "shop/PaymentLogic.h"

namespace gdhost {

void startPlayerData() {
    if (PaymentLogic::getInstance().isPlayerDataLoaded()) return;
    QelSDK::isInit_ = true;
    Network::getInstance().initConfig();
    qel::UserBehaviorAnalyze::getInstance().init();
    fw::EditorDataManager::getInstance().initGameDataWithFile("gamedata.bin");
    qel::RunDataManager::getInstance().initDatas();
    PaymentLogic::getInstance().init();
    GameData::getInstance()->load();
    LevelManager::getInstance()->load();
    PaymentLogic::getInstance().onPlayerDataLoaded();
    ADs::getInstance().registerAdOperateCallback();
    MissionSystem::getInstance().load();
}

}  // namespace gdhost
