/*
 * Runs the form that trades coins or a rewarded video for energy. The constructor builds
 * everything once through initUI, which embeds the two counters, registers the refresh functions
 * and wires the buttons. Purchases and granted videos both change GameData, save it and then call
 * "UpdateEnergyUI", which leads back to refreshEnergy. The video path runs from onVideoTap through
 * VideoOffers to onVideoResult, with _videoPending tying a result to its request. A one-second
 * tick turns GameData's adEnergyTime into the countdown text and brings the video button back at
 * its end.
 */
#include "level_screens/entry/UIFormEnergyShop_B.h"

#include "common/TimeSystem.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/EnergyTimerManager.h"
#include "data/player/GameData.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "level_screens/entry/EnergyTimerNode.h"
#include "level_screens/entry/EntryServices.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"
#include "ui/MoneyShowNode.h"
#include "ui/VideoOffers.h"

namespace qel {

namespace {
int64_t now() { return engine::WallClock::nowSeconds(); }

// A missing element or one that is not a label is passed over, since the cast then gives null.
void setText(fw::UIBase* e, const std::string& text) {
    if (auto* l = dynamic_cast<fw::UILabelBase*>(e)) l->setString(text);
}

// Visibility and touch are set apart because "bt5" has to be seen without taking a tap.
void show(fw::UIBase* e, bool on, bool touch) {
    if (!e) return;
    e->setVisible(on);
    e->setEnableUserTouch(touch);
}
}  // namespace

UIFormEnergyShop_B::UIFormEnergyShop_B(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    initUI();
}

UIFormEnergyShop_B::~UIFormEnergyShop_B() = default;

// The functions registered here are kept outside the form, so each one tests the life token before
// it touches a member.
void UIFormEnergyShop_B::initUI() {
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    VideoOffers::get().registerVideoReward(kVideoEvent, this, [this, alive] {
        if (!alive.expired()) onVideoResult();
    });
    if (fw::UIBase* holder = element("or9"))
        if (MoneyShowNode* money = MoneyShowNode::create(0, 0, false)) holder->addChild(money);
    if (fw::UIBase* holder = element("or30"))
        if (EnergyTimerNode* energy = EnergyTimerNode::create(false)) holder->addChild(energy);
    fw::UIManager& ui = fw::UIManager::getInstance();
    ui.registerUIRefreshFunctionWithName("UpdateEnergyUI", this, [this, alive] {
        if (!alive.expired()) refreshEnergy();
    });
    refreshEnergy();
    ui.callUIRefreshFunctionsWithName("UpdateEnergyUI", true);
    registerCoinBuyEnergy("bt2", 1000, 1);
    registerCoinBuyEnergy("bt4", 4000, 5);

    const bool ready = entryServices().hasRewardVideo(kVideoTag);
    // Compares whole seconds, so more than 299 means at least 300 have passed. An adEnergyTime of
    // 0 counts as long over. "bt3" and "bt5" take opposite values from this flag, so one of them
    // stands in for the other.
    const bool shown = ready && now() - GameData::getInstance()->adEnergyTime > kCoolDown - 1;
    show(element("bt3"), shown, shown);
    show(element("bt5"), !shown, false);
    if (shown) UserBehaviorAnalyze::getInstance().userBehaviorStats(36);
    if (fw::UIBase* b = element("bt3")) {
        b->setTouchEndCallback([this, alive](fw::UIBase*) {
            if (!alive.expired()) onVideoTap();
        });
    }
    ui.registerUIRefreshFunctionWithName("RefreshEnergyTTF", this, [this, alive] {
        if (!alive.expired()) setText(element("tb6"), EnergyTimerManager::getInstance().getCountdownText());
    });
    setText(element("tb6"), EnergyTimerManager::getInstance().getCountdownText());
    // A grant 100 seconds ago leaves 300 - 100 = 200 seconds to show. The text is set here because
    // the tick would first write it a second later.
    const int64_t d = now() - GameData::getInstance()->adEnergyTime;
    if (d < kCoolDown) setText(element("tb14"), TimeSystem::formatTime(static_cast<int>(kCoolDown - d), false, true, false));
    scheduleTick();
}

// The tick goes under kTickKey, which updateGetEnergyByAd uses to stop it. Every step that needs
// the countdown again has to call this once more.
void UIFormEnergyShop_B::scheduleTick() {
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    schedule(
        [this, alive](float dt) {
            if (!alive.expired()) updateGetEnergyByAd(dt);
        },
        1.0f, kTickKey);
}

// Five units count as full. With 4 the countdown "tb6" shows and "tb8" is hidden; with 5 it is the
// other way round. Unlimited energy hides the number and "tb8" but keeps "tb6".
void UIFormEnergyShop_B::refreshEnergy() {
    const GameData* data = GameData::getInstance();
    const bool u = data->isBoundlessPower;
    const int e = data->towerPower;
    if (fw::UIBase* l = element("tb4")) {
        l->setVisible(!u);
        setText(l, std::to_string(e));
    }
    if (fw::UIBase* l = element("tb8")) l->setVisible(!u && e > 4);
    if (fw::UIBase* l = element("tb6")) l->setVisible(u || e < 5);
}

void UIFormEnergyShop_B::registerCoinBuyEnergy(const std::string& button, int price, int energy) {
    fw::UIBase* b = element(button.c_str());
    if (!b) return;
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    b->setTouchEndCallback([this, alive, price, energy](fw::UIBase*) {
        if (!alive.expired()) buyEnergy(price, energy);
    });
}

// Nothing is changed until the balance has been checked, so a purchase that cannot be paid only
// opens the tip. A balance equal to the price is enough.
void UIFormEnergyShop_B::buyEnergy(int price, int energy) {
    if (_videoPending) return;
    GameData* data = GameData::getInstance();
    if (data->getNewSaveData(NEW_SAVE_SECONDARY_GOLD) < price) {
        fw::UIBase* tip = fw::UIManager::getInstance().popUpFormByName("tips_4", false);
        if (!tip) {
            engine::logError("UIFormEnergyShop_B: the tip \"tips_4\" cannot be opened");
            return;
        }
        if (fw::UIBase* t = tip->findChildByName("tips_4", "tb5")) t->setVisible(true);
        return;
    }
    data->setNewSaveData(NEW_SAVE_SECONDARY_GOLD, -price);
    data->setTowerPower(data->towerPower + energy);
    // towerPower is read again after the change. From 3 units plus 5 the result 8 is above 4 and
    // the time stamp restarts; from 2 plus 1 the result 3 keeps the old stamp, so a countdown
    // under way is not set back.
    if (data->towerPower > 4) data->lastTowerPowerTime = static_cast<int32_t>(now());
    CommonTools& tools = CommonTools::get();
    tools.backKeyBlocked = true;
    setTouchEnable(false);
    setTouchEnable(true);
    tools.backKeyBlocked = false;
    fw::SoundManager::getInstance().playSound("sounds/ui_life_get.mp3");
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName("UpdateEnergyUI", true);
    data->save(GAME_DATA_SAVE_ENERGY);
}

void UIFormEnergyShop_B::setButtonsTouchable(bool on) {
    for (const char* name : {"bt2", "bt4"})
        if (fw::UIBase* b = element(name)) b->setEnableUserTouch(on);
}

// The pending flag is raised first, so a second tap or a purchase during the request returns at
// once.
void UIFormEnergyShop_B::onVideoTap() {
    if (_videoPending) return;
    _videoPending = true;
    setButtonsTouchable(false);
    show(element("bt3"), false, false);
    setTouchEnable(false);
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // The whole form takes touches again after 1.5 seconds, while "bt2" and "bt4" stay off until
    // onVideoResult.
    scheduleOnce(
        [this, alive](float) {
            if (!alive.expired()) setTouchEnable(true);
        },
        1.5f, "touchdelaytime");
    show(element("bt5"), true, false);
    setText(element("tb14"), "loading");
    UserBehaviorAnalyze::getInstance().userBehaviorStats(37);
    // The tick has usually stopped itself by the time "bt3" can be tapped, so it is started again.
    // It leaves "loading" alone while the request is pending, because the cool-down is already
    // over.
    scheduleTick();
    // Comes last because onVideoResult refuses a result that finds _videoPending still false.
    VideoOffers::get().showRewardVideo(kVideoTag, kVideoPlacement);
}

void UIFormEnergyShop_B::onVideoResult() {
    // Only the request made here, once, and not inside the cool-down of the last free unit.
    GameData* data = GameData::getInstance();
    if (!_videoPending) {
        engine::logWarning("UIFormEnergyShop_B: a video result without a request of this form grants nothing");
        return;
    }
    // Cleared before the cool-down check, so a refused result also ends the request and gives the
    // purchase buttons back.
    _videoPending = false;
    setButtonsTouchable(true);
    if (now() - data->adEnergyTime <= kCoolDown - 1) {
        engine::logWarning("UIFormEnergyShop_B: a video result inside the cool-down grants nothing");
        return;
    }
    UserBehaviorAnalyze::getInstance().userBehaviorStats(38);
    // Starts the next cool-down. A result 299 seconds after this stamp is refused, one at 300 is
    // accepted.
    data->adEnergyTime = static_cast<int32_t>(now());
    data->setTowerPower(data->towerPower + 1);
    if (data->towerPower > 4) data->lastTowerPowerTime = static_cast<int32_t>(now());
    data->save(GAME_DATA_SAVE_ENERGY);
    CommonTools& tools = CommonTools::get();
    tools.backKeyBlocked = true;
    setTouchEnable(false);
    show(element("bt5"), true, false);
    show(element("bt3"), false, false);
    setTouchEnable(true);
    tools.backKeyBlocked = false;
    fw::SoundManager::getInstance().playSound("sounds/ui_life_get.mp3");
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName("UpdateEnergyUI", true);
    data->save(GAME_DATA_SAVE_ENERGY);
    scheduleTick();
    // Writes the full 300 seconds at once in place of "loading", without waiting for the first
    // tick.
    updateGetEnergyByAd(0);
}

void UIFormEnergyShop_B::updateGetEnergyByAd(float) {
    GameData* data = GameData::getInstance();
    const int64_t d = now() - data->adEnergyTime;
    if (d < kCoolDown) {
        setText(element("tb14"), TimeSystem::formatTime(static_cast<int>(kCoolDown - d), false, true, false));
        return;
    }
    // While a request is pending its result decides what the button shows.
    if (_videoPending) return;
    show(element("bt3"), true, true);
    show(element("bt5"), false, false);
    // Zero marks that no cool-down is running. The test avoids a save when the stamp is already
    // cleared.
    if (data->adEnergyTime != 0) {
        data->adEnergyTime = 0;
        data->save(GAME_DATA_SAVE_ENERGY);
    }
    // The tick ends itself here, once the button is back. The earlier returns keep it running
    // during the cool-down and a pending request.
    unschedule(kTickKey);
}

}  // namespace qel
