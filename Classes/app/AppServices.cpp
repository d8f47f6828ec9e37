#include "app/AppServices.h"

#include "data/player/GameData.h"
#include "features/ClothesManager.h"
#include "features/MailSystem.h"
#include "features/RoadGiftManager.h"
#include "engine/base/Clock.h"
#include "level_screens/battle/BattleServices.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/teach/TeachManager.h"
#include "online/Network.h"
#include "shop/ADs.h"
#include "shop/PaymentLogic.h"
#include "app/RuntimeConfigManager.h"
#include "app/UISystem.h"
#include "tutorial/GuideManager.h"
#include "ui/CommonTools.h"

namespace qel {

namespace {

// The common UI tools' view of the game: the tutorial that runs, the ad bridge (its back ad after a
// back-key close) and the loading transition.
class GameUIHost : public UIHost {
public:
    int teachIndex() override { return fw::TeachManager::getInstance().getCurrentTeach(); }
    void afterBackClose(const std::string& form, bool byKey, float delay) override {
        ADs::getInstance().popBackAD(ADs::EnterFormType(ADs::isNeendPopBackADForBackBtn(form)), byKey, delay);
    }
    bool enterToNextScene(std::function<void()> next) override {
        return RuntimeConfigManager::enterToNextScene(std::move(next));
    }
    int mailCount() override { return static_cast<int>(MailSystem::getInstance().mails.size()); }
    void playerRate() override { ADs::getInstance().PlayerRate(); }
    fw::AnimationID costumeAnimation(int place) override {
        return ClothesManager::getInstance().getClothAnimationID(static_cast<ClothesManager::ApplyClothSceneID>(place));
    }
    bool roadGiftOpen() override { return RoadGiftManager::getInstance().isRoadGiftOpen(); }
    int64_t roadGiftElapsed() override {
        return static_cast<int64_t>(engine::WallClock::now()) - RoadGiftManager::getInstance().startTime;
    }
    int roadGiftStageOnLevel(int level) override {
        const auto& stages = RoadGiftManager::getInstance().stages;
        for (size_t i = 0; i < stages.size(); ++i)
            if (stages[i].level == level && stages[i].claimable) return static_cast<int>(i);
        return -1;
    }
    void roadGiftTimeOver() override { RoadGiftManager::getInstance().makeTodayRoadLevelGiftTimeOver(); }
    // The road gift's view has no class yet: the form opens by name.
    void openRoadGiftView(int) override { fw::UIManager::getInstance().popUpFormByName("road_view", false); }
};

// The payments' gift packs come from the game server's client.
class GamePackServer : public PackServer {
public:
    void loadPaymentData(int lid, Callback callback, LifeToken token) override {
        Network::getInstance().loadPaymentData(lid, std::move(callback), std::move(token));
    }
    void downloadImage(const std::string& url, Callback callback, LifeToken token) override {
        Network::getInstance().downloadImage(url, std::move(callback), std::move(token));
    }
};

// The saved music and sound switches are the sound manager's.
class GameSoundSwitches : public PlayerSoundSwitches {
public:
    bool getMusicCanPlay() override { return fw::SoundManager::getInstance().isMusicCanPlay(); }
    void setMusicCanPlay(bool on) override { fw::SoundManager::getInstance().setMusicCanPlay(on); }
    bool getSoundCanPlay() override { return fw::SoundManager::getInstance().isSoundCanPlay(); }
    void setSoundCanPlay(bool on) override { fw::SoundManager::getInstance().setSoundCanPlay(on); }
};

void installSoundSwitches() {
    static GameSoundSwitches switches;
    GameData::setSoundSwitches(&switches);
}

// What the battle layer asks of the tutorials and the ad bridge.
class GameBattleServices : public BattleServices {
public:
    void showADsForPass(bool win, bool levelFlag) override { ADs::getInstance().showADsForPass(win, levelFlag); }
    bool hasGuide(int level) override { return GuideManager::getInstance()->hasGuide(level); }
    void doGuide(int level) override { GuideManager::getInstance()->doGuide(level); }
    void setTeachOver(int level) override { GuideManager::getInstance()->setTeachOver(level); }
    void clearItemTeach() override {
        GuideManager* guide = GuideManager::getInstance();
        guide->itemTeachFlag = false;
        guide->itemTeachBooster = GAME_PROPS_NONE;
    }
    bool isItemTeach(GamePropsType kind) override {
        const GuideManager* guide = GuideManager::getInstance();
        return guide->itemTeachFlag && guide->itemTeachBooster == kind;
    }
};

void installBattle() {
    static GameBattleServices services;
    installBattleServices(&services);
}

}  // namespace

void installUIHost() {
    static GameUIHost uiHost;
    CommonTools::get().setHost(&uiHost);
}

void installPackServer() {
    static GamePackServer packServer;
    PaymentLogic::getInstance().setPackServer(&packServer);
}

void connectAppServices() {
    installUIHost();
    installPackServer();
    installSoundSwitches();
    installBattle();
    // The ad bridge keeps the saved remove-ads flag from the player data's load on (it installs its hooks
    // when it is made).
    ADs::getInstance();
    // The UI manager: the editor actions' UI host, the notch, the refresh events of the player data and
    // the daily features' reward pop-up.
    UISystem::connectServices();
}

}  // namespace qel
