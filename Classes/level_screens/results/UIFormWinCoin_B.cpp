/*
 * Settles a won level inside the constructor, then waits for a tap. The constructor copies the
 * run's level, stars and score, and its helpers pass results on through members: showStars fills
 * _rewardGold and _isAdOffered, disposeLevelData fills _isNewBest, and initUI displays them, so
 * their order matters. The gold label is refreshed through a named UI event that reads _rewardGold
 * when it fires. Next buttons and a rewarded video both end in enterToNextScene, where left_ lets
 * only the first call through. Callbacks hold a life token, because they can fire after the form
 * has gone.
 */
#include "level_screens/results/UIFormWinCoin_B.h"

#include <algorithm>

#include "board/play/LevelController.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "level_screens/results/ResultServices.h"
#include "platform/QelSDK.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleNodes.h"
#include "qelCore/scene/GameStateManager.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"

using namespace engine;

namespace qel {

namespace {
constexpr const char* kForm = UIFormWinCoin_B::kFormName;
constexpr const char* kGoldEvent = "UpdateSecondaryGoldUI";
constexpr int kGoldRollFrames = 30;
constexpr int kScoreRollFrames = 60;
// The first star shows after this long, each next one this much later.
constexpr float kFirstStarDelay = 0.5f;
constexpr float kStarStep = 0.66f;
// After a watched video the form leaves this much later.
constexpr float kLeaveAfterVideo = 1.0f;

// userBehaviorStats of the video offers.
enum : int {
    STATS_SHOW_DOUBLE = 27,
    STATS_CLICK_DOUBLE = 28,
    STATS_DOUBLE_DONE = 29,
    STATS_SHOW_MULTI = 30,
    STATS_CLICK_MULTI = 31,
    STATS_MULTI_DONE = 32,
};

}  // namespace

UIFormWinCoin_B::UIFormWinCoin_B(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    // Without a running level the constructor returns before initUI, so no button or event of this
    // form is registered and hasRun_ stays false.
    LevelController* lc = runningLevel();
    if (!lc) {
        // Nothing was won: no bookkeeping, and the form goes on the next tick.
        // The form viewer builds every form so: a warning, not a fault.
        engine::logWarning("win_b: opened with no running level; it closes");
        // The form is still being built here, so its removal is posted instead of done at once.
        // Removal goes by name; the token check keeps a late call from acting once this form is
        // already gone.
        std::weak_ptr<fw::NullClass> alive = lifeToken();
        fw::Tools::pushFunctionToTavoThread([alive] {
            if (!alive.expired()) fw::UIManager::getInstance().removePopUpFormByName(kForm);
        });
        return;
    }
    hasRun_ = true;
    // Copied now because enterToNextScene's continuation may move playingLevel on to the next
    // level.
    level_ = LevelManager::getInstance()->playingLevel;
    // Out-of-range results are bounded before anything is recorded: 4 stars count as 3, and a
    // score of -20 counts as 0.
    runStars_ = std::clamp(lc->stars, 0, 3);
    runScore_ = std::max(lc->score, 0);
    QelSDK::closeBanner();
    // Read before disposeLevelData records the win and may raise the unlocked level. Comparing it
    // with level_ later tells whether the newest level was won: with 15 unlocked, winning 15
    // matches, replaying 9 does not.
    _topLevelAtOpen = LevelManager::getInstance()->currentLevel;
    // Reported before countMissions, so that a daily mission completed by this very win is already
    // included in the count.
    MissionSystem::getInstance().changeMissionTypeFinish(MissionSystem::MISSION_PASS_LEVEL,
                                                         MissionSystem::MISSION_INDEX_PASS_LEVEL, 1);
    countMissions();
    showStars();
    disposeLevelData();
    initUI();
    LevelManager* lm = LevelManager::getInstance();
    lm->continuousFailCount = 0;
    lm->winStreak += 1;
    lm->setPassTimes(lm->passLvTimes + 1);
    // Has to follow showStars: passGiftFunc can clear lastEarnedStars, from which reFreshStar
    // works out the reward.
    passGiftFunc();
}

UIFormWinCoin_B::~UIFormWinCoin_B() = default;

// The house banner is closed on each exit, also when passGiftFunc put up the gift bar instead.
void UIFormWinCoin_B::onExit() {
    CreateSimpleT::onExit();
    QelSDK::closePimbraBannerAd();
}

// Today's finished daily missions whose reward is not taken yet.
void UIFormWinCoin_B::countMissions() {
    auto& ud = engine::UserDefault::getInstance();
    GameData* data = GameData::getInstance();
    // Both copies of the count, the one in GameData and the stored one, start again from 0, so
    // missions counted at an earlier win are not added twice. With two of the three groups
    // finished and not yet taken, both end at 2.
    data->hasCompleteTaskNum = 0;
    ud.setIntegerForKey("hasCompleteTaskNum", 0);
    MissionSystem& ms = MissionSystem::getInstance();
    for (int group = 0; group < 3; ++group) {
        const MissionSystem::UserTodayOneMission m = ms.getMissionByGroupIndes(group);
        if (!m.done || m.rewardTaken) continue;
        const int n = ud.getIntegerForKey("hasCompleteTaskNum", 0) + 1;
        data->hasCompleteTaskNum = n;
        ud.setIntegerForKey("hasCompleteTaskNum", n);
    }
}

// Schedules one delayed action per star on "or64" onwards, then settles the reward at once; the
// payment does not wait for the animation. A star element absent from the layout is skipped
// without shifting the delays of the others.
void UIFormWinCoin_B::showStars() {
    const int count = recordRunStars(level_, runStars_);
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    for (int i = 0; i < count; ++i) {
        fw::UIBase* star = findChildByName(kForm, "or" + std::to_string(64 + i));
        if (!star) continue;
        RefPtr<fw::UIBase> held(star);
        // Three stars appear after 0.5, 1.16 and 1.82 seconds. The delay grows with i because the
        // actions all start together, each on its own star. The closure holds a reference, so the
        // star still exists when the callback touches it.
        star->runAction(Sequence::create({DelayTime::create(kFirstStarDelay + kStarStep * float(i)),
                                          CallFunc::create([held, i] {
                                              held->setVisible(true);
                                              if (auto* p = fw::ExtendParticleDataManager::getInstance()
                                                                .createParticleGroupByName("vic")) {
                                                  p->setPosition(Vec2(0, 0));
                                                  held->addChild(p);
                                              }
                                              fw::SoundManager::getInstance().playSound(
                                                  "sounds/ui_win_star0" + std::to_string(i + 1) + ".mp3");
                                          })}));
    }
    reFreshStar();
}

// Turns newly earned stars into gold: 2 stars give 1000. A replay that earns none leaves
// _rewardGold at 0 and _isAdOffered false, so there is nothing for a video to multiply, but the
// buttons are still set up below.
void UIFormWinCoin_B::reFreshStar() {
    const int n = LevelManager::getInstance()->lastEarnedStars;
    if (n > 0) {
        // The offer needs a reward ad and a highest level of at least 13 at opening; up to 12,
        // passGiftFunc shows the stage gift bar.
        _isAdOffered = resultServices().hasRewardAd() && _topLevelAtOpen > kLastStageGiftLevel;
        _rewardGold = n * kGoldPerStar;
        fw::UIManager::getInstance().callUIRefreshFunctionsWithName(kGoldEvent, true);
        GameData* data = GameData::getInstance();
        // The gold and fly-star entries are overwritten with this win's values, while
        // NEW_SAVE_STAR_NUM is a running total.
        data->setNewSaveData(NEW_SAVE_SECONDARY_GOLD, _rewardGold);
        data->setNewSaveData(NEW_SAVE_STAR_NUM, data->getNewSaveData(NEW_SAVE_STAR_NUM) + n);
        data->setNewSaveData(NEW_SAVE_FLY_STAR_NUM, n);
    }
    changeADBtnState(_isAdOffered);
}

// Chooses between the reward display ("tb39", "tb29") and the empty one ("tb40"), and between the
// next buttons "bt1" and "bt5". At most one video button is switched on: "bt6" for x2 or "bt10"
// for x5.
void UIFormWinCoin_B::changeADBtnState(bool offered) {
    setShown(this, kForm, "tb39", _rewardGold > 0);
    setShown(this, kForm, "tb29", _rewardGold > 0);
    setShown(this, kForm, "tb40", _rewardGold < 1);
    setButton(this, kForm, "bt1", !offered);
    setButton(this, kForm, "bt5", offered);
    GameData* data = GameData::getInstance();
    // The counter grows by one for each declined offer on the newest level, so it reaches 3 after
    // three of them and the next win on the newest level gets x5. It is reset below, which makes
    // the larger offer start over.
    const bool large = data->getNewSaveData(NEW_SAVE_WIN_MULT_NOT_CLICK) > 2 && _topLevelAtOpen == level_;
    auto& uba = UserBehaviorAnalyze::getInstance();
    if (large) {
        _adMultiplier = 5;
        data->setNewSaveData(NEW_SAVE_WIN_MULT_NOT_CLICK, 0);
        if (offered) uba.userBehaviorStats(STATS_SHOW_MULTI);
    } else if (offered) {
        uba.userBehaviorStats(STATS_SHOW_DOUBLE);
    }
    setButton(this, kForm, "bt6", offered && !large);
    setButton(this, kForm, "bt10", offered && large);
}

void UIFormWinCoin_B::disposeLevelData() { _isNewBest = disposeWonLevel(level_, runStars_, runScore_); }

void UIFormWinCoin_B::initUI() {
    initUIButton();
    // The entry action is fetched separately for each element; missing elements or a missing
    // action are passed over.
    for (const char* name : {"bt1", "bt5", "or18", "bt6", "or50", "bt10"}) {
        fw::UIBase* e = findChildByName(kForm, name);
        if (!e) continue;
        if (auto* a = fw::TavoActionDataManager::getInstance().getGameActionBy(kEntryAction)) e->runAction(a);
    }
    auto* gold = findChildByName<fw::UILabelFNT>(kForm, "tb29");
    if (gold) {
        // Rolling is configured before the gold event is fired below, so that the first amount
        // shown already uses these steps.
        gold->rollEnabled = true;
        gold->rollSteps = kGoldRollFrames;
    }
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    fw::UIManager& ui = fw::UIManager::getInstance();
    // The handler reads _rewardGold at the time of the event, so onVideoWatched only has to change
    // the member and fire the event again to update the label.
    ui.registerUIRefreshFunctionWithName(kGoldEvent, this, [this, alive] {
        if (alive.expired()) return;
        if (auto* l = findChildByName<fw::UILabelFNT>(kForm, "tb29")) l->setString(_rewardGold);
    });
    ui.callUIRefreshFunctionsWithName(kGoldEvent, true);
    setShown(this, kForm, "or9", _isNewBest);
    if (auto* score = findChildByName<fw::UILabelFNT>(kForm, "tb3")) {
        score->rollEnabled = true;
        score->rollSteps = kScoreRollFrames;
        score->setString(runScore_);
    }
}

void UIFormWinCoin_B::initUIButton() {
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    resultServices().registerEvent(kVideoEvent, this, [this, alive] {
        if (!alive.expired()) onVideoWatched();
    });
    for (const char* name : {"bt1", "bt5", "bt8"}) registerNextBtn(name);
    for (const char* name : {"bt6", "bt10"}) registerADBtn(name);
}

void UIFormWinCoin_B::registerNextBtn(const char* name) {
    auto* b = findChildByName<fw::UIButton>(kForm, name);
    if (!b) return;
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // One handler serves the three next buttons. Leaving while a video is on offer for the newest
    // level counts as declining it, and that is stored before the scene changes. A win after a
    // watched video calls enterToNextScene directly and so adds no decline.
    b->setTouchEndCallback([this, alive](fw::UIBase*) {
        if (alive.expired() || left_) return;
        setTouchEnable(false);
        if (_isAdOffered && _topLevelAtOpen == level_) {
            GameData* data = GameData::getInstance();
            data->setNewSaveData(NEW_SAVE_WIN_MULT_NOT_CLICK, data->getNewSaveData(NEW_SAVE_WIN_MULT_NOT_CLICK) + 1);
        }
        enterToNextScene();
    });
}

void UIFormWinCoin_B::registerADBtn(const char* name) {
    auto* b = findChildByName<fw::UIButton>(kForm, name);
    if (!b) return;
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    b->setTouchEndCallback([this, alive](fw::UIBase*) {
        // take() stands last so that a tap on a form that is leaving does not use up the token.
        // While the token is taken, further taps end here.
        if (alive.expired() || left_ || !videoToken_->take()) return;
        UserBehaviorAnalyze::getInstance().userBehaviorStats(_adMultiplier == 5 ? STATS_CLICK_MULTI : STATS_CLICK_DOUBLE);
        // Accepting an offer restarts the count of declines towards x5, whether or not the video
        // is finished.
        GameData::getInstance()->setNewSaveData(NEW_SAVE_WIN_MULT_NOT_CLICK, 0);
        setVideoButtons(false);
        resultServices().showRewardADNoLoading(kVideoPlacement);
        // A video that ends without its reward gives the offer back.
        watchPendingOffer(this, videoToken_, [] { return resultServices().rewardPending(kVideoPlacement); },
                          [this, alive] {
                              if (!alive.expired() && !left_) setVideoButtons(true);
                          });
    });
}

// "bt5" is switched together with the video buttons, so the player cannot leave by it while a
// video is pending and its reward is still to come.
void UIFormWinCoin_B::setVideoButtons(bool on) {
    const bool large = _adMultiplier == 5;
    setButton(this, kForm, "bt6", on && _isAdOffered && !large);
    setButton(this, kForm, "bt10", on && _isAdOffered && large);
    if (auto* next = findChildByName(kForm, "bt5")) next->setEnableUserTouch(on && _isAdOffered);
}

void UIFormWinCoin_B::onVideoWatched() {
    // Only the video this form asked for pays, and only once.
    if (!videoToken_->grant()) {
        engine::logWarning("win_b: a video reward that this form did not wait for is ignored");
        return;
    }
    // Adds only the part beyond the base reward. For 1500 gold, x2 adds 1500 and x5 adds 6000; the
    // label then shows the full 3000 or 7500. The addition must come before _rewardGold is
    // multiplied, or the bonus would be computed from the enlarged amount.
    GameData::getInstance()->setHaving(ItemType(15), _rewardGold * (_adMultiplier - 1), false);
    _rewardGold *= _adMultiplier;
    UserBehaviorAnalyze::getInstance().userBehaviorStats(_adMultiplier == 5 ? STATS_MULTI_DONE : STATS_DOUBLE_DONE);
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName(kGoldEvent, true);
    setTouchEnable(false);
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    runAction(Sequence::create({DelayTime::create(kLeaveAfterVideo), CallFunc::create([this, alive] {
                                    if (!alive.expired()) enterToNextScene();
                                })}));
}

// Replaces the earlier callback; with an empty fn a tap on "bt11" only switches its touch off.
void UIFormWinCoin_B::setPassGiftBtnTouchEnable(bool enable, std::function<void()> fn) {
    if (fw::UIBase* b = findChildByName(kForm, "bt11")) b->setEnableUserTouch(enable);
    _passGiftCallback = std::move(fn);
}

void UIFormWinCoin_B::passGiftFunc() {
    if (auto* b = findChildByName<fw::UIButton>(kForm, "bt11")) {
        // Touch stays off until the gift bar enables it through setPassGiftBtnTouchEnable. This
        // comes before the bar is added below, so it cannot undo what the bar sets.
        b->setEnableUserTouch(false);
        std::weak_ptr<fw::NullClass> alive = lifeToken();
        b->setTouchEndCallback([this, alive](fw::UIBase* self) {
            if (alive.expired()) return;
            self->setEnableUserTouch(false);
            if (_passGiftCallback) {
                // Runs a copy, because the callback may call setPassGiftBtnTouchEnable, which
                // would replace the stored function while it is running.
                std::function<void()> fn = _passGiftCallback;
                fn();
            }
        });
    }
    LevelManager* lm = LevelManager::getInstance();
    if (lm->currentLevel <= 19) lm->lastEarnedStars = 0;
    if (_topLevelAtOpen <= kLastStageGiftLevel) {
        resultServices().addStageGiftBar(this, findChildByName(kForm, "or67"), _topLevelAtOpen);
    } else if (fw::UIBase* holder = findChildByName(kForm, "or16")) {
        resultServices().showPimbraBannerAd(holder);
    }
}

// Safe to call repeatedly: a tap and the delayed call after a video lead to a single transition.
void UIFormWinCoin_B::enterToNextScene() {
    if (left_) return;
    left_ = true;
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName("CloseBannerForLoadingScene", true);
    setWonReturnMode(level_, _topLevelAtOpen);
    // Captures nothing of the form, so it can run after the form is destroyed. The unlocked level
    // is read when it runs: at 3 the next level starts at once, at 4 the game goes to state 3, the
    // map.
    auto next = [] {
        LevelManager* m = LevelManager::getInstance();
        if (m->currentLevel > 3) {
            fw::GameStateManager::getInstance().setGameState(3);
            return;
        }
        // The first levels follow each other at once: no pre-level form and no energy.
        GameData* data = GameData::getInstance();
        // The map is skipped, so what it would have shown for this win is cleared, including the
        // return mode that setWonReturnMode chose just before.
        m->lastEarnedStars = 0;
        data->setNewSaveData(NEW_SAVE_FLY_STAR_NUM, 0);
        data->newLevelUnlocked = false;
        m->mapReturnMode = 0;
        m->playingLevel = m->currentLevel;
        fw::GameStateManager::getInstance().setGameState(4);
    };
    if (!CommonTools::get().host().enterToNextScene(next)) {
        engine::logWarning("win_b: no loading transition; the next scene starts at once");
        next();
    }
}

}  // namespace qel
