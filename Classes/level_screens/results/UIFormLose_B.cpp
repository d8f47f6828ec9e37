/*
 * Counts a lost level and shows the retry panel. The form first updates the failure counters, then
 * builds LoseMainUINode, whose discount depends on them, and keeps touch off until the delayed ad
 * step has run. The panel fills the booster slots and offers either a plain retry or one with a
 * rewarded video that adds a booster. Retry goes through enterGame(), which takes energy and
 * enters state 4; back goes through backToMap() to state 3. Both set leaving_, which blocks
 * further taps, and delayed callbacks check a life token before they touch the form or panel.
 */
#include "level_screens/results/UIFormLose_B.h"

#include "board/play/LevelController.h"
#include "data/analytics/GameInfoStats.h"
#include "data/analytics/RDBehaviorData.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/UserDefault.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "level_screens/entry/EnergyTimerNode.h"
#include "level_screens/entry/EnterItemNode.h"
#include "level_screens/results/ResultServices.h"
#include "qelCore/scene/GameStateManager.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"
#include "ui/MoneyShowNode.h"

using namespace engine;

namespace qel {

namespace {
constexpr const char* kForm = UIFormLose_B::kFormName;
constexpr const char* kVideoEvent = "RewardAD_Retry";
constexpr float kSlotTipShow = 3.f;

enum : int {
    STATS_SHOW_RETRY_VIDEO = 21,
    STATS_CLICK_RETRY_VIDEO = 22,
    CLICK_RETRY_VIDEO = 6,
    EVENT_RETRY_VIDEO = 12,
};

// May be null, so callers check the result before they use a counter.
RDBehaviorData* store() { return UserBehaviorAnalyze::getInstance().getBehaviorData(); }

// The per-level counter of the behaviour store plus delta, stored.
int addLevelCounter(RDBehaviorData& s, int level, RDGameTrait::Index t, int delta, bool reset = false) {
    // The level's stored count is loaded before the change and saved after it under the same
    // level, so the trait does not carry another level's number over. t must be LevelFailures or
    // LevelFailures2: any other value would change t but load and save LevelFailures2.
    if (t == RDGameTrait::LevelFailures) {
        s.loadEveryLevel<RDGameTrait::LevelFailures>(level, EVERY_LEVEL_FAIL);
    } else {
        s.loadEveryLevel<RDGameTrait::LevelFailures2>(level, EVERY_LEVEL_FAIL_2);
    }
    // A reset ignores delta.
    if (reset) {
        s.setTrait(t, 0);
    } else {
        s.addTrait(t, delta);
    }
    if (t == RDGameTrait::LevelFailures) {
        s.saveEveryLevel<RDGameTrait::LevelFailures>(level, EVERY_LEVEL_FAIL);
    } else {
        s.saveEveryLevel<RDGameTrait::LevelFailures2>(level, EVERY_LEVEL_FAIL_2);
    }
    return s.trait(t);
}

}  // namespace

// ---- the form ----

UIFormLose_B::UIFormLose_B(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    initUI();
}

void UIFormLose_B::initUI() {
    LevelManager* lm = LevelManager::getInstance();
    GameData* data = GameData::getInstance();
    const int level = lm->playingLevel;
    MissionSystem::getInstance().changeMissionTypeFinish(MissionSystem::MISSION_COLLECT,
                                                         MissionSystem::MISSION_INDEX_COLLECT, 1);
    auto& ud = engine::UserDefault::getInstance();
    ud.setIntegerForKey("GameLoseTimes", ud.getIntegerForKey("GameLoseTimes", 0) + 1);
    lm->winStreak = 0;
    if (data->enterGameTimes == 2) {
        data->setTodaySecondEnterFailTimes(data->todayFailTimes + 1);
        data->save(GAME_DATA_SAVE_TODAY_FAIL);
    }
    lm->continuousFailCount += 1;
    // Must happen before the panel is created below, because judgeItemActivity() reads
    // LevelFailures2: the first loss of a level makes it 1 and gives no discount, the second makes
    // it 2 and can.
    if (RDBehaviorData* s = store()) {
        addLevelCounter(*s, level, RDGameTrait::LevelFailures, 1);
        addLevelCounter(*s, level, RDGameTrait::LevelFailures2, 1);
    }
    if (fw::UIBase* holder = findChildByName(kForm, "or5")) {
        if (LoseMainUINode* panel = LoseMainUINode::create()) holder->addChild(panel);
    }
    if (fw::UIBase* holder = findChildByName(kForm, "or48")) {
        if (EnergyTimerNode* energy = EnergyTimerNode::create(false)) holder->addChild(energy);
    }
    if (fw::UIBase* holder = findChildByName(kForm, "or49")) {
        if (MoneyShowNode* money = MoneyShowNode::create(0, 0, false)) holder->addChild(money);
    }
    // Touch stays off for kFirstAdDelay seconds, until firstFullAdsLogic() has decided on its
    // pop-up and turns it on again.
    setTouchEnable(false);
    firstFullAdsLogic();
}

void UIFormLose_B::firstFullAdsLogic() {
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    runAction(Sequence::create({DelayTime::create(kFirstAdDelay), CallFunc::create([this, alive] {
        if (alive.expired()) return;
        RDBehaviorData* s = store();
        auto& ud = engine::UserDefault::getInstance();
        fw::UIManager& ui = fw::UIManager::getInstance();
        // Without an interstitial today neither pop-up opens. At most one opens per loss, and the
        // tip goes first; it shows once, since its flag is cleared before it opens.
        if (s && s->trait(RDGameTrait::InterstitialsToday) >= 1) {
            if (ud.getBoolForKey("IsNewPlayerT", false) && ud.getBoolForKey("firstAdTips", true)) {
                ud.setBoolForKey("firstAdTips", false);
                ui.popUpFormByName("ad_tips", false);
            } else if (resultServices().isPayIDEnable(105) && ud.getBoolForKey("EveryDayFirstFullGift", false)) {
                if (fw::UIBase* gift = ui.popUpFormByName("gift_4", false)) resultServices().markRemoveAdNoShop(gift);
                // Cleared even when the pop-up returned null, so the offer is not tried again
                // until the flag is set anew.
                ud.setBoolForKey("EveryDayFirstFullGift", false);
            }
        }
        // Stands outside the checks above, so the form becomes usable also without a behaviour
        // store or a pop-up.
        setTouchEnable(true);
    })}));
}

// ---- the panel ----

LoseMainUINode* LoseMainUINode::create() { return engine::createNode<LoseMainUINode>(); }

LoseMainUINode::~LoseMainUINode() = default;

bool LoseMainUINode::init() {
    if (!Node::init()) return false;
    LevelManager* lm = LevelManager::getInstance();
    _levelId = lm->playingLevel;
    _isHardMode = lm->isHardMode(_levelId);
    // Hard levels use another layout with the same element names, so later lookups ask the control
    // for its form name instead of using a fixed one.
    _control = addControl(this, _isHardMode ? "retry_2" : "retry_1", "or46");
    // Without the control the node stays in the tree but empty; initUI() must not run then, as it
    // uses _control unchecked.
    if (!_control) return true;
    // This button belongs to the discount hint and stays off until createDiscountShadow() turns it
    // on.
    if (fw::UIBase* b = _control->findChildByName(_control->getFormName(), "bt8")) b->setEnableUserTouch(false);
    if (GameData::getInstance()->isBoundlessPower) {
        CommonTools::changeAniAction(_control->findChildByName(_control->getFormName(), "or9"), 3);
    } else {
        fw::SoundManager::getInstance().playSound("sounds/ui_heart_broken.mp3");
    }
    initUI();
    return true;
}

void LoseMainUINode::initUI() {
    const std::string& form = _control->getFormName();
    LevelManager* lm = LevelManager::getInstance();
    // Only a level at or above the highest unlocked one can lock its slots; replaying level 5 with
    // level 9 unlocked leaves them open even if its tutorial is not over.
    _slotsLocked = _levelId >= lm->currentLevel && !resultServices().isTeachOver(_levelId);
    // Locked slots take no booster, so they get no discount either (and no half-price flag).
    discount_ = judgeItemActivity() && !_slotsLocked;
    if (_slotsLocked) GameData::getInstance()->exItemDiscount = false;
    // Comes after _slotsLocked is set, because each new slot is given that state.
    initEnterItemGroup(discount_ ? 0.5f : 1.f);
    // Buttons and the event list hold callbacks that capture this, so each of them checks the
    // token before it uses a member.
    std::weak_ptr<char> alive = life_;
    if (fw::UIBase* over = _control->findChildByName(form, "bt4")) {
        over->setEnableUserTouch(_slotsLocked);
        over->setTouchEndCallback([this, alive](fw::UIBase*) {
            if (alive.expired()) return;
            fw::UIBase* tip = _control->findChildByName(_control->getFormName(), "or50");
            // A tap while the tip is showing is ignored, so sequences do not pile up; one run
            // takes 0.3 + 3 + 0.3 = 3.6 s. The discount hint shows the same element, but only with
            // unlocked slots, when this button takes no touch.
            if (!tip || tip->isVisible()) return;
            tip->runAction(Sequence::create({Show::create(), FadeIn::create(0.3f), DelayTime::create(kSlotTipShow),
                                             FadeOut::create(0.3f), Hide::create()}));
        });
    }
    if (!_isHardMode) setShown(_control, form, "or57", _slotsLocked);
    setLabel(_control, form, "tb1", "Level " + std::to_string(_levelId));
    if (fw::UIBase* back = _control->findChildByName(form, "bt1")) {
        back->setTouchEndCallback([this, alive](fw::UIBase*) {
            if (!alive.expired()) backToMap();
        });
    }
    auto& uba = UserBehaviorAnalyze::getInstance();
    fw::UIBase* retry = nullptr;
    // A count of 1 gets the plain button; from 2 on the video is offered, provided one is ready
    // now.
    if (resultServices().hasRewardAd() && uba.getContinuousWinOrLoseTimes(false) > 1) {
        videoOffered_ = true;
        uba.userBehaviorStats(STATS_SHOW_RETRY_VIDEO);
        uba.recordADShowBehavior();
        uba.recordContinuousWinOrLoseBehavior(false, true);
        // Drawn once, when the offer is made, and copied into the callback, so the booster
        // pictured on the button is the one granted.
        videoPiece_ = EnterItemNode::randEnterItem();
        retry = createUIControl("retry_1", "or63", "bt2");
        const CandyAndTargetID piece = videoPiece_;
        resultServices().registerEvent(kVideoEvent, _control, [this, alive, piece] {
            if (alive.expired()) return;
            if (!videoToken_->grant()) {
                engine::logWarning("retry_1: a retry video that this offer did not wait for is ignored");
                return;
            }
            GameInfoStats::getInstance().statsEvent(EVENT_RETRY_VIDEO, 4);
            EnterItemNode::addEnterItemTypeByAD(piece);
            // Replaces the video control. The token is spent by now, so the watcher stops at its
            // next tick without touching the old button.
            refreshBtnUI(piece);
        });
        if (retry) {
            const std::string& rf = retry->getFormName();
            if (fw::UIBase* video = retry->findChildByName(rf, "bt6")) {
                // The button is the control's child: it holds the control by its life token, not a reference.
                fw::UIBase* held = retry;
                std::weak_ptr<fw::NullClass> heldAlive = retry->lifeToken();
                video->setTouchEndCallback([this, alive, held, heldAlive](fw::UIBase* self) {
                    // take() comes last, so a tap refused for another reason does not leave the
                    // token pending with no request behind it.
                    if (alive.expired() || heldAlive.expired() || leaving_ || !videoToken_->take()) return;
                    GameInfoStats::getInstance().statsClickEvent(CLICK_RETRY_VIDEO);
                    UserBehaviorAnalyze::getInstance().userBehaviorStats(STATS_CLICK_RETRY_VIDEO);
                    resultServices().showRewardADWithLoading(kVideoPlacement);
                    setShown(held, held->getFormName(), "or58", true);
                    self->setVisible(false);
                    self->setEnableUserTouch(false);
                    // If the request never shows as pending, the token comes back after the
                    // default 15 s; if it was pending and ended without a grant, at the next tick.
                    // The watch runs on the panel and may outlast the button's control, hence the
                    // check of heldAlive.
                    watchPendingOffer(this, videoToken_,
                                      [] { return resultServices().rewardPending(kVideoPlacement); },
                                      [held, heldAlive, alive] {
                                          if (alive.expired() || heldAlive.expired()) return;
                                          CommonTools::showLoadingTips(held, "bt6", "or58", false);
                                      });
                });
            }
            if (fw::UIBase* pic = retry->findChildByName(rf, "or59")) {
                if (engine::Sprite* s = GamePlayLayer::createFrontPropSprite(piece, 0)) {
                    s->setScale(0.6f);
                    pic->addChild(s);
                }
            }
            CommonTools::showLoadingTips(retry, "bt6", "or58", false);
        }
    } else {
        retry = createUIControl("retry_1", "or61", "bt7");
    }
    if (fw::UIBase* holder = _control->findChildByName(form, "or62")) {
        if (retry) {
            retry->setVisible(true);
            retry->setPosition(Vec2(0, 0));
            // The tag is how refreshBtnUI() finds this control to replace it.
            holder->addChild(retry, 0, kRetryTag);
        }
    }
    if (discount_) {
        scheduleUpdate();
        _shadowRunning = true;
        createDiscountShadow();
        // Using the discount sets the level's second counter back to 0, so two more losses there
        // are needed before the next one: 1 is too few, 2 qualifies. LevelFailures keeps its
        // count.
        if (RDBehaviorData* s = store()) addLevelCounter(*s, _levelId, RDGameTrait::LevelFailures2, 0, true);
    }
}

fw::UIBase* LoseMainUINode::createUIControl(const std::string& layout, const std::string& control,
                                            const std::string& button) {
    fw::UIBase* c = fw::UIManager::getInstance().createUIControlByName(layout, control, true);
    if (!c) {
        engine::logError("retry_1: the retry control \"%s\" is missing", control.c_str());
        return nullptr;
    }
    std::weak_ptr<char> alive = life_;
    if (fw::UIBase* b = c->findChildByName(c->getFormName(), button)) {
        b->setTouchEndCallback([this, alive](fw::UIBase*) {
            if (alive.expired() || leaving_) return;
            // Blocks more taps while the start is decided; enterGame() turns touch on again if
            // there is no energy.
            if (_control) _control->setTouchEnable(false);
            LevelManager::getInstance()->mapReturnMode = 1;
            enterGame();
        });
    }
    return c;
}

void LoseMainUINode::refreshBtnUI(CandyAndTargetID piece) {
    fw::UIBase* holder = _control ? _control->findChildByName(_control->getFormName(), "or62") : nullptr;
    if (!holder) return;
    // The video control has to go first, so that the holder does not show two retry buttons on top
    // of each other.
    if (engine::Node* old = holder->getChildByTag(kRetryTag)) old->removeFromParent();
    fw::UIBase* retry = createUIControl("retry_1", "or61", "bt7");
    if (!retry) return;
    retry->setVisible(true);
    retry->setPosition(Vec2(0, 0));
    holder->addChild(retry, 0, kRetryTag);
    if (fw::UIBase* pic = retry->findChildByName(retry->getFormName(), "or64")) {
        pic->setVisible(true);
        if (engine::Sprite* s = GamePlayLayer::createFrontPropSprite(piece, 0)) {
            s->setScale(0.6f);
            pic->addChild(s);
        }
    }
}

bool LoseMainUINode::judgeItemActivity() {
    GameData* data = GameData::getInstance();
    // Cleared first, so every early return below leaves the discount off.
    data->exItemDiscount = false;
    if (LevelManager::getInstance()->currentLevel < kDiscountFromLevel) return false;
    const int draw = engine::randomInt(1, 100);
    // The stored value is a fraction: 0.25 becomes 25, so draws 1 to 25 pass and 26 to 100 fail; 0
    // refuses every draw and 1 lets every draw through.
    if (double(draw) > UserBehaviorAnalyze::getInstance().getValueDouble(CONTROL_EXITEM_DISCOUNT_PERCENT) * 100.0)
        return false;
    // A balance exactly at the limit still gets no discount.
    if (data->getNewSaveData(NEW_SAVE_SECONDARY_GOLD) <= kDiscountGoldAbove) return false;
    RDBehaviorData* s = store();
    if (!s) return false;
    // Loads the count of this level, which already includes the loss the form has just recorded.
    s->loadEveryLevel<RDGameTrait::LevelFailures2>(_levelId, EVERY_LEVEL_FAIL_2);
    if (s->trait(RDGameTrait::LevelFailures2) <= 1) return false;
    data->exItemDiscount = true;
    return true;
}

void LoseMainUINode::initEnterItemGroup(float priceFactor) {
    const std::string& form = _control->getFormName();
    for (int i = 39; i <= 41; ++i) {
        fw::UIBase* holder = _control->findChildByName(form, "or" + std::to_string(i));
        if (!holder) continue;
        // Elements or39, or40 and or41 become prop types 6, 7 and 8, so the element numbers and
        // the enum order have to stay in step.
        if (EnterItemNode* slot = EnterItemNode::create(GamePropsType(i - 33), priceFactor)) {
            holder->addChild(slot);
            slot->setLocked(_slotsLocked);
            // Only slots that were really created are kept, which lets enterGame() call them
            // without a null check.
            _slots.push_back(slot);
        }
    }
}

void LoseMainUINode::createDiscountShadow() {
    const std::string& form = _control->getFormName();
    _shadowTip = _control->findChildByName(form, "or50");
    _shadowMask = _control->findChildByName(form, "or60");
    _shadowButton = _control->findChildByName<fw::UIButton>(form, "bt8");
    if (_shadowTip) _shadowTip->setVisible(true);
    if (_shadowMask) _shadowMask->setVisible(true);
    setLabel(_control, form, "tb17", "50% off");
    // Without the button the tip and the mask still fade when update() reaches kShadowSeconds.
    if (!_shadowButton) return;
    _shadowButton->setVisible(true);
    _shadowButton->setEnableUserTouch(true);
    std::weak_ptr<char> alive = life_;
    _shadowButton->setTouchEndCallback([this, alive](fw::UIBase*) {
        if (alive.expired()) return;
        if (_shadowMask) _shadowMask->setVisible(false);
        if (_shadowTip) _shadowTip->setVisible(false);
        _shadowButton->setVisible(false);
        _shadowButton->setEnableUserTouch(false);
        // Stops the countdown, so update() does not start a fade on a hint that was already
        // dismissed.
        _shadowRunning = false;
        _shadowTime = 0.f;
    });
}

void LoseMainUINode::update(float dt) {
    if (!_shadowRunning) return;
    _shadowTime += dt;
    if (_shadowTime < kShadowSeconds) return;
    _shadowTime = 0.f;
    // Cleared before the fades start, so later frames do not start them again.
    _shadowRunning = false;
    if (_shadowTip) _shadowTip->runAction(FadeOut::create(0.5f));
    if (_shadowMask) {
        std::weak_ptr<char> alive = life_;
        // The end of the mask's fade hides all three pieces together; during that half second the
        // button still takes a tap.
        _shadowMask->runAction(Sequence::create({FadeOut::create(0.5f), CallFunc::create([this, alive] {
                                                     if (alive.expired()) return;
                                                     if (_shadowMask) _shadowMask->setVisible(false);
                                                     if (_shadowTip) _shadowTip->setVisible(false);
                                                     if (_shadowButton) {
                                                         _shadowButton->setVisible(false);
                                                         _shadowButton->setEnableUserTouch(false);
                                                     }
                                                 })}));
    }
}

void LoseMainUINode::enterGame() {
    fw::UIManager& ui = fw::UIManager::getInstance();
    // Runs before the energy is read, so the check below sees whatever these functions changed.
    ui.callUIRefreshFunctionsWithName("CheckTower", true);
    GameData* data = GameData::getInstance();
    if (data->isBoundlessPower) {
        // The boosters are added only once the start is certain; the way out without energy adds
        // none.
        for (EnterItemNode* s : _slots) s->addEnterItemType();
        data->levelEnergyPaid = false;
        leaving_ = true;
        fw::GameStateManager::getInstance().setGameState(4);
        return;
    }
    if (data->towerPower < 1) {
        // Undoes the block set by the retry button. leaving_ is still false here, so the player
        // can press retry again after getting energy.
        if (_control) _control->setTouchEnable(true);
        ui.popUpFormByName("tower_tl", false);
        return;
    }
    for (EnterItemNode* s : _slots) s->addEnterItemType();
    // With 1 energy the level starts and 0 remains. The new amount and the paid flag are saved
    // before the state changes.
    data->setTowerPower(data->towerPower - 1);
    data->levelEnergyPaid = true;
    data->save(GAME_DATA_SAVE_ENERGY);
    leaving_ = true;
    fw::GameStateManager::getInstance().setGameState(4);
}

void LoseMainUINode::backToMap() {
    // A second tap, or one after a retry has started, changes nothing.
    if (leaving_) return;
    leaving_ = true;
    if (_control) _control->setTouchEnable(false);
    GameData::getInstance()->setNewSaveData(NEW_SAVE_SHOW_SECONDARY_GOLD, -1);
    LevelManager* lm = LevelManager::getInstance();
    lm->flyPropIds.clear();
    lm->flyPropFromVideo.clear();
    // The map opens on the level that was lost.
    lm->mapReturnMode = 1;
    // The function captures nothing of the panel, so it does not matter whether the panel still
    // exists when it runs.
    fw::Tools::pushFunctionToTavoThread([] {
        auto next = [] { fw::GameStateManager::getInstance().setGameState(3); };
        // A false result means that no transition will call next, so it is called directly;
        // otherwise the player would stay on this screen with touch off.
        if (!CommonTools::get().host().enterToNextScene(next)) {
            engine::logWarning("retry_1: no loading transition; the world map opens at once");
            next();
        }
    });
}

}  // namespace qel
