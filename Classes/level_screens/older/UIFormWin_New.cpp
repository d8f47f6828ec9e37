/*
 * Drives the popup shown after a won level. Its constructor takes a snapshot of the run's level,
 * stars and score, fills the view, and only then calls disposeWonLevel, because the view compares
 * the score with the stored best. A pass-gift group may be attached; two named refresh functions
 * let the next button be switched off and on, and the gift button runs the callback last set for
 * it. enterToNextScene acts once, going to state 3 or, on the first levels, straight on to the
 * next level after settling its energy.
 */
#include "level_screens/older/UIFormWin_New.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "board/play/LevelController.h"
#include "common/GameRandom.h"
#include "data/analytics/DcUtil.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Scheduler.h"
#include "level_screens/older/PassGiftGroup.h"
#include "level_screens/results/ResultServices.h"
#include "level_screens/results/ResultTools.h"
#include "platform/QelSDK.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleNodes.h"
#include "qelCore/scene/GameStateManager.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"

using namespace engine;

namespace qel {

namespace {

constexpr const char* kForm = UIFormWin_New::kFormName;
constexpr int kPassGiftTag = 46121;

struct Firework {
    const char* element;
    const char* group;
    float delay;
};
// The delays rise from 2.0 to 3.2 s, so the fireworks start one after another.
const Firework kFireworks[] = {
    {"tb21", "poom_big_green", 2.0f},  {"tb22", "poom_small_green", 2.4f}, {"tb23", "poom_big_blue", 2.6f},
    {"tb24", "poom_small_blue", 2.8f}, {"tb25", "poom_big_purple", 2.9f},  {"tb26", "poom_small_purple", 3.2f},
};

}  // namespace

UIFormWin_New::UIFormWin_New(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    LevelController* lc = runningLevel();
    if (!lc) {
        // Nothing was won: no bookkeeping, and the form goes on the next tick.
        engine::logWarning("%s: opened with no running level; it closes", kForm);
        std::weak_ptr<fw::NullClass> alive = lifeToken();
        // The removal is queued because the form is still being constructed and must not be
        // destroyed from inside its own constructor.
        fw::Tools::pushFunctionToTavoThread([alive] {
            if (!alive.expired()) fw::UIManager::getInstance().removePopUpFormByName(kForm);
        });
        return;
    }
    hasRun_ = true;
    LevelManager* lm = LevelManager::getInstance();
    level_ = lm->playingLevel;
    // Out-of-range results are pulled in: 5 stars become 3 and a score of -10 becomes 0. The rest
    // of the form relies on these copies, not on the controller.
    runStars_ = std::clamp(lc->stars, 0, 3);
    runScore_ = std::max(lc->score, 0);
    showParticle();
    MissionSystem::getInstance().changeMissionTypeFinish(MissionSystem::MISSION_PASS_LEVEL,
                                                         MissionSystem::MISSION_INDEX_PASS_LEVEL, 1);
    // Taken before disposeLevelData, so or10, the gift group and the return mode compare against
    // the level reached when the form opened, even if the bookkeeping moves currentLevel.
    _topLevelAtOpen = lm->currentLevel;
    initUI();
    popRate();
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    fw::UIManager& ui = fw::UIManager::getInstance();
    // Both switches are registered before the group is created, so a signal raised while it is
    // being built already reaches bt1.
    ui.registerUIRefreshFunctionWithName(PassGiftGroup::kNextOff, this, [this, alive] {
        if (!alive.expired()) setBtnTouchEnable(false);
    });
    ui.registerUIRefreshFunctionWithName(PassGiftGroup::kNextOn, this, [this, alive] {
        if (!alive.expired()) setBtnTouchEnable(true);
    });
    PassGiftGroup* group = PassGiftGroup::create(PassGiftGroup::countStartLv(false));
    fw::UIBase* holder = findChildByName(kForm, "or51");
    if (group && holder) {
        holder->addChild(group, 0, kPassGiftTag);
    } else {
        // Without a holder the group is not attached, and the null pointer makes the
        // updateBtnState step below be skipped.
        group = nullptr;
    }
    disposeLevelData();
    lm->continuousFailCount = 0;
    lm->winStreak += 1;
    lm->setPassTimes(lm->passLvTimes + 1);
    GameData* data = GameData::getInstance();
    // Read after disposeLevelData. Only a positive gain is added to the stored total, so a replay
    // that earns 0 leaves it as it was.
    const int newStars = lm->lastEarnedStars;
    if (newStars > 0) data->setNewSaveData(NEW_SAVE_STAR_NUM, data->getNewSaveData(NEW_SAVE_STAR_NUM) + newStars);
    if (group) {
        group->updateBtnState(this, "bt2", _topLevelAtOpen == level_, [this, alive] {
            // Leaving is queued, and the life token is checked when the queued function runs,
            // since the form may be gone by then.
            fw::Tools::pushFunctionToTavoThread([this, alive] {
                if (!alive.expired()) enterToNextScene();
            });
        });
    }
}

UIFormWin_New::~UIFormWin_New() { QelSDK::closePimbraBannerAd(); }

void UIFormWin_New::onExit() { CreateSimpleT::onExit(); }

// Finds the group by tag instead of keeping a pointer, so the result is null when the holder is
// missing or holds no group. The const_cast is there because the lookup is called on a non-const
// form.
PassGiftGroup* UIFormWin_New::passGiftGroup() const {
    fw::UIBase* holder = const_cast<UIFormWin_New*>(this)->findChildByName(kForm, "or51");
    return holder ? dynamic_cast<PassGiftGroup*>(holder->getChildByTag(kPassGiftTag)) : nullptr;
}

void UIFormWin_New::showParticle() {
    for (const Firework& f : kFireworks) {
        fw::UIBase* e = findChildByName(kForm, f.element);
        if (!e) continue;
        const std::string group = f.group;
        // The actions run on the element itself, so it is alive whenever they run.
        e->runAction(Sequence::create({DelayTime::create(f.delay), CallFunc::create([e, group] {
            // Each firework keeps its own period of 2 to 7 s, drawn when it starts repeating.
            const float period = 2.f + static_cast<float>(gamerand::crand() % 6);
            // In each round the burst comes before the wait, so the first one appears as soon as
            // the start delay ends. For tb21, a draw of 3 gives a period of 5 s and bursts at
            // about 2, 7 and 12 s.
            e->runAction(RepeatForever::create(Sequence::create(
                {CallFunc::create([e, group] {
                     if (Node* p = fw::ExtendParticleDataManager::getInstance().createParticleGroupByName(group))
                         e->addChild(p);
                 }),
                 DelayTime::create(period)})));
        })}));
    }
}

void UIFormWin_New::showStars() {
    const int count = recordRunStars(level_, runStars_);
    if (fw::UIBase* holder = findChildByName(kForm, "or8")) {
        // The opening animation is 0, 4 or 8 for one, two or three stars. When it ends, count * 4
        // - 2 selects the matching loop: 2, 6 or 10.
        const int action = count == 3 ? 8 : count == 2 ? 4 : 0;
        if (fw::AniPlayer* win = fw::AniPlayer::create("shengli_no_coin", action, 0, true, fw::ANI_PLAY_ONCE)) {
            if (fw::BaseAniPlayer* p = win->getPlayer()) p->setActionID(action, true, 0);
            win->setName("victory");
            holder->addChild(win, 1);
            std::weak_ptr<fw::NullClass> alive = lifeToken();
            win->setPlayOverFunction([this, alive, count](void*) {
                // The switch to the loop is deferred out of the player's own callback. The player
                // is then looked up again by name, because it may have been removed in the
                // meantime.
                engine::Scheduler::runOnMainThread([this, alive, count] {
                    if (alive.expired()) return;
                    fw::UIBase* h = findChildByName(kForm, "or8");
                    auto* held = h ? dynamic_cast<fw::AniPlayer*>(h->getChildByName("victory")) : nullptr;
                    if (!held) return;
                    if (fw::BaseAniPlayer* p = held->getPlayer()) {
                        p->setActionID(count * 4 - 2, true, 0);
                        p->setPlayState(fw::ANI_PLAY_LOOP, true);
                    }
                });
            });
        }
        std::vector<FiniteTimeAction*> steps;
        // The waits add up along the sequence: three stars sound at about 1.1, 1.25 and 1.4 s.
        // With no stars the list stays empty and no sequence is built.
        const float waits[3] = {1.1f, 0.15f, 0.15f};
        for (int i = 0; i < count; ++i) {
            steps.push_back(DelayTime::create(waits[i]));
            const std::string sound = "sounds/ui_win_star0" + std::to_string(i + 1) + ".mp3";
            steps.push_back(CallFunc::create([sound] { fw::SoundManager::getInstance().playSound(sound); }));
        }
        if (!steps.empty()) holder->runAction(Sequence::create(steps));
    }
    CommonTools::showStarsSubgruop(this, "or52", "shengli_xingban", count);
    CommonTools::showStarsSubgruop(this, "or53", "shengli_5coin", count);
    CommonTools::showStarsSubgruop(this, "or54", "shengli_xingx", count);
}

void UIFormWin_New::initUI() {
    showStars();
    if (auto* score = findChildByName<fw::UILabelBase>(kForm, "tb3")) score->setString(runScore_);
    LevelManager* lm = LevelManager::getInstance();
    const bool listed = level_ >= 1 && static_cast<size_t>(level_) <= lm->levelScores.size();
    // Compared before the constructor calls disposeLevelData, while the earlier best is still in
    // the list. An equal score is not a new best; for a level outside the list, a score above 0 is
    // enough.
    newBest_ = listed ? lm->levelScores[static_cast<size_t>(level_ - 1)] < runScore_ : runScore_ > 0;
    setShown(this, kForm, "or9", newBest_);
    setShown(this, kForm, "or10", _topLevelAtOpen == level_);
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    if (fw::UIBase* next = findChildByName(kForm, "bt1")) {
        next->setTouchEndCallback([this, alive](fw::UIBase*) {
            if (alive.expired()) return;
            setTouchEnable(false);
            enterToNextScene();
        });
    }
    if (fw::UIBase* gift = findChildByName(kForm, "bt2")) {
        // The gift button starts disabled and is enabled through setPassGiftBtnTouchEnable. A tap
        // disables it again and hides bt1 before the callback runs, so neither button can be used
        // a second time meanwhile.
        gift->setEnableUserTouch(false);
        gift->setTouchEndCallback([this, alive](fw::UIBase* self) {
            if (alive.expired()) return;
            self->setEnableUserTouch(false);
            setShown(this, kForm, "bt1", false);
            if (_passGiftCallback) _passGiftCallback();
        });
    }
}

// Asks for a rating only after kRateLevel and while the flag is set. The flag is cleared and saved
// when the popup opens, so if this form closes within the 0.5 s delay, the request remains for
// another win.
void UIFormWin_New::popRate() {
    GameData* data = GameData::getInstance();
    if (level_ != kRateLevel || !data->isDisplayRateForm) return;
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([alive] {
        if (alive.expired()) return;
        fw::UIManager::getInstance().popUpFormByName("5star", false);
        GameData* d = GameData::getInstance();
        d->isDisplayRateForm = false;
        d->save(GAME_DATA_SAVE_RATE);
    })}));
}

void UIFormWin_New::disposeLevelData() {
    // The score's best was decided by initUI; the record keeps the same rule.
    disposeWonLevel(level_, runStars_, runScore_);
}

void UIFormWin_New::setBtnTouchEnable(bool enable) {
    if (fw::UIBase* next = findChildByName(kForm, "bt1")) next->setEnableUserTouch(enable);
    // or10 goes when the button is disabled, and enabling the button does not bring it back.
    if (!enable) setShown(this, kForm, "or10", false);
}

// The stored callback is replaced on every call, including one that disables the button.
void UIFormWin_New::setPassGiftBtnTouchEnable(bool enable, std::function<void()> fn) {
    if (fw::UIBase* gift = findChildByName(kForm, "bt2")) gift->setEnableUserTouch(enable);
    _passGiftCallback = std::move(fn);
}

void UIFormWin_New::enterToNextScene() {
    // The next button and the gift group can both lead here; the flag lets the first call through
    // and drops later ones.
    if (left_) return;
    left_ = true;
    setWonReturnMode(level_, _topLevelAtOpen);
    // Captures nothing from the form, which may be gone by the time the transition runs this.
    auto next = [] {
        LevelManager* m = LevelManager::getInstance();
        // From level 5 on the player goes to state 3. Below that, the newest level is made the
        // playing level and its energy is settled here.
        if (m->currentLevel > 4) {
            fw::GameStateManager::getInstance().setGameState(3);
            return;
        }
        GameData* data = GameData::getInstance();
        m->lastEarnedStars = 0;
        data->newLevelUnlocked = false;
        m->mapReturnMode = 0;
        m->playingLevel = m->currentLevel;
        // These functions run before the power is read, so a change they make to it counts in the
        // test below.
        fw::UIManager::getInstance().callUIRefreshFunctionsWithName("CheckTower", true);
        if (data->isBoundlessPower) {
            data->levelEnergyPaid = false;
            fw::GameStateManager::getInstance().setGameState(4);
            return;
        }
        if (data->towerPower < 1) {
            fw::UIManager::getInstance().popUpFormByName("tower_tl", false);
            return;
        }
        // One power pays for the level: 5 becomes 4 and levelEnergyPaid is set, then saved before
        // the level starts. With boundless power nothing is taken and the flag stays false; with
        // none left, "tower_tl" opens and the state does not change.
        data->setTowerPower(data->towerPower - 1);
        data->levelEnergyPaid = true;
        data->save(GAME_DATA_SAVE_ENERGY);
        fw::GameStateManager::getInstance().setGameState(4);
    };
    if (!CommonTools::get().host().enterToNextScene(next)) {
        engine::logWarning("%s: no loading transition; the next scene starts at once", kForm);
        next();
    }
}

// Sets the guide type for top levels up to 8; above that the current one is kept.
void UIFormWin_New::disposeGuideType() {
    const int top = LevelManager::getInstance()->currentLevel;
    if (top <= 8) GameData::getInstance()->currentGuideType = guideTypeForUnlocked(top);
}

void UIFormWin_New::DataRecord() { DcUtil::finishLevel(LevelManager::getInstance()->playingLevel); }

// first is the number of the first star element: with first 11 and three stars, or11, or12 and
// or13 appear after 0.6, 0.9 and 1.2 s.
void UIFormWin_New::displayStartsAni(int first) {
    LevelManager* lm = LevelManager::getInstance();
    const bool listed = level_ >= 1 && static_cast<size_t>(level_) <= lm->levelStars.size();
    const int old = listed ? lm->levelStars[static_cast<size_t>(level_ - 1)] : 0;
    // Only the improvement over the stored record counts: 3 stars over an old 2 gives 1, and 1
    // over an old 3 gives 0. The record must therefore still hold the old value when this runs.
    lm->lastEarnedStars = static_cast<int8_t>(std::max(runStars_ - old, 0));
    for (int i = 0; i < runStars_; ++i) {
        fw::UIBase* star = findChildByName(kForm, "or" + std::to_string(first + i));
        if (!star) continue;
        const std::string sound = "sounds/ui_win_star0" + std::to_string(std::min(i + 1, 3)) + ".mp3";
        star->runAction(Sequence::create({DelayTime::create(static_cast<float>(i + 1) * 0.3f), DelayTime::create(0.3f),
                                          CallFunc::create([this, star, sound] {
                                              fw::SoundManager::getInstance().playSound(sound);
                                              playEffect(star);
                                          })}));
    }
}

// The star is made visible first, so it shows even when the particle group cannot be created.
void UIFormWin_New::playEffect(engine::Node* node) {
    if (!node) return;
    node->setVisible(true);
    if (Node* p = fw::ExtendParticleDataManager::getInstance().createParticleGroupByName("stars")) {
        p->setPosition(Vec2(0, 0));
        node->addChild(p);
    }
}

}  // namespace qel
