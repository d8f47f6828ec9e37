/*
 * Runs the level's HUD around the battle layer. Construction fills the elements, registers the
 * refresh handlers and starts the timers; entering the scene then creates the battle layer, so
 * everything before that must cope with no level running. Later calls look up the running
 * controller afresh each time and fall back to a neutral result when there is none. Booster taps
 * go to the battle layer, whose answer keeps further taps out until a pop-up close event clears
 * it.
 */
#include "level_screens/hud/UIFormGame.h"

#include <cstdio>
#include <memory>

#include "board/play/InteractionController.h"
#include "board/play/LevelController.h"
#include "data/analytics/DcUtil.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "data/rundata/RDGeneralData.h"
#include "data/rundata/RDTeachData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "level_screens/battle/BattleServices.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "level_screens/hud/UIFormPropButtonGroup.h"
#include "platform/QelSDK.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"

namespace qel {

namespace {

// The in-level kinds with a button, in holder order ("or24".."or31"); the revive item (3) has none.
const GamePropsType kButtonKinds[] = {GAME_PROPS_HAMMER,  GAME_PROPS_CROSS,   GAME_PROPS_COLOR,
                                      GAME_PROPS_REFRESH, GAME_PROPS_EXCHANGE, GAME_PROPS_PRE_LINE,
                                      GAME_PROPS_PRE_BOMB, GAME_PROPS_PRE_COLORBOMB};
constexpr const char* kPromptName = "PromptAni";

// May be null before the battle layer exists, so callers test the result on each use instead of
// keeping it.
LevelController* runningLevel() { return GamePlayLayer::runningController(); }

}  // namespace

// The UI is built first, then the handlers and timers that work on it. Each refresh handler
// carries the life token and does nothing once the form is gone.
UIFormGame::UIFormGame(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    initUI();
    MissionSystem::getInstance().changeMissionTypeFinish(MissionSystem::MISSION_PLAY_LEVEL,
                                                         MissionSystem::MISSION_INDEX_PLAY_LEVEL, 1);
    playMusic();
    fw::UIManager& ui = fw::UIManager::getInstance();
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // Closing a pop-up ends the booster use that clickPropBtn recorded, so the booster buttons
    // respond again.
    ui.registerUIRefreshFunctionWithName("ClosePopUpForm", this, [this, alive] {
        if (alive.expired()) return;
        propInUse = false;
        UIFormPropButtonGroup::_isPopupForm = false;
    });
    ui.registerUIRefreshFunctionWithName("ResetAlreadyPromptItem", this, [this, alive] {
        if (alive.expired()) return;
        // The hint has to be cleared before the flag: clearPromptAni returns at once when
        // promptShown is false, which would leave the old animation on its button.
        clearPromptAni();
        promptShown = false;
    });
    battleServices().showBanner(kBannerPosition);
    // The banner is polled every 0.2 seconds, and only when ads are displayed.
    if (battleServices().isAdsDisplay()) schedule([this](float) { watchBanner(); }, 0.2f, kBannerKey);
    ui.registerUIRefreshFunctionWithName("CloseBannerForLoadingScene", this, [this, alive] {
        if (alive.expired()) return;
        // The watch stops before the banner closes; otherwise the next poll with an empty pop-up
        // stack could show it again during the transition.
        unschedule(kBannerKey);
        QelSDK::closeBanner();
    });
    schedule([this](float dt) { updateTimeLimitProp(dt); }, 1.0f, kExpiryKey);
}

// _isPopItemUse is static and outlives the form; left true it would hold back booster expiry in
// the next level. Clearing propButtons_ drops pointers only, as the holders own the buttons.
UIFormGame::~UIFormGame() {
    unschedule(kSecondsKey);
    unschedule(kExpiryKey);
    QelSDK::closeBanner();
    UIFormPropButtonGroup::_isPopItemUse = false;
    propButtons_.clear();
}

void UIFormGame::initUI() {
    if (fw::UIBase* e = child("or18")) e->setVisible(true);
    if (fw::UIBase* e = child("or23")) e->setVisible(false);
    LevelManager* levels = LevelManager::getInstance();
    auto* teach = RunDataManager::getInstance().getTable<RDTeachData>(RunDataManager::TEACH);
    const int top = levels->currentLevel;
    const int cur = levels->playingLevel;
    int holder = 24;
    for (GamePropsType kind : kButtonKinds) {
        // The holder number advances even when an element is missing, so each later kind keeps its
        // own holder.
        fw::UIBase* box = child("or" + std::to_string(holder++));
        if (!box) continue;
        UIFormPropButtonGroup* button = UIFormPropButtonGroup::create(kind);
        if (!button) continue;
        propButtons_.push_back(button);
        const int t = teach ? teach->getItemTeachLevel(kind) : 0;
        UIFormPropButtonGroup::PropBtnState state = UIFormPropButtonGroup::PROP_BTN_NORMAL;
        // Example with a teach level of 9: at top level 9 the button is in the teach state if the
        // level being played teaches this kind, and locked if not; at top level 10 it is normal.
        // Without the teach table t is 0, so any top level from 1 up gives normal.
        if (top == t && teach && teach->getItemTeachItem(cur) == kind)
            state = UIFormPropButtonGroup::PROP_BTN_TEACH;
        else if (top <= t)
            state = UIFormPropButtonGroup::PROP_BTN_LOCKED;
        button->changeState(state);
        // A child's coordinates start at the holder's lower left: the button sits at its middle.
        button->setPosition(box->getContentSize().width / 2.f, box->getContentSize().height / 2.f);
        box->addChild(button, 1);
    }
    if (auto* l = dynamic_cast<fw::UILabelBase*>(child("tb3"))) l->setString(cur);
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    if (fw::UIBase* pause = child("bt1"))
        pause->setTouchEndCallback([alive](fw::UIBase*) {
            if (alive.expired()) return;
            LevelController* lc = runningLevel();
            // Pausing is refused while the board is still moving, while the back key is blocked,
            // and once the level is ending or has a result.
            if (!lc || !lc->isSettled || CommonTools::get().backKeyBlocked) return;
            if (lc->isLevelEnding || lc->result() != LevelController::Result::Playing) return;
            fw::UIManager::getInstance().popUpFormByName("option_2", false);
        });
    if (fw::UIBase* skipPanel = child("or36")) skipPanel->setVisible(false);
    if (fw::UIBase* skip = child("bt12")) {
        // The skip button starts without touch, and a tap switches it off again, so one enabling
        // allows one skip.
        skip->setEnableUserTouch(false);
        skip->setTouchEndCallback([this, alive](fw::UIBase* b) {
            if (alive.expired()) return;
            if (fw::UIBase* panel = child("or36")) panel->setVisible(false);
            b->setEnableUserTouch(false);
            // The layer of the moment the posted step runs (none: nothing).
            fw::Tools::pushFunctionToTavoThread([] {
                if (GamePlayLayer* layer = GamePlayLayer::_instance) layer->skipSettle();
            });
        });
    }
    DcUtil::startLevel(cur);
}

void UIFormGame::playMusic() {
    auto* general = RunDataManager::getInstance().getTable<RDGeneralData>(RunDataManager::GENERAL);
    const General* g = general ? general->getGeneralData() : nullptr;
    // Without the general table or a track name, no new music is started.
    if (!g || g->levelMusic.empty()) return;
    fw::SoundManager::getInstance().playMusic(g->levelMusic, true, 1.0f, nullptr, true);
}

void UIFormGame::onEnter() {
    fw::UIBase::onEnter();
    if (fw::UIBase* holder = child("tb1")) {
        // The form can enter more than once; an existing layer is kept so that a second level is
        // not started.
        if (!GamePlayLayer::_instance) {
            if (GamePlayLayer* layer = GamePlayLayer::create()) {
                const engine::Size s = holder->getContentSize();
                layer->setScale(1.08f);
                // The layer is moved back by half the holder's size and 10 further down: a 700 by
                // 1200 holder gives (-350, -610).
                layer->setPosition(-s.width / 2.f, -s.height / 2.f - 10.f);
                holder->addChild(layer, -1);
            }
        }
    } else {
        engine::logError("UIFormGame: \"%s\" has no \"tb1\"; no level is played", kFormName);
    }
    // The check keeps a repeated enter from scheduling the counter again. The quit notice reads
    // this count to decide on a loss.
    if (!isScheduled(kSecondsKey)) schedule([this](float) { ++secondsPlayed; }, 1.0f, kSecondsKey);
}

// Acts on changes only. bannerShown starts true because the constructor has already shown the
// banner, so the first poll without pop-ups does nothing.
void UIFormGame::watchBanner() {
    const size_t n = fw::UIManager::getInstance().popUpFormStack.size();
    if (n == 0 && !bannerShown) {
        bannerShown = true;
        battleServices().showBanner(kBannerPosition);
        // The banner is requested a second time after 0.2 seconds, provided no pop-up has opened
        // meanwhile. The tag lets a newer change cancel a pending repeat.
        stopActionByTag(kBannerActionTag);
        engine::Action* again = engine::Sequence::create(
            {engine::DelayTime::create(0.2f), engine::CallFunc::create([] {
                 if (fw::UIManager::getInstance().popUpFormStack.empty()) battleServices().showBanner(kBannerPosition);
             })});
        again->setTag(kBannerActionTag);
        runAction(again);
    } else if (n > 0 && bannerShown) {
        bannerShown = false;
        stopActionByTag(kBannerActionTag);
        QelSDK::closeBanner();
    }
}

void UIFormGame::updateTimeLimitProp(float) {
    fw::Tools::pushFunctionToTavoThread([] {
        // The flag is read when the posted step runs, not when the timer fires, so a booster aimed
        // in between still holds the expiry back. The step captures nothing and can outlive the
        // form.
        if (!UIFormPropButtonGroup::_isPopItemUse) GameData::getInstance()->refreshTimeLimitProp();
    });
}

// Null for a kind without a button, such as the revive item, and for one whose holder or button
// could not be made.
UIFormPropButtonGroup* UIFormGame::buttonOf(GamePropsType kind) const {
    for (UIFormPropButtonGroup* b : propButtons_)
        if (b->getKind() == kind) return b;
    return nullptr;
}

// Chooses one button in three passes: the largest count of time-limited boosters, then the largest
// ordinary stock, then the hammer even at zero. Locked buttons are skipped throughout. With no
// time-limited ones and a stock of colour 2, cross 2 and hammer 1, colour wins.
void UIFormGame::promptItem() {
    LevelController* lc = runningLevel();
    if (promptShown || !lc || lc->movesLeft != 3) return;
    GameData* data = GameData::getInstance();
    const GamePropsType order[] = {GAME_PROPS_COLOR, GAME_PROPS_CROSS, GAME_PROPS_HAMMER};
    auto pick = [&](auto count) {
        UIFormPropButtonGroup* best = nullptr;
        int most = 0;
        for (GamePropsType k : order) {
            UIFormPropButtonGroup* b = buttonOf(k);
            if (!b || b->getState() == UIFormPropButtonGroup::PROP_BTN_LOCKED) continue;
            const int c = count(k);
            // Ties keep the earlier (higher) kind.
            if (c > most) {
                most = c;
                best = b;
            }
        }
        return best;
    };
    UIFormPropButtonGroup* chosen =
        pick([&](GamePropsType k) { return int(data->getTimeLimitPropByType(k).size()); });
    if (!chosen) chosen = pick([&](GamePropsType k) { return std::max(0, data->getProp(k)); });
    if (!chosen) {
        UIFormPropButtonGroup* hammer = buttonOf(GAME_PROPS_HAMMER);
        if (hammer && hammer->getState() != UIFormPropButtonGroup::PROP_BTN_LOCKED) chosen = hammer;
    }
    if (!chosen) return;
    fw::AniPlayer* ani = fw::AniPlayer::create("new_teach", 3, 0, true, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD);
    if (!ani) {
        engine::logError("UIFormGame: the hint animation \"new_teach\" cannot be played");
        return;
    }
    ani->setScale(0.7f);
    ani->setName(kPromptName);
    ani->setPositionY(-10.f);
    chosen->addChild(ani, 100);
    // Set only after the animation is attached, so a failed attempt leaves the hint available for
    // another call.
    promptShown = true;
}

// Hides the hint at once and removes it in a posted step. promptShown stays true, so no new hint
// appears until "ResetAlreadyPromptItem" arrives.
void UIFormGame::clearPromptAni() {
    if (!promptShown) return;
    for (GamePropsType k : {GAME_PROPS_HAMMER, GAME_PROPS_CROSS, GAME_PROPS_COLOR}) {
        UIFormPropButtonGroup* b = buttonOf(k);
        engine::Node* ani = b ? b->getChildByName(kPromptName) : nullptr;
        if (!ani) continue;
        // The new name keeps a lookup by kPromptName from finding this dying node if another hint
        // is added before the removal runs.
        ani->setName("DeleteAni");
        ani->setVisible(false);
        // The posted removal holds the node it was given; one already gone from its parent is left alone.
        engine::RefPtr<engine::Node> keep(ani);
        fw::Tools::pushFunctionToTavoThread([keep] {
            if (keep->getParent()) keep->removeFromParent();
        });
        // At most one hint is up at a time, so the search ends with the first one found.
        return;
    }
}

void UIFormGame::hidePropBtnForSkipSettle() {
    for (UIFormPropButtonGroup* b : propButtons_) b->hideForSkipSettle();
}

// Without a running level the result is a default vector, which callers cannot tell from a real
// position by its value alone.
engine::Vec2 UIFormGame::convertIntPosToPos(const IntPos& cell) const {
    LevelController* lc = runningLevel();
    return lc ? lc->getGameItemWorldPosInView(cell.col, cell.row) : engine::Vec2();
}

IntPos UIFormGame::covertPosToIntPos(const engine::Vec2& point) const {
    LevelController* lc = runningLevel();
    Board* b = lc ? lc->currentBoard() : nullptr;
    return b ? b->touchAt(point) : IntPos();
}

// The result says whether the form takes touches, not whether anything handled this one: with
// touch enabled it is true even without a board or an active interaction. The point arrives in
// world coordinates and is converted to the board's own space.
bool UIFormGame::handleTouchBegin(const engine::Vec2& point) {
    if (!isTouchEnable()) return false;
    LevelController* lc = runningLevel();
    Board* b = lc ? lc->currentBoard() : nullptr;
    if (b && lc->interactionController)
        if (BaseInteraction* mode = lc->interactionController->getCurrentInteraction()) {
            engine::Vec2 p = b->convertToNodeSpace(point);
            mode->handleTouchBegin(p);
        }
    return true;
}

void UIFormGame::handleTouchMove(const engine::Vec2& point) {
    if (!isTouchEnable()) return;
    LevelController* lc = runningLevel();
    Board* b = lc ? lc->currentBoard() : nullptr;
    if (b && lc->interactionController)
        if (BaseInteraction* mode = lc->interactionController->getCurrentInteraction()) {
            engine::Vec2 p = b->convertToNodeSpace(point);
            mode->handleTouchMove(p);
        }
}

// The layer's answer becomes the new lock: a refused tap leaves the buttons usable, an accepted
// one blocks further taps until "ClosePopUpForm".
void UIFormGame::clickPropBtn(GamePropsType kind) {
    if (propInUse || !GamePlayLayer::_instance) return;
    propInUse = GamePlayLayer::_instance->onClickPropsBtn(kind);
}

// The format changes at the full hour. Elapsed 0 gives "01:00" as hours and minutes, 1 gives
// "59:59" as minutes and seconds, and 3600 or more gives an empty text. A negative elapsed time is
// capped to the full hour.
std::string UIFormGame::countdownText(int elapsed) {
    int r = 3600 - elapsed;
    if (r > 3600) r = 3600;
    char buf[16];
    if (r >= 3600) {
        std::snprintf(buf, sizeof buf, "%02d:%02d", r / 3600, (r % 3600) / 60);
    } else if (r > 0) {
        std::snprintf(buf, sizeof buf, "%02d:%02d", r / 60, r % 60);
    } else {
        buf[0] = '\0';
    }
    return buf;
}

void UIFormGame::cutdownTimeTb(const std::string& element, int elapsed) {
    if (auto* l = dynamic_cast<fw::UILabelBase*>(child(element))) l->setString(countdownText(elapsed));
}

// Measures the scale by mapping a 100-unit horizontal segment to the world, which takes in the
// scales of all parents: a segment drawn 108 long gives 1.08. A length is used, so rotation does
// not matter. A zero result becomes 1, so callers can divide by it.
float UIFormGame::boardScale() {
    LevelController* lc = runningLevel();
    Board* b = lc ? lc->currentBoard() : nullptr;
    if (!b) return 1.f;
    const engine::Vec2 a = b->convertToWorldSpace(engine::Vec2(0.f, 0.f));
    const engine::Vec2 c = b->convertToWorldSpace(engine::Vec2(100.f, 0.f));
    const float s = (c - a).length() / 100.f;
    return s > 0.f ? s : 1.f;
}

}  // namespace qel
