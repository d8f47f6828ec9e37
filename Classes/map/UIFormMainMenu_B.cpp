/*
 * Runs the home screen: it builds the world map, plays the entry sequence and keeps the side
 * buttons and offer pop-ups current. onEnter fills the pop-up queue and then initMap starts a
 * chain of callbacks: daily coins, sign-in, flying stars, queued pop-ups, level unlock and
 * finishEntry, which turns touch on. A step whose form cannot be opened still calls the next one,
 * since otherwise the chain would stop with touch off. _rewardFlow and _iconFlying hold the queue
 * and the unlock back meanwhile, and the completion callbacks of the chain test the form's life
 * token first.
 */
#include "map/UIFormMainMenu_B.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "common/StartupConfig.h"
#include "common/TimeSystem.h"
#include "data/analytics/GameInfoStats.h"
#include "data/analytics/RDBehaviorData.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/EnergyTimerManager.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "data/rundata/RDGeneralData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/platform/UserDefault.h"
#include "map/HomeServices.h"
#include "map/ScrollMap.h"
#include "map/UIFormLvButton.h"
#include "platform/QelSDK.h"
#include "qelCore/sound/SoundManager.h"
#include "ui/CommonTools.h"
#include "ui/MoneyShowNode.h"

namespace qel {

namespace {

// Timer names: unschedule finds a timer by the name it was scheduled under, so both calls share
// these constants.
constexpr const char* kPopTick = "updatePopForm";
constexpr const char* kIconMoveTick = "checkiconmove";
constexpr const char* kSignInWait = "runNextFunc";
constexpr const char* kFreeAdTimer = "FreeADTimer";
constexpr const char* kHouseAdTick = "updatePimbraIconAdPop";
constexpr int kHouseAdLevel = 31;
constexpr int kFreeVideoPlacement = 3;
constexpr int kSecondGoldPerStar = 500;

engine::UserDefault& store() { return engine::UserDefault::getInstance(); }

// "%dY_%dM_%dD" of today with the C library's calendar fields, as the per-day keys use it.
std::string todayText() {
    // The fields go in as the C library counts them, years from 1900 and months from 0: tm_year
    // 124, tm_mon 2 and day 5 give "124Y_2M_5D". Changing the format would orphan the keys stored
    // today, and the once-a-day offers would come up a second time.
    const std::tm t = TimeSystem::getInstance()->getCurrentDate();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%dY_%dM_%dD", t.tm_year, t.tm_mon, t.tm_mday);
    return buf;
}

// Which forms end their first showing with a fly-to-button icon.
bool flyIconOf(const std::string& name, FlyIconID& id) {
    if (name == "gift_1" || name == "gift_2") {
        id = FLY_ICON_GIFT_PACKS;
        return true;
    }
    if (name == "gift_event") {
        id = FLY_ICON_EVENT_GIFT;
        return true;
    }
    // id is left unset here, so a caller may read it only after a true result.
    return false;
}

// Points to the open home form without owning it. The constructor and onEnter set it; the
// destructor and onExit clear it only when it still names that same form, so an old form going
// away cannot wipe out a newer one.
UIFormMainMenu_B*& openHome() {
    static UIFormMainMenu_B* home = nullptr;
    return home;
}

// The middle of an element, in its own space (where a control built from a layout centres).
engine::Vec2 middleOf(engine::Node* holder) {
    const engine::Size s = holder->getContentSize();
    return engine::Vec2(s.width / 2.f, s.height / 2.f);
}

void fire(const char* event) { fw::UIManager::getInstance().callUIRefreshFunctionsWithName(event, true); }

}  // namespace

const char* const UIFormMainMenu_B::kSlotsA[4] = {"or66", "or67", "or68", "or74"};
const char* const UIFormMainMenu_B::kSlotsB[3] = {"or69", "or70", "or71"};

// The day number is part of the key, so a new day finds no entry and the coins are due again,
// without anything having to be reset.
std::string UIFormMainMenu_B::dailyCoinsKey() {
    return "DailyCoins_" + std::to_string(TimeSystem::getInstance()->getDays());
}

// Counts the day's free videos; the count starts at 0 each day because the key changes.
std::string UIFormMainMenu_B::freeAdTimesKey() { return todayText() + "_FreeAdTimes"; }

std::string UIFormMainMenu_B::cancelFlyIconEvent(FlyIconID id) { return "CancelFlyIcon" + std::to_string(int(id)); }

UIFormMainMenu_B* UIFormMainMenu_B::current() { return openHome(); }

UIFormMainMenu_B::UIFormMainMenu_B(fw::CustomControlCreateFuncParameters&& params)
    : CreateSimpleT(std::move(params)) {
    EnergyTimerManager::getInstance().runCheckEnergyRecover();
    missionOpen();
    // Touch is off while the entry sequence runs. finishEntry turns it on at the end; an icon
    // flight that lands with an empty queue does so too.
    setTouchEnable(false);
    openHome() = this;
}

UIFormMainMenu_B::~UIFormMainMenu_B() {
    if (openHome() == this) openHome() = nullptr;
}

fw::UIBase* UIFormMainMenu_B::element(const char* name) { return findChildByName(getFormName(), name); }

void UIFormMainMenu_B::missionOpen() {
    MissionSystem& m = MissionSystem::getInstance();
    // Level 100 is also the limit for the daily-task button in checkBtnEnable and createIconBtn,
    // so these places have to change together.
    if (LevelManager::getInstance()->currentLevel < 100 || !m.missionsOpen) return;
    if (!m.canCollect) m.setIsCanCollectMission(true);
    m.clearEle();
}

void UIFormMainMenu_B::onEnter() {
    fw::UIBase::onEnter();
    openHome() = this;
    GameData::getInstance()->exItemDiscount = false;
    if (auto* general = RunDataManager::getInstance().getTable<RDGeneralData>(RunDataManager::GENERAL)) {
        const std::string& music = general->getGeneralData()->mapMusic;
        if (!music.empty()) fw::SoundManager::getInstance().playMusic(music, true, 1.0f, nullptr, true);
    }
    // The queue must be filled before initMap. When no reward or sign-in form comes up, the chain
    // can reach entryQueue within that same call, and an empty queue there would leave the pop-up
    // timer unscheduled.
    checkPopForm();
    initUI();
    // The weak token expires with the form, so a callback kept by a manager can tell that this is
    // gone before using it.
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    fw::UIManager::getInstance().registerUIRefreshFunctionWithName("UpdateMapSaleProducts", this, [this, alive] {
        if (!alive.expired()) loadMapSalesProduct();
    });
    // The registration above serves later refreshes; the first filling is done directly.
    loadMapSalesProduct();
    // The offer forms of the other screens cancel a flight by name, after a purchase.
    for (FlyIconID id : {FLY_ICON_GIFT_PACKS, FLY_ICON_SUPER_DISCOUNT, FLY_ICON_EVENT_GIFT}) {
        fw::UIManager::getInstance().registerUIRefreshFunctionWithName(cancelFlyIconEvent(id), this, [this, alive, id] {
            if (!alive.expired()) cancelflyIcon(id);
        });
    }
    QelSDK::closeBanner();
    popPimbraIconAd();
    // Records that the icon was asked for, not that it is visible: popPimbraIconAd may decline,
    // for example below level 31. updatePimbraIconAdPop compares this flag with the pop-up state.
    _houseAdShown = true;
    schedule([this](float dt) { updatePimbraIconAdPop(dt); }, 0.1f, kHouseAdTick);
    initMap();
}

void UIFormMainMenu_B::onExit() {
    fw::UIBase::onExit();
    _flyTargets.clear();
    fw::UIManager::getInstance().removeAllPopUpForm();
    // The timer stops before the icon is closed. With the pop-ups just removed, another tick could
    // otherwise bring the icon back over the next screen.
    unschedule(kHouseAdTick);
    QelSDK::closePimbraIconAd();
    // Holds for one visit: entryStars and the level buttons read it to treat the playing level as
    // just finished, which would be wrong on the next entry.
    LevelManager::getInstance()->allLevelsCompleted = false;
    unschedule(kPopTick);
    if (openHome() == this) openHome() = nullptr;
}

// Each display is left out when its holder is missing or its node cannot be made, and the rest of
// the form is still built.
void UIFormMainMenu_B::initUI() {
    if (fw::UIBase* holder = element("or102")) {
        if (MoneyShowNode* money = MoneyShowNode::create(0, 0, true)) {
            money->setControlTag(kMoneyNodeTag);
            money->setPosition(middleOf(holder));
            holder->addChild(money);
        }
    }
    if (fw::UIBase* holder = element("or103")) {
        if (engine::Node* energy = HomeServices::get().createEnergyCountdown()) {
            energy->setPosition(middleOf(holder));
            holder->addChild(energy);
        }
    }
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    HomeServices::get().registerPaymentEvent("RewardAD_WatchAD", this, [this, alive] {
        if (!alive.expired()) onFreeVideoReward();
    });
    registerOptionBtn();
}

void UIFormMainMenu_B::registerOptionBtn() {
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    fw::UIManager::getInstance().registerUIRefreshFunctionWithName("RefreshOptionUITip", this, [this, alive] {
        if (alive.expired()) return;
        if (fw::UIBase* dot = element("or107")) dot->setVisible(CommonTools::get().host().mailCount() > 0);
    });
    // Firing the event right after registering gives the mail dot its first state through the same
    // path as later changes.
    fire("RefreshOptionUITip");
}

void UIFormMainMenu_B::onFreeVideoReward() {
    // Only a video this screen asked for pays, and once: the event also fires for the videos of other
    // offers that share it.
    if (!_freeVideoPending) {
        engine::log("home: a free-coins reward without a request from this screen is ignored");
        return;
    }
    // Cleared before anything is paid, so a second event for the same video ends at the test
    // above.
    _freeVideoPending = false;
    GameInfoStats::getInstance().statsEvent(12, 0);
    const std::string key = freeAdTimesKey();
    const int times = store().getIntegerForKey(key.c_str(), 0) + 1;
    GameData* gd = GameData::getInstance();
    {
        // The batch ends with this block, so the day's count, the time and the coins are stored
        // together before the reward form is opened.
        engine::UserDefault::Batch batch;
        store().setIntegerForKey(key.c_str(), times);
        gd->lastClickFreeBtnTime = static_cast<int32_t>(engine::WallClock::now());
        gd->save(GAME_DATA_SAVE_FREE_BTN_TIME);
        gd->setHaving(ITEM_GOLD, kFreeVideoCoins, false);
    }
    // The coins are already stored at this point, so a form that fails to open costs the player
    // only the display.
    if (!HomeServices::get().showReward(RewardInfo(ITEM_GOLD, kFreeVideoCoins, false), nullptr))
        engine::logError("home: the reward pop-up \"mail_get\" could not be opened for the free coins");
    fire("UpdateMapSaleProducts");
    // times includes the video just paid. The refresh above rebuilds the side buttons and can drop
    // the free-coins one; while the day's limit is not passed, this timer asks once a second
    // whether it may be shown, then refreshes once more and stops itself.
    if (times <= kFreeVideosPerDay) {
        std::weak_ptr<fw::NullClass> alive = lifeToken();
        schedule(
            [this, alive](float) {
                if (alive.expired() || !GameData::getInstance()->getFreeAdDisplayEnable()) return;
                fire("UpdateMapSaleProducts");
                unschedule(kFreeAdTimer);
            },
            1.0f, kFreeAdTimer);
    }
}

// ---- the house-ad icon ------------------------------------------------------------------------------

void UIFormMainMenu_B::popPimbraIconAd() {
    if (!QelSDK::hasPimbraIconAd() || !HomeServices::get().isAdsDisplay() ||
        LevelManager::getInstance()->currentLevel < kHouseAdLevel)
        return;
    fw::UIBase* place = element("or60");
    if (!place) return;
    const engine::Rect r = StartupConfig::getInstance().convertToAdaptiveRect(place->getLayoutRect());
    engine::Size frame(0, 0);
    if (engine::GLView* view = engine::Director::getInstance().getOpenGLView()) frame = view->getFrameSize();
    // The element gives just the size, taken at three quarters, while the position is measured
    // from the frame. A place 200 wide gives w = 150, and in a frame 1080 wide x becomes 1080 - 20
    // - 150 = 910.
    const int w = static_cast<int>(r.size.width * 0.75f);
    const int h = static_cast<int>(r.size.height * 0.75f);
    const int x = static_cast<int>(frame.width) - 20 - w;
    const int y = static_cast<int>(frame.height) - 250 - h;
    QelSDK::showPimbraIconAd(x, y, w, h, "pimbra/pimbra.json");
}

void UIFormMainMenu_B::updatePimbraIconAdPop(float) {
    const bool popUpOpen = fw::UIManager::getInstance().isPopUpFormExit();
    // Acts on changes only: the tick comes ten times a second, and without the flag it would call
    // the SDK every time.
    if (popUpOpen && _houseAdShown) {
        QelSDK::closePimbraIconAd();
        _houseAdShown = false;
    } else if (!popUpOpen && !_houseAdShown) {
        _houseAdShown = true;
        popPimbraIconAd();
    }
}

// ---- the entry sequence -----------------------------------------------------------------------------

void UIFormMainMenu_B::initMap() {
    LevelManager* lm = LevelManager::getInstance();
    _worldMap = ScrollMap::create();
    if (_worldMap) {
        _worldMap->refreshTeachIconRefreshFunc(this);
        std::weak_ptr<fw::NullClass> alive = lifeToken();
        _worldMap->registerTileExtraRefreshFunc([this, alive](UIFormLvButton* button) {
            // _roadGiftHold keeps the marks off the map; isPopRoadTip sets it for a new cycle,
            // before the map is built.
            if (!alive.expired() && button && !_roadGiftHold) button->showRoadGift(true);
        });
        _worldMap->initScroll();
        if (fw::UIBase* holder = element("tb1")) {
            holder->addChild(_worldMap, -1);
        } else {
            engine::logError("home: \"%s\" has no \"tb1\"; the world map goes under the form", kFormName);
            engine::Node::addChild(_worldMap, -1);
        }
        // By default the player's current level is in view. Mode 1 returns to the level just
        // played and mode 3 goes to the one after it, capped at the last: with 50 levels, playing
        // 49 gives 50 and playing 50 stays at 50.
        int target = lm->currentLevel;
        if (lm->mapReturnMode == 1) target = lm->playingLevel;
        if (lm->mapReturnMode == 3) target = std::min(lm->playingLevel + 1, lm->getLevelCount());
        _worldMap->jumpToLevelId(target);
        engine::log("home: world map of %d levels, level %d in view (return mode %d)", lm->getLevelCount(), target,
                    lm->mapReturnMode);
    } else {
        engine::logError("home: the world map could not be built");
    }
    // The chain starts even without a map, because its later steps test _worldMap before using it.
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    giveDailyCoins([this, alive] {
        if (alive.expired()) return;
        isPopDailySignInForm([this, alive] {
            if (!alive.expired()) entryStars();
        });
    });
}

void UIFormMainMenu_B::giveDailyCoins(std::function<void()> next) {
    const std::string key = dailyCoinsKey();
    // Coins already given today: the chain goes straight on, and _rewardFlow is not touched.
    if (store().getBoolForKey(key.c_str(), false)) {
        next();
        return;
    }
    // Holds updatePopForm and checkIconMove back until the reward form has called after.
    _rewardFlow = true;
    {
        // The coins and the day's key reach the file in one write, before anything shows.
        engine::UserDefault::Batch batch;
        GameData::getInstance()->setHaving(ITEM_GOLD, kDailyCoins, false);
        store().setBoolForKey(key.c_str(), true);
    }
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    auto after = [this, alive, next] {
        if (alive.expired()) return;
        // The next step is started while the flag is still set, so the reward counts as finished
        // only when the following step has begun.
        next();
        _rewardFlow = false;
    };
    if (!HomeServices::get().showReward(RewardInfo(ITEM_GOLD, kDailyCoins, false), after)) {
        engine::logError("home: the reward pop-up \"mail_get\" could not be opened; the entry goes on");
        after();
    }
}

void UIFormMainMenu_B::isPopDailySignInForm(std::function<void()> next) {
    if (LevelManager::getInstance()->currentLevel < kSignInLevel || HomeServices::get().isTodaySignInDone()) {
        next();
        return;
    }
    if (!HomeServices::get().popUpForm("qiandao")) {
        engine::logError("home: the sign-in form \"qiandao\" could not be opened; the entry goes on");
        next();
        return;
    }
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // Polls until no pop-up at all is open, so a form opened from within the sign-in form is
    // waited for as well.
    schedule(
        [this, alive, next](float) {
            if (alive.expired() || fw::UIManager::getInstance().isPopUpFormExit()) return;
            unschedule(kSignInWait);
            next();
        },
        kSignInWait);
}

void UIFormMainMenu_B::entryStars() {
    LevelManager* lm = LevelManager::getInstance();
    // Stars fly only on a return from play or after the last level was completed. Otherwise level
    // is 0, and flyStars goes straight on when it gets no button.
    const int level = (lm->mapReturnMode != 0 || lm->allLevelsCompleted) ? lm->playingLevel : 0;
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    flyStars(_worldMap ? _worldMap->getButton(level) : nullptr, [this, alive] {
        if (!alive.expired()) entryQueue();
    });
}

// Goes on to next at once when there is no button or nothing was earned; otherwise next waits for
// the last star to land.
void UIFormMainMenu_B::flyStars(UIFormLvButton* button, std::function<void()> next) {
    LevelManager* lm = LevelManager::getInstance();
    if (!button || lm->lastEarnedStars <= 0) {
        next();
        return;
    }
    GameData* gd = GameData::getInstance();
    if (gd->newLevelUnlocked && _worldMap) _worldMap->showIcon(false);
    // The button has already split its stars in displayStarsUI, so the count can go. From here on,
    // a refresh of the same button shows the stars at once instead of holding them back again.
    lm->lastEarnedStars = 0;
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    auto done = [this, alive, next] {
        if (alive.expired()) return;
        if (_worldMap) _worldMap->showIcon(true);
        // Reset after the landing and not at the start, so the saved number stays in place while
        // the stars are still in the air.
        GameData::getInstance()->setNewSaveData(NEW_SAVE_FLY_STAR_NUM, 0);
        fire("RefreshStarAward");
        next();
    };
    // A button with nothing left to fly would never call done: the entry would stop there.
    if (button->flyInCount() == 0) {
        done();
        return;
    }
    button->runDisplayAction(done);
}

void UIFormMainMenu_B::entryQueue() {
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // Both timers run side by side. The order comes from checkIconMove, which does nothing until
    // the queue is empty and the last pop-up has closed.
    if (!_popFormList.empty()) schedule([this](float dt) { updatePopForm(dt); }, kPopTick);
    schedule([this](float dt) { checkIconMove(dt); }, 0.1f, kIconMoveTick);
}

void UIFormMainMenu_B::checkIconMove(float) {
    if (_rewardFlow || _iconFlying || !_popFormList.empty() || fw::UIManager::getInstance().isPopUpFormExit())
        return;
    // Stopped before the unlock starts, since the unlock may take several ticks and must not be
    // started twice.
    unschedule(kIconMoveTick);
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    auto done = [this, alive] {
        if (!alive.expired()) unlockDone();
    };
    if (_worldMap) {
        _worldMap->unLockNewLevel(done);
    } else {
        done();
    }
}

void UIFormMainMenu_B::unlockDone() {
    GameData* gd = GameData::getInstance();
    if (gd->newLevelUnlocked) {
        // Cleared before the form opens, so the pre-level form comes up once per unlocked level.
        gd->newLevelUnlocked = false;
        const int level = LevelManager::getInstance()->currentLevel;
        if (fw::UIBase* form = HomeServices::get().popUpForm("standby_b")) {
            UIHost& host = CommonTools::get().host();
            // As with a tap on a level button, the form may be a wrapper whose first element takes
            // the level.
            if (!host.initLevelEntry(form, level) && !form->getElements().empty())
                host.initLevelEntry(form->getElements().front(), level);
        }
    }
    // Does not wait for the pre-level form to close: touch has to be on for the player to use the
    // screen again.
    finishEntry();
}

void UIFormMainMenu_B::finishEntry() {
    setTouchEnable(true);
    _entryDone = true;
    engine::log("home: the entry sequence has ended; touch on");
}

void UIFormMainMenu_B::showRoadGift() {
    // The road gift is switched off in this game: its form never calls this. The flags keep their
    // meaning for when it is on.
    _rewardFlow = true;
    setTouchEnable(false);
    _roadGiftHold = false;
    _rewardFlow = false;
    if (_popFormList.empty()) setTouchEnable(true);
}

// Requests for a locked or nonexistent level are ignored: with currentLevel 12, levels 1 to 12 are
// accepted.
void UIFormMainMenu_B::jumpToLevel(int level) {
    LevelManager* lm = LevelManager::getInstance();
    if (_worldMap && level >= 1 && level <= lm->getLevelCount() && level <= lm->currentLevel)
        _worldMap->jumpToLevelId(level);
}

// ---- the pop-up queue -------------------------------------------------------------------------------

void UIFormMainMenu_B::checkPopForm() {
    // updatePopForm takes names from the back, so the forms appear in the reverse of this order:
    // "back_gift" comes first and "roadgift" last. isPopRoadTip has to stay ahead of
    // isPopRoadGift, which reads the _roadGiftHold it sets. Some of these checks queue nothing and
    // hand out mail or coins directly.
    isPopRoadTip();
    isPopExtraGift();
    isPopFirstFullGiftOrAdTips();
    isPopRate();
    isPopNotice();
    isPopRoadGift();
    isPopReturnGift();
    isPopNewVerGift();
    isPopCompleteTip();
    isPopUpdateCompensat();
    isPopBackNotification();
    if (!_popFormList.empty()) {
        std::string names;
        for (const std::string& n : _popFormList) names += (names.empty() ? "" : ", ") + n;
        engine::log("home: queued pop-ups: %s", names.c_str());
    }
}

void UIFormMainMenu_B::isPopRoadTip() {
    LevelManager* lm = LevelManager::getInstance();
    if (lm->passLvTimes <= 0 || !CommonTools::get().host().roadGiftOpen()) return;
    if (HomeServices::get().roadGiftNewCycle()) _roadGiftHold = true;
    const int level = lm->currentLevel;
    // With 100 levels this allows levels 9 to 88. The hold set above remains even when the level
    // is outside that range.
    if (level > 8 && level <= lm->getLevelCount() - 12 && _roadGiftHold) _popFormList.push_back("roadgift");
}

void UIFormMainMenu_B::isPopExtraGift() {
    const std::string key = todayText() + "_ExtraGift";
    if (LevelManager::getInstance()->currentLevel < 37 || !HomeServices::get().hasServerPackOnSale() ||
        store().getBoolForKey(key.c_str(), false))
        return;
    _popFormList.push_back("gift_event");
    // The day is marked when the form is queued, not when it is shown, so entering the home screen
    // again today does not queue it a second time.
    store().setBoolForKey(key.c_str(), true);
}

void UIFormMainMenu_B::isPopFirstFullGiftOrAdTips() {
    RDBehaviorData* behaviour = UserBehaviorAnalyze::getInstance().getBehaviorData();
    if (!behaviour || behaviour->trait(RDGameTrait::InterstitialsToday) < 1) return;
    // A missing "firstAdTips" counts as true, so the tip is due until it has been queued once. It
    // takes precedence: on that visit the gift below is not considered.
    if (store().getBoolForKey("IsNewPlayerT", false) && store().getBoolForKey("firstAdTips", true)) {
        store().setBoolForKey("firstAdTips", false);
        _popFormList.push_back("ad_tips");
        return;
    }
    // A missing "EveryDayFirstFullGift" counts as false, so "gift_4" needs the key to have been
    // set before, and queuing it uses the key up.
    if (LevelManager::getInstance()->mapReturnMode != 0 && HomeServices::get().isPayIDEnable(105) &&
        store().getBoolForKey("EveryDayFirstFullGift", false)) {
        _popFormList.push_back("gift_4");
        store().setBoolForKey("EveryDayFirstFullGift", false);
    }
}

void UIFormMainMenu_B::isPopRate() {
    GameData* gd = GameData::getInstance();
    if (LevelManager::getInstance()->playingLevel != 8 || !gd->isDisplayRateForm) return;
    _popFormList.push_back("doyoulike");
    // Cleared and saved on queuing, so playing level 8 again does not ask again while the flag
    // stays off.
    gd->isDisplayRateForm = false;
    gd->save(GAME_DATA_SAVE_RATE);
}

void UIFormMainMenu_B::isPopNotice() {
    GameData* gd = GameData::getInstance();
    const std::string key = "NoticePoped_" + todayText();
    // With a first entry on day 100 the form can come on day 103 at the earliest. It is queued at
    // most once a day, and a FollowCloseTimes of 3 or more keeps it away.
    if (TimeSystem::getInstance()->getDays() - gd->firstEnterDays < 3 || LevelManager::getInstance()->passLvTimes < 2 ||
        gd->isReturnDay() || store().getBoolForKey(key.c_str(), false) ||
        store().getIntegerForKey("FollowCloseTimes", 0) > 2)
        return;
    store().setBoolForKey(key.c_str(), true);
    _popFormList.push_back("facebook");
}

void UIFormMainMenu_B::isPopRoadGift() {
    LevelManager* lm = LevelManager::getInstance();
    if (!CommonTools::get().host().roadGiftOpen() || lm->passLvTimes <= 0) return;
    if (!_roadGiftHold && HomeServices::get().roadGiftTimeOver()) return;
    const int stage = HomeServices::get().claimRoadGiftStage(lm->currentLevel);
    if (stage < 0 || stage > 2) return;
    // Kept for the form, which is created later from the queue; updatePopForm puts it back to 3,
    // meaning no stage, once the form exists.
    _roadGiftStage = stage;
    // Stages 0, 1 and 2 are counted as 2, 4 and 6.
    GameInfoStats::getInstance().statsEvent(18, 2 * (stage + 1));
    _popFormList.push_back("dailygift");
}

void UIFormMainMenu_B::isPopReturnGift() {
    GameData* gd = GameData::getInstance();
    gd->checkIsReturnDays();
    if (gd->isNeedPopReturnGift()) _popFormList.push_back("gift_3");
}

void UIFormMainMenu_B::isPopNewVerGift() {
    GameData* gd = GameData::getInstance();
    auto it = gd->newVerGiftGet.find(gd->appVersion);
    // A version without an entry has no gift, and an entry that is true was already served. The
    // entry is set before the mail is sent, so a repeated check sends nothing.
    if (it == gd->newVerGiftGet.end() || it->second) return;
    it->second = true;
    HomeServices::get().sendNewVersionMail();
    fire("RefreshOptionUITip");
    gd->save(GAME_DATA_SAVE_NEW_VER_GIFT);
}

void UIFormMainMenu_B::isPopCompleteTip() {
    LevelManager* lm = LevelManager::getInstance();
    if (!lm->allLevelsCompleted) return;
    const std::string key = "CompleteTrip_" + std::to_string(lm->getLevelCount());
    if (!store().getBoolForKey(key.c_str(), false)) store().setBoolForKey(key.c_str(), true);
}

void UIFormMainMenu_B::isPopUpdateCompensat() {
    GameData* gd = GameData::getInstance();
    if (!gd->getNewSaveDataBool(NEW_SAVE_BOOL_UPDATE_COMPENSAT)) return;
    const int stars = LevelManager::getInstance()->countTotalStarNum();
    // 20 stars pay 10000. The flag below is cleared even without stars, so stars won later are not
    // paid for.
    if (stars >= 1) gd->setHaving(ITEM_SECONDARY_GOLD, stars * kSecondGoldPerStar, false);
    gd->setNewSaveDataBool(NEW_SAVE_BOOL_UPDATE_COMPENSAT, false);
}

void UIFormMainMenu_B::isPopBackNotification() {
    // The gift form grants only the rewards the payments parsed from the notification, once.
    if (HomeServices::get().takeNotificationFlag()) _popFormList.push_back("back_gift");
}

void UIFormMainMenu_B::updatePopForm(float) {
    // Ticks that come during a reward, an icon flight, a tutorial or an open pop-up change
    // nothing; the name stays queued for a later tick.
    if (_rewardFlow || _iconFlying) return;
    if (CommonTools::get().host().teachIndex() >= 0) return;  // a tutorial runs
    fw::UIManager& ui = fw::UIManager::getInstance();
    if (ui.isPopUpFormExit()) return;
    if (_popFormList.empty()) {
        unschedule(kPopTick);
        return;
    }
    const std::string name = _popFormList.back();
    // Removed before the form is made, so a form that cannot be built is dropped instead of being
    // tried again on each tick.
    _popFormList.pop_back();
    fw::UIBase* popUp = HomeServices::get().popUpForm(name);
    if (!popUp) {
        engine::logError("home: the queued form \"%s\" could not be made; the queue goes on", name.c_str());
    } else if (name == "dailygift") {
        _roadGiftStage = 3;
    } else {
        registerExitCallbackForFlyIcon(popUp, name);
    }
    engine::log("home: popped \"%s\" from the queue (%zu left)", name.c_str(), _popFormList.size());
    // The pop-up checks, initMap and entryStars have read the return mode by now, so it can be
    // reset with the last queued form.
    if (_popFormList.empty()) LevelManager::getInstance()->mapReturnMode = 0;
}

void UIFormMainMenu_B::registerExitCallbackForFlyIcon(fw::UIBase* form, const std::string& name) {
    FlyIconID id;
    if (!form || !flyIconOf(name, id)) return;
    const std::string key = "FirstShow" + name;
    // A missing key counts as true, so the flight belongs to the first showing of each form name
    // and is used up below.
    if (!store().getBoolForKey(key.c_str(), true)) return;
    // Set while the form is still open. If it were set only in flyIcon, the queue could open its
    // next form between the closing and the start of the flight.
    _iconFlying = true;
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    form->onExitDelegate += [this, alive, id](fw::UIBase*) {
        if (!alive.expired()) flyIcon(id);
    };
    store().setBoolForKey(key.c_str(), false);
}

void UIFormMainMenu_B::addIconToMap(FlyIconID id, IconBtnNode* node) {
    if (!node) return;
    // The node's life token is stored beside the pointer, because loadMapSalesProduct removes and
    // rebuilds the side buttons; flyTarget uses it to refuse a button that is gone.
    _flyTargets[id] = FlyTarget{node, node->lifeToken()};
}

engine::Node* UIFormMainMenu_B::flyTarget(FlyIconID id) const {
    auto it = _flyTargets.find(id);
    if (it == _flyTargets.end() || it->second.alive.expired()) return nullptr;
    return it->second.node;
}

void UIFormMainMenu_B::flyIcon(FlyIconID id) {
    engine::Node* target = flyTarget(id);
    if (!target) {
        // The button may have been removed or cancelled while the form was open. The flag must
        // still be cleared here, or the queue and the unlock would wait without end.
        _iconFlying = false;
        return;
    }
    target->setVisible(false);
    auto* black = engine::LayerColor::create(engine::Color4B(0, 0, 0, 125), 1000, 2000);
    // The dimming layer lies at 999, right below the flying icon at 1000.
    engine::Node::addChild(black, 999);
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // A copy of the token, since cancelflyIcon may erase the map entry while the icon is in the
    // air.
    std::weak_ptr<char> targetAlive = _flyTargets[id].alive;
    auto land = [this, alive, target, targetAlive, black] {
        if (alive.expired()) return;
        if (!targetAlive.expired()) target->setVisible(true);
        black->setVisible(false);
        // The extra reference keeps the layer valid until the queued removal has run, whatever
        // happens to its parent in the meantime.
        black->retain();
        engine::runOnMainThread([black] {
            black->removeFromParent();
            black->release();
        });
        _iconFlying = false;
        // With forms still queued touch stays off here, and the queue continues.
        if (_popFormList.empty()) setTouchEnable(true);
    };
    engine::Node* icon = HomeServices::get().createFlyIcon(id);
    if (!icon) {
        // Without its animation the flight ends here: the layer goes and the queue goes on.
        engine::logError("home: the fly-to-button icon \"icon_fly\" %d could not be made", static_cast<int>(id));
        land();
        return;
    }
    _iconFlying = true;
    CommonTools::get().runUIFunction(true);
    engine::Node::addChild(icon, 1000);
    setTouchEnable(false);
    if (fw::UIBase* from = element("or11"))
        icon->setPosition(convertToNodeSpace(from->convertToWorldSpace(engine::Vec2(0, 0))));
    // The icon is a child of this form while the target sits in a slot, so the target's origin
    // goes through world space into the form's space.
    const engine::Vec2 to = convertToNodeSpace(target->convertToWorldSpace(engine::Vec2(0, 0)));
    // land runs after 0.55 + 0.3 + 0.2 = 1.05 seconds, and the icon removes itself after that.
    icon->runAction(engine::Sequence::create({engine::DelayTime::create(0.55f), engine::MoveTo::create(0.3f, to),
                                              engine::FadeOut::create(0.2f), engine::CallFunc::create(land),
                                              engine::RemoveSelf::create(true)}));
}

// Forgetting the target makes a flight that has not begun end at once in flyIcon. One already
// under way still lands, because land holds its own copies.
void UIFormMainMenu_B::cancelflyIcon(FlyIconID id) {
    auto it = _flyTargets.find(id);
    if (it == _flyTargets.end()) return;
    _flyTargets.erase(it);
    CommonTools::get().fadeState = 0;
}

// ---- the side buttons -------------------------------------------------------------------------------

bool UIFormMainMenu_B::checkBtnEnable(MapSaleProductType kind) {
    const int level = LevelManager::getInstance()->currentLevel;
    HomeServices& s = HomeServices::get();
    // The level limits with > start one level later: > 5 is first true on level 6. A kind not
    // listed gives false.
    switch (kind) {
        case MAP_SALE_VALUE_GIFT: return s.isPayIDEnable(100) && level > 5;
        case MAP_SALE_SUPER_GIFT: return s.isPayIDEnable(101) && level > 5;
        case MAP_SALE_EVENT_GIFTS: return s.hasServerPackOnSale() && level > 37;
        case MAP_SALE_FIRST_PURCHASE: return s.isPayIDEnable(105);
        case MAP_SALE_FREE_COINS: return GameData::getInstance()->getFreeAdDisplayEnable();
        case MAP_SALE_STAR_BOX: return level >= 20;
        case MAP_SALE_DAILY_TASKS: {
            const bool done = store().getBoolForKey("isCompleteTaskoday", false);
            // The check also has a side effect: it copies the stored flag into MissionSystem.
            MissionSystem::getInstance().allGiftTaken = done;
            return level >= 100 && !done;
        }
    }
    return false;
}

void UIFormMainMenu_B::loadMapSalesProduct() {
    // The old buttons go first, found by the name createIconBtn gives them; otherwise each refresh
    // would stack another button in the slot.
    for (const char* slot : {"or66", "or67", "or68", "or69", "or70", "or71", "or74"}) {
        if (fw::UIBase* s = element(slot)) s->removeChildByName(kMapIconName, true);
    }
    using Kinds = std::vector<MapSaleProductType>;
    // Each list yields at most one button, for its first enabled kind, and a list without one uses
    // no slot, so later lists move up. With the first purchase off, the event gifts off and the
    // value gift and free coins on, the value gift takes "or66" and the free coins "or67".
    auto fill = [this](const char* const* slots, size_t count, const std::vector<Kinds>& lists) {
        size_t next = 0;
        for (const Kinds& list : lists) {
            if (next >= count) break;
            for (MapSaleProductType kind : list) {
                if (!checkBtnEnable(kind)) continue;
                createIconBtn(kind, slots[next++]);
                break;
            }
        }
    };
    fill(kSlotsA, 4,
         {Kinds{MAP_SALE_FIRST_PURCHASE}, Kinds{MAP_SALE_EVENT_GIFTS, MAP_SALE_VALUE_GIFT, MAP_SALE_SUPER_GIFT},
          Kinds{MAP_SALE_FREE_COINS}});
    fill(kSlotsB, 3, {Kinds{MAP_SALE_STAR_BOX}, Kinds{MAP_SALE_DAILY_TASKS}});
}

engine::Node* UIFormMainMenu_B::createIconBtn(MapSaleProductType kind, const std::string& slot) {
    engine::Node* node = nullptr;
    // The star box is a node of its own kind, without the click and tip wiring of the other
    // buttons.
    if (kind == MAP_SALE_STAR_BOX) {
        node = HomeServices::get().createStarAward();
        if (!node) return nullptr;
    } else {
        IconBtnNode* button = IconBtnNode::create(kind);
        if (!button) return nullptr;
        node = button;
        const int level = LevelManager::getInstance()->currentLevel;
        switch (kind) {
            case MAP_SALE_VALUE_GIFT:
                addIconToMap(FLY_ICON_GIFT_PACKS, button);
                button->registerOnlyPopForm();
                break;
            case MAP_SALE_EVENT_GIFTS:
                addIconToMap(FLY_ICON_EVENT_GIFT, button);
                button->registerOnlyPopForm();
                break;
            case MAP_SALE_SUPER_GIFT:
            case MAP_SALE_FIRST_PURCHASE: button->registerOnlyPopForm(); break;
            case MAP_SALE_FREE_COINS: {
                // The buttons are rebuilt on each refresh; the flag counts the offer once per form
                // rather than once per rebuild.
                if (!_freeVideoStats) {
                    _freeVideoStats = true;
                    UserBehaviorAnalyze::getInstance().userBehaviorStats(12);
                    UserBehaviorAnalyze::getInstance().recordADShowBehavior();
                }
                std::weak_ptr<fw::NullClass> alive = lifeToken();
                button->setClickFunction([this, alive] {
                    if (alive.expired()) return;
                    GameInfoStats::getInstance().statsClickEvent(1);
                    UserBehaviorAnalyze::getInstance().userBehaviorStats(13);
                    // Set before the video is requested, because onFreeVideoReward ignores a
                    // reward that arrives without it.
                    _freeVideoPending = true;
                    HomeServices::get().showRewardVideo("freevideo", kFreeVideoPlacement);
                });
                break;
            }
            case MAP_SALE_DAILY_TASKS: {
                MissionSystem& m = MissionSystem::getInstance();
                fw::UIBase* hand = element("or111");
                if (hand) {
                    // The stored value wins, and the one in MissionSystem serves while nothing is
                    // stored. The hand then shows from level 100 until the first tap on this
                    // button.
                    const bool shown = store().getBoolForKey("isAlredyShowHand", m.handShown);
                    m.handShown = shown;
                    hand->setVisible(level >= 100 && !shown);
                }
                std::weak_ptr<fw::NullClass> alive = lifeToken();
                button->setClickFunction([this, alive, button] {
                    if (alive.expired()) return;
                    fw::UIBase* h = element("or111");
                    if (h && h->isVisible()) {
                        MissionSystem::getInstance().handShown = true;
                        store().setBoolForKey("isAlredyShowHand", true);
                        h->setVisible(false);
                    }
                    fw::UIManager::getInstance().popUpFormByName(button->getFormName(), false);
                });
                // This callback does not use the form, so it needs no life token.
                button->registerTipsVisibleCallback("RefreshTaskUI", [] {
                    return LevelManager::getInstance()->currentLevel >= 100 &&
                           MissionSystem::getInstance().checkHasRewardCanGet();
                });
                break;
            }
            default: break;
        }
    }
    fw::UIBase* holder = element(slot.c_str());
    if (!holder) {
        engine::logError("home: no side-button slot \"%s\"; the button is dropped", slot.c_str());
        return nullptr;
    }
    // loadMapSalesProduct finds the button by this name, so a node without it would stay in the
    // slot after a refresh.
    node->setName(kMapIconName);
    node->setPosition(middleOf(holder));
    holder->addChild(node);
    return node;
}

}  // namespace qel
