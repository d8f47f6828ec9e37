/*
 * Carries a player from a running level back to the map. The pause pop-up mirrors the stored
 * switches when it is built and writes each change back at once. Its quit step either hands over
 * to the notice or leaves directly, and the notice leaves once its heart has played. Both routes
 * end in leaveLevelToMap, and the notice reads the HUD's seconds counter just before that to
 * decide whether the attempt counts as a failure.
 */
#include "level_screens/hud/LevelPauseForms.h"

#include <memory>

#include "data/analytics/RDBehaviorData.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "engine/base/Log.h"
#include "level_screens/battle/BattleServices.h"
#include "level_screens/hud/UIFormGame.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/scene/GameStateManager.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/ui/widgets/UICheckBox.h"
#include "ui/CommonTools.h"

namespace qel {

// Both fields are written at once, before the transition is requested. The switch to state 3 sits
// in the callback, so it happens when the host runs it and not when this function returns.
void leaveLevelToMap() {
    LevelManager* levels = LevelManager::getInstance();
    levels->winStreak = 0;
    levels->mapReturnMode = 0;
    CommonTools::get().host().enterToNextScene([] { fw::GameStateManager::getInstance().setGameState(3); });
}

// ---- "option_2" ----------------------------------------------------------------------------------------

UIFormPause::UIFormPause(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    fw::SoundManager& sound = fw::SoundManager::getInstance();
    const std::string& name = getFormName();
    // A ticked box means off, so the getter is negated: sound that can play gives an unticked box.
    // The box is set before the handler is attached, so opening the pop-up saves nothing.
    if (auto* box = findChildByName<fw::UICheckBox>(name, "bt3")) {
        box->setCheckedWithoutChangeCallFunc(!sound.isSoundCanPlay());
        box->onCheckedChanged += [](fw::UIBase* b) {
            fw::SoundManager::getInstance().setSoundCanPlay(!static_cast<fw::UICheckBox*>(b)->isChecked());
            GameData::getInstance()->saveMusic();
        };
    }
    if (auto* box = findChildByName<fw::UICheckBox>(name, "bt2")) {
        box->setCheckedWithoutChangeCallFunc(!sound.isMusicCanPlay());
        box->onCheckedChanged += [](fw::UIBase* b) {
            const bool off = static_cast<fw::UICheckBox*>(b)->isChecked();
            fw::SoundManager& s = fw::SoundManager::getInstance();
            // The running track is paused or resumed first, then the flag is set and stored.
            if (off) {
                s.setMusicPause();
            } else {
                s.setMusicResume();
            }
            s.setMusicCanPlay(!off);
            GameData::getInstance()->saveMusic();
        };
    }
    // This switch goes through the battle services and, unlike the two above, has no saveMusic
    // call.
    if (auto* box = findChildByName<fw::UICheckBox>(name, "bt5")) {
        box->setCheckedWithoutChangeCallFunc(!battleServices().recallButtonState());
        box->onCheckedChanged += [](fw::UIBase* b) {
            battleServices().setRecallButtonState(!static_cast<fw::UICheckBox*>(b)->isChecked());
        };
    }
    if (fw::UIBase* leave = findChildByName(name, "bt4")) {
        // The token expires with the form, so a tap delivered later never reaches quit on a
        // destroyed object.
        std::weak_ptr<fw::NullClass> alive = lifeToken();
        leave->setTouchEndCallback([this, alive](fw::UIBase*) {
            if (!alive.expired()) quit();
        });
    }
}

UIFormPause::~UIFormPause() = default;

// With unlimited energy off and the level paid, the notice opens and this pop-up runs its closing
// action; the level is not left yet. Otherwise the HUD is told to stop watching its banner and
// close it before the transition starts.
void UIFormPause::quit() {
    GameData* data = GameData::getInstance();
    if (!data->isBoundlessPower && data->levelEnergyPaid) {
        fw::UIManager::getInstance().popUpFormByName(UIFormTowerFail::kFormName, false);
        runOutAction();
        return;
    }
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName("CloseBannerForLoadingScene", true);
    leaveLevelToMap();
}

// ---- "tower_fail" --------------------------------------------------------------------------------------

UIFormTowerFail::UIFormTowerFail(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    initUI();
}

void UIFormTowerFail::initUI() {
    fw::UIBase* button = findChildByName(getFormName(), "bt1");
    if (!button) return;
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    button->setTouchEndCallback([this, alive](fw::UIBase*) {
        // The first tap sets leaving_, which is never reset, so further taps cannot start a second
        // heart or a second exit.
        if (alive.expired() || leaving_) return;
        leaving_ = true;
        setTouchEnable(false);
        if (fw::UIBase* e = findChildByName(getFormName(), "or2")) e->setVisible(false);
        fw::UIBase* holder = findChildByName(getFormName(), "or6");
        fw::AniPlayer* heart =
            holder ? fw::AniPlayer::create("shibai_xinsui", 0, 0, true, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD)
                   : nullptr;
        // A missing "or6" also ends here, because heart is then null; below this block holder is
        // therefore known to exist.
        if (!heart || !heart->getPlayer()) {
            // Without the heart the notice still leaves (it would otherwise hold the player for ever).
            engine::logError("tower_fail: the heart \"shibai_xinsui\" cannot be shown in \"or6\"; leaving at once");
            leaveToMap();
            return;
        }
        fw::SoundManager::getInstance().playSound("sounds/ui_heart_broken.mp3");
        // The animation was created looping; playing it once gives it an end, which the exit below
        // waits for.
        heart->getPlayer()->setPlayState(fw::ANI_PLAY_ONCE, true);
        heart->setPlayOverFunction([this, alive](void*) {
            if (!alive.expired()) leaveToMap();
        });
        holder->addChild(heart);
    });
}

void UIFormTowerFail::leaveToMap() {
    auto* hud = fw::UIManager::getInstance().getFormByName<UIFormGame>(UIFormGame::kFormName, 0);
    // The comparison is strict: 30 seconds records nothing, 31 records a failure in both traits
    // and their per-level entries. Without a HUD nothing is counted. This comes before the exit,
    // while the HUD can still be read.
    if (hud && hud->secondsPlayed > kLossSeconds)
        if (RDBehaviorData* store = UserBehaviorAnalyze::getInstance().getBehaviorData()) {
            const int level = LevelManager::getInstance()->playingLevel;
            store->addTrait(RDGameTrait::LevelFailures, 1);
            store->saveEveryLevel<RDGameTrait::LevelFailures>(level, EVERY_LEVEL_FAIL);
            store->addTrait(RDGameTrait::LevelFailures2, 1);
            store->saveEveryLevel<RDGameTrait::LevelFailures2>(level, EVERY_LEVEL_FAIL_2);
        }
    leaveLevelToMap();
}

}  // namespace qel
