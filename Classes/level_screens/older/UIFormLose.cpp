/*
 * Runs two popup forms shown after a lost level. The first books the loss while it is being
 * constructed, wires its buttons, then settles on a retry video, a free-coins video or, with
 * neither, the pre-level form opened at once. The second offers one rewarded video and draws its
 * prize by weight. A video takes the same path in both: a tap takes the form's token, the ad is
 * requested, and the reward event pays out only if the token grants it. Button and event callbacks
 * hold a weak life token and do nothing once it has expired.
 */
#include "level_screens/older/UIFormLose.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/GameRandom.h"
#include "data/analytics/DcUtil.h"
#include "data/analytics/GameInfoStats.h"
#include "data/analytics/RDBehaviorData.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "data/rundata/RDLoseVideoData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/base/Log.h"
#include "engine/base/Clock.h"
#include "engine/platform/UserDefault.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "level_screens/entry/EnterItemNode.h"
#include "level_screens/entry/UIFormStandby_B.h"
#include "level_screens/older/OlderFormTools.h"
#include "level_screens/results/ResultServices.h"
#include "platform/QelSDK.h"
#include "qelCore/scene/GameStateManager.h"
#include "qelCore/tools/Tools.h"
#include "ui/CommonTools.h"
#include "ui/SharedUI.h"

namespace qel {

namespace {

constexpr const char* kLose = UIFormLose::kFormName;
constexpr const char* kVideoLose = UIFormVideo_Lose::kFormName;

// Ids passed to userBehaviorStats: SHOWN when an offer is put up, CLICK once a tap has taken the
// token, SUCCESS from reward() just before the draw.
enum : int {
    STATS_FREE_VIDEO_SHOWN = 12,
    STATS_FREE_VIDEO_CLICK = 13,
    STATS_RETRY_VIDEO_SHOWN = 21,
    STATS_RETRY_VIDEO_CLICK = 22,
    STATS_LOSE_VIDEO_SHOWN = 24,
    STATS_LOSE_VIDEO_CLICK = 25,
    STATS_LOSE_VIDEO_SUCCESS = 26,
};

// Leaves the level scene through the loading transition into a game state.
void leaveTo(int state, const char* form) {
    // The change is queued, so the touch callback returns before the scene goes. form stays a raw
    // pointer until then and must point to text that lives on, as the static kFormName does.
    fw::Tools::pushFunctionToTavoThread([state, form] {
        auto next = [state] { fw::GameStateManager::getInstance().setGameState(state); };
        // A false result means no transition was started, so next has to be called here or the
        // player would stay on this form.
        if (!CommonTools::get().host().enterToNextScene(next)) {
            engine::logWarning("%s: no loading transition; the next screen opens at once", form);
            next();
        }
    });
}

}  // namespace

// ---- UIFormLose ----

UIFormLose::UIFormLose(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    QelSDK::closeBanner();
    LevelManager* lm = LevelManager::getInstance();
    GameData* data = GameData::getInstance();
    MissionSystem::getInstance().changeMissionTypeFinish(MissionSystem::MISSION_COLLECT,
                                                         MissionSystem::MISSION_INDEX_COLLECT, 1);
    countLevelLoss(lm->playingLevel);
    resultServices().changeClothAnimation(2, this, "or3");
    initUI();
    auto& ud = engine::UserDefault::getInstance();
    ud.setIntegerForKey("GameLoseTimes", ud.getIntegerForKey("GameLoseTimes", 0) + 1);
    lm->winStreak = 0;
    // The day's fail count is raised and saved only when enterGameTimes is exactly 2; at 1 or 3 it
    // is left alone.
    if (data->enterGameTimes == 2) {
        data->setTodaySecondEnterFailTimes(data->todayFailTimes + 1);
        data->save(GAME_DATA_SAVE_TODAY_FAIL);
    }
    lm->continuousFailCount += 1;
    // This comes last because it may open the pre-level form from inside the constructor, and the
    // loss counters above have to be up to date by then.
    initFreeADUI();
}

void UIFormLose::onEnter() { CreateSimpleT::onEnter(); }

// Starts in the plain state, with bt1 on and bt2 and bt3 off. Callbacks are attached to the hidden
// buttons too, so showing one later needs no more wiring.
void UIFormLose::initUI() {
    LevelManager* lm = LevelManager::getInstance();
    setButton(this, kLose, "bt1", true);
    setShown(this, kLose, "bt1", true);
    for (const char* n : {"bt2", "bt3"}) {
        setShown(this, kLose, n, false);
        setButton(this, kLose, n, false);
    }
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    if (fw::UIBase* tower = findChildByName(kLose, "bt3")) {
        tower->setTouchEndCallback([alive](fw::UIBase*) {
            if (alive.expired()) return;
            LevelManager::getInstance()->mapReturnMode = 0;
            leaveTo(6, kLose);
        });
    }
    if (fw::UIBase* map = findChildByName(kLose, "bt8")) {
        map->setVisible(true);
        map->setEnableUserTouch(true);
        map->setTouchEndCallback([this, alive](fw::UIBase*) {
            if (alive.expired()) return;
            // Touches go off for the whole form before leaving, so a second tap cannot queue
            // leaveTo again.
            setTouchEnable(false);
            LevelManager::getInstance()->mapReturnMode = 0;
            leaveTo(3, kLose);
        });
    }
    registerRepeatButton("bt1");
    registerRepeatButton("bt2");
    if (fw::UIBase* targets = findChildByName(kLose, "tb5")) fillRemainingTargets(targets);
    // With no controller running, the score label shows 0.
    const LevelController* level = GamePlayLayer::runningController();
    setLabel(this, kLose, "tb4", std::to_string(level ? level->score : 0));
    setShown(this, kLose, "or4", lm->currentLevel <= 7);
}

// Gives a button the retry action. bt1, or5 and bt7 share it, so the plain, free-coins and
// retry-video layouts each keep a way to retry without a video.
void UIFormLose::registerRepeatButton(const char* name) {
    fw::UIBase* button = findChildByName(kLose, name);
    if (!button) return;
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    button->setTouchEndCallback([this, alive](fw::UIBase*) {
        if (!alive.expired()) enterToNextScene();
    });
}

void UIFormLose::enterToNextScene() {
    LevelManager* lm = LevelManager::getInstance();
    lm->mapReturnMode = 1;
    fw::UIBase* popUp = fw::UIManager::getInstance().popUpFormByName(UIFormStandby_B::kFormName, false);
    auto* standby = dynamic_cast<UIFormStandby_B*>(popUp);
    // The manager may return a container whose first child is the wanted form, so both are tried.
    // If neither is a UIFormStandby_B, no level is set and only the error is logged.
    if (!standby && popUp && !popUp->getChildren().empty())
        standby = dynamic_cast<UIFormStandby_B*>(popUp->getChildren().front());
    if (standby) {
        standby->initWithLevelId(lm->playingLevel);
    } else {
        engine::logError("%s: the pre-level form \"%s\" cannot be opened", kLose, UIFormStandby_B::kFormName);
    }
}

void UIFormLose::allVideoButtonsOff() { changeBtnStateForAD(false, false); }

// The event handler and buttons are wired before the offer is decided, so they are in place even
// when this returns false.
bool UIFormLose::initRetryADUI() {
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    resultServices().registerEvent("RewardAD_Retry", this, [this, alive] {
        if (alive.expired()) return;
        if (!retryToken_->grant()) {
            engine::logWarning("%s: a retry video this form did not ask for is ignored", kLose);
            return;
        }
        GameInfoStats::getInstance().statsEvent(12, 4);
        allVideoButtonsOff();
        // The booster is added before the pre-level form opens, so it is already registered when
        // that form is set up.
        EnterItemNode::addEnterItemTypeByAD(EnterItemNode::randEnterItem());
        enterToNextScene();
    });
    registerRepeatButton("bt7");
    if (fw::UIBase* video = findChildByName(kLose, "bt6")) {
        video->setTouchEndCallback([this, alive](fw::UIBase*) {
            // A tap whose take() fails stops here, before a click is counted or an ad requested.
            if (alive.expired() || !retryToken_->take()) return;
            GameInfoStats::getInstance().statsClickEvent(6);
            UserBehaviorAnalyze::getInstance().userBehaviorStats(STATS_RETRY_VIDEO_CLICK);
            resultServices().showRewardADWithLoading(kRetryPlacement);
            watchPendingOffer(this, retryToken_, [] { return resultServices().rewardPending(kRetryPlacement); },
                              [] {});
        });
    }
    UserBehaviorAnalyze& uba = UserBehaviorAnalyze::getInstance();
    // Needs a losing run of at least 2 and an ad ready. With 2 losses and an ad the offer goes up;
    // with 1 loss, or no ad, buttons and statistics stay untouched and the caller tries the free
    // coins.
    if (uba.getContinuousWinOrLoseTimes(false) > 1 && resultServices().hasRewardAd()) {
        uba.userBehaviorStats(STATS_RETRY_VIDEO_SHOWN);
        changeBtnStateForAD(false, true);
        uba.recordADShowBehavior();
        uba.recordContinuousWinOrLoseBehavior(false, true);
        retryVideo_ = true;
        return true;
    }
    return false;
}

// The retry video has priority: when it is offered, the free-coins event and buttons are not even
// registered. Otherwise getFreeAdDisplayEnable chooses between the coins offer and going straight
// to the pre-level form.
void UIFormLose::initFreeADUI() {
    if (initRetryADUI()) return;
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    resultServices().registerEvent("RewardAD_WatchAD", this, [this, alive] {
        if (alive.expired()) return;
        if (!coinsToken_->grant()) {
            engine::logWarning("%s: a free-coins video this form did not ask for is ignored", kLose);
            return;
        }
        freeCoinsReward();
    });
    registerRepeatButton("or5");
    if (GameData::getInstance()->getFreeAdDisplayEnable()) {
        UserBehaviorAnalyze& uba = UserBehaviorAnalyze::getInstance();
        uba.recordADShowBehavior();
        GameInfoStats::getInstance().statsShowEvent(5);
        if (fw::UIBase* video = findChildByName(kLose, "bt5")) {
            video->setTouchEndCallback([this, alive](fw::UIBase*) {
                if (alive.expired() || !coinsToken_->take()) return;
                GameInfoStats::getInstance().statsClickEvent(1);
                UserBehaviorAnalyze::getInstance().userBehaviorStats(STATS_FREE_VIDEO_CLICK);
                resultServices().showRewardADWithLoading(kFreeCoinsPlacement);
                watchPendingOffer(this, coinsToken_,
                                  [] { return resultServices().rewardPending(kFreeCoinsPlacement); }, [] {});
            });
        }
        uba.userBehaviorStats(STATS_FREE_VIDEO_SHOWN);
        changeBtnStateForAD(true, false);
        freeVideo_ = true;
        return;
    }
    // Nothing can be offered, so bt1 comes back and the pre-level form opens without waiting for a
    // tap.
    allVideoButtonsOff();
    LevelManager::getInstance()->mapReturnMode = 1;
    enterToNextScene();
}

void UIFormLose::freeCoinsReward() {
    GameInfoStats::getInstance().statsEvent(12, 2);
    auto& ud = engine::UserDefault::getInstance();
    const std::string key = GameData::todayKey("FreeAdTimes");
    GameData* data = GameData::getInstance();
    // Swaps bt5 for bt1 before paying, so the offer is no longer on screen behind the reward
    // popup.
    allVideoButtonsOff();
    // The count, the time and the coins go to disk together.
    {
        engine::UserDefault::Batch batch;
        ud.setIntegerForKey(key, ud.getIntegerForKey(key, 0) + 1);
        data->lastClickFreeBtnTime = static_cast<int32_t>(engine::WallClock::nowSeconds());
        data->save(GAME_DATA_SAVE_FREE_BTN_TIME);
        data->setHaving(RewardInfo(ITEM_GOLD, kFreeCoins, false));
    }
    // The popup only displays the reward. The coins were added in the batch above, so a popup that
    // fails to open costs the player nothing.
    if (!CommonTools::get().sharedUI().showRewards({RewardInfo(ITEM_GOLD, kFreeCoins, false)}, nullptr))
        engine::logError("%s: \"mail_get\" cannot be opened for the free coins (granted)", kLose);
}

// Picks one of three layouts: or5 and bt5 for the free video, bt7 and bt6 for the retry video, bt1
// for neither. If both flags are true the retry video wins, because free and plain both come out
// false. Visibility and touch are set together, so a hidden button cannot be tapped.
void UIFormLose::changeBtnStateForAD(bool freeVideo, bool retryVideo) {
    const bool free = freeVideo && !retryVideo;
    const bool plain = !freeVideo && !retryVideo;
    for (const char* n : {"or5", "bt5"}) {
        setShown(this, kLose, n, free);
        setButton(this, kLose, n, free);
    }
    setShown(this, kLose, "bt1", plain);
    setButton(this, kLose, "bt1", plain);
    for (const char* n : {"bt7", "bt6"}) {
        setShown(this, kLose, n, retryVideo);
        setButton(this, kLose, n, retryVideo);
    }
}

void UIFormLose::DataRecord() { DcUtil::failLevel(LevelManager::getInstance()->playingLevel); }

// ---- UIFormVideo_Lose ----

UIFormVideo_Lose::UIFormVideo_Lose(fw::CustomControlCreateFuncParameters&& params)
    : CreateSimpleT(std::move(params)) {
    initUI();
}

UIFormVideo_Lose::~UIFormVideo_Lose() = default;

void UIFormVideo_Lose::initUI() {
    ResultServices& svc = resultServices();
    // The due mark is cleared as the form opens, so it is used up even if the player never taps
    // the video.
    svc.clearLoseVideoDue();
    UserBehaviorAnalyze& uba = UserBehaviorAnalyze::getInstance();
    uba.recordADShowBehavior();
    uba.userBehaviorStats(STATS_LOSE_VIDEO_SHOWN);
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    svc.registerEvent(kRewardEvent, this, [this, alive] {
        if (alive.expired()) return;
        if (!token_->grant()) {
            engine::logWarning("%s: a video this form did not ask for is ignored", kVideoLose);
            return;
        }
        reward();
    });
    const bool ready = svc.hasRewardAd();
    CommonTools::showLoadingTips(this, "bt2", "or9", !ready);
    if (!ready) {
        // While no ad is ready, this check waits for one. It returns true once it has put bt2 in
        // place of or9, and false while there is no ad or the form is gone.
        CommonTools::runCheckNetSchedule(
            this,
            [this, alive] {
                if (alive.expired() || !resultServices().hasRewardAd()) return false;
                setShown(this, kVideoLose, "bt2", true);
                setShown(this, kVideoLose, "or9", false);
                return true;
            },
            2.f, 5);
    }
    if (fw::UIBase* video = findChildByName(kVideoLose, "bt2")) {
        video->setTouchEndCallback([this, alive](fw::UIBase* self) {
            if (alive.expired() || !token_->take()) return;
            UserBehaviorAnalyze::getInstance().userBehaviorStats(STATS_LOSE_VIDEO_CLICK);
            // bt2 is disabled for the length of the request. The last callback given to
            // watchPendingOffer enables it again, so a video that ends without a reward can be
            // tried once more.
            self->setEnableUserTouch(false);
            resultServices().showRewardADNoLoading(kPlacement);
            watchPendingOffer(this, token_, [] { return resultServices().rewardPending(kPlacement); },
                              [this, alive] {
                                  if (alive.expired()) return;
                                  setButton(this, kVideoLose, "bt2", true);
                              });
        });
    }
}

void UIFormVideo_Lose::reward() {
    setTouchEnable(false);
    LevelManager* lm = LevelManager::getInstance();
    // Levels count from 1, so level 1 uses index 0. The max keeps level 0 from wrapping to a huge
    // size_t, and an index past the end changes no flag.
    const size_t idx = static_cast<size_t>(std::max(0, lm->playingLevel - 1));
    if (idx < lm->loseVideoCanPop.size()) lm->loseVideoCanPop[idx] = false;
    lm->saveLevelLoseVideoCanPop();
    UserBehaviorAnalyze::getInstance().userBehaviorStats(STATS_LOSE_VIDEO_SUCCESS);
    randReward();
}

int UIFormVideo_Lose::randReward() {
    auto* table = RunDataManager::getInstance().getTable<RDLoseVideoData>(RunDataManager::LOSE_VIDEO);
    // Each entry puts its index in the list once per unit of weight. Weights 2, 0 and 3 give 0, 0,
    // 2, 2, 2, so entry 2 wins three draws in five; a zero or negative weight adds no ticket.
    std::vector<int> tickets;
    if (table) {
        const std::vector<LoseVideoRewardItem>& items = table->getItems();
        for (size_t i = 0; i < items.size(); ++i)
            for (int w = 0; w < items[i].weight; ++w) tickets.push_back(static_cast<int>(i));
    }
    if (tickets.empty()) {
        // Nothing can be drawn: no grant, and the form goes.
        engine::logError("%s: the lose-video table has no entry of positive weight; nothing is granted", kVideoLose);
        runOutAction();
        return -1;
    }
    gamerand::shuffle(tickets);
    const int entry = tickets[static_cast<size_t>(gamerand::crand()) % tickets.size()];
    // A ticket can only come from a table that was found, so table needs no second null check
    // here. The reward is copied and granted before the popup is tried.
    const RewardInfo reward = table->getItems()[static_cast<size_t>(entry)].reward;
    GameData::getInstance()->setHaving(reward);
    if (!CommonTools::get().sharedUI().showRewards({reward}, nullptr))
        engine::logError("%s: \"mail_get\" cannot be opened for the reward (granted)", kVideoLose);
    runOutAction();
    return entry;
}

}  // namespace qel
