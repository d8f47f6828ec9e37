/*
 * Builds one level button from a layout and derives its look from a level number and the progress
 * in LevelManager. create loads the layout, then initWithLevelId hides the pieces and brings back
 * the lock or the tappable button, the stars and no gift mark; a later call to it hands the same
 * node to another level. displayStarsUI splits the stars into those visible at once and those held
 * in three parallel lists, so it must have run before runDisplayAction animates them. The
 * road-gift mark runs on its own one-second timer, which hides the mark when the time is up.
 */
#include "map/UIFormLvButton.h"

#include <algorithm>
#include <cstdio>

#include "common/TimeSystem.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleNodes.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"

namespace qel {

namespace {

// 48 hours. showRoadGift accepts elapsed times up to 172799, while a countdown already running
// still prints 0 left at 172800 and takes the mark away from 172801 on.
constexpr int kRoadGiftSeconds = 172800;
// The stars of a 1-, 2- and 3-star result, by position, and the empty marks they sit on.
const char* const kStars[3][3] = {{"or3", nullptr, nullptr}, {"or4", "or9", nullptr}, {"or5", "or10", "or11"}};
const char* const kEmptyMarks[3] = {"or17", "or18", "or19"};
// The road-gift mark's animation action by stage.
const int kRoadGiftAction[3] = {8, 1, 0};

UIHost& host() { return CommonTools::get().host(); }

}  // namespace

// A failed layout deletes the node directly, because autorelease has not been called yet. On
// success the caller gets an autoreleased node and has to add it to a parent or retain it. A level
// past the level count still gives a button, blank and with level id 0.
UIFormLvButton* UIFormLvButton::create(int level, const std::string& layout) {
    auto* b = new UIFormLvButton();
    if (!b->init() || !b->initWithLayout(layout)) {
        delete b;
        return nullptr;
    }
    b->initWithLevelId(level);
    b->autorelease();
    return b;
}

UIFormLvButton::~UIFormLvButton() = default;

bool UIFormLvButton::initWithLayout(const std::string& layout) {
    // Has to be set before initWithLevelId runs, because displayStarsUI reads it to decide whether
    // stars may be held back for the fly-in.
    _isPassGiftButton = layout == "fol_list";
    _layout = fw::UIManager::getInstance().createFormByName(layout, true);
    if (!_layout) {
        engine::logError("level button: the layout \"%s\" cannot be built", layout.c_str());
        return false;
    }
    // The layout is authored on the design screen: its elements' middle is moved onto the node's origin
    // (where its map object puts it).
    CommonTools::centreOnOrigin(_layout);
    addChild(_layout);
    return true;
}

// Gives null when the layout has no piece of that name, so callers test the result or go through
// setVisibleOf, which ignores a missing piece. That lets one class serve both layouts.
fw::UIBase* UIFormLvButton::element(const std::string& name) const {
    return _layout ? _layout->findChildByName(_layout->getFormName(), name) : nullptr;
}

void UIFormLvButton::setVisibleOf(const std::string& name, bool visible) const {
    if (fw::UIBase* e = element(name)) e->setVisible(visible);
}

fw::UIBase* UIFormLvButton::tapTarget() const {
    return element(LevelManager::getInstance()->isHardMode(_levelId) ? "bt2" : "bt1");
}

void UIFormLvButton::hideAll() {
    for (const char* n : {"or2", "bt1", "bt2", "or3", "or4", "or5", "or9", "or10", "or11", "or12", "or20"})
        setVisibleOf(n, false);
}

bool UIFormLvButton::initWithLevelId(int level) {
    hideAll();
    LevelManager* lm = LevelManager::getInstance();
    if (level > lm->getLevelCount()) return true;  // blank, and the level it had
    _levelId = level;
    setVisibleOf("or20", true);
    setVisibleOf("or2", true);
    const bool hard = lm->isHardMode(level);
    char number[16];
    std::snprintf(number, sizeof number, "%d", level);
    // The three labels get the number whichever of them is visible, so setOpenState can switch
    // between tb2 and tb5 without writing text again. The cast skips a piece that is missing or is
    // not a label.
    for (const char* n : {"tb2", "tb5", "tb6"})
        if (auto* label = dynamic_cast<fw::UILabelBase*>(element(n))) label->setString(number);
    // With currentLevel 12, level 12 takes the other branch and can be tapped, while level 13
    // keeps the lock "or2".
    if (level > lm->currentLevel) {
        setVisibleOf("bt1", false);
        setVisibleOf("bt2", false);
        setVisibleOf("or2", true);
    } else {
        registerBtnGroup(hard ? "bt2" : "bt1");
        setVisibleOf("or2", false);
    }
    displayStarsUI();
    // Stage 3 removes the mark and stops the timer left from the level this button had before;
    // showRoadGift brings them back where they apply.
    displayRoadLevelGiftImage(3, true);
    return true;
}

void UIFormLvButton::registerBtnGroup(const std::string& name) {
    fw::UIBase* button = element(name);
    if (!button) return;
    button->setVisible(true);
    button->setTouchEndCallback([this](fw::UIBase*) { onTap(); });
    const bool current = _levelId == LevelManager::getInstance()->currentLevel;
    // A button that was given another level may still carry the costume animation from before. It
    // is found by name and shown or hidden, so no second one is stacked on it.
    if (engine::Node* ani = button->getChildByName(kAniName)) {
        ani->setVisible(current);
        return;
    }
    if (!current) return;
    fw::AnimationID id = host().costumeAnimation(0);
    if (LevelManager::getInstance()->isHardMode(_levelId)) id.actionID = 0;
    fw::AniPlayer* player = id.aniID >= 0 ? fw::AniPlayer::create(id) : nullptr;
    if (!player) return;  // no costume animation: that piece is left out
    player->setName(kAniName);
    player->setPosition(engine::Vec2(0, 0));
    button->addChild(player);
    // The glow is a child of the animation player, not of the button, so it follows the player
    // when a reused button hides it.
    if (fw::ParticleGroup* glow = fw::ExtendParticleDataManager::getInstance().createParticleGroupByName("guanqia_yubo")) {
        glow->setPosition(engine::Vec2(0, 0));
        player->addChild(glow, -1);
    }
}

void UIFormLvButton::onTap() {
    fw::UIBase* form = fw::UIManager::getInstance().popUpFormByName("standby_b", false);
    if (!form) return;
    // The pop-up may be a wrapper around the real form: when initLevelEntry refuses the form
    // itself, its first element is tried.
    if (!host().initLevelEntry(form, _levelId) && !form->getElements().empty())
        host().initLevelEntry(form->getElements().front(), _levelId);
}

void UIFormLvButton::displayStarsUI() {
    LevelManager* lm = LevelManager::getInstance();
    int d = 0;
    // levelStars counts from 0, so level 1 reads entry 0. Level 0 and levels without an entry keep
    // zero stars.
    if (_levelId >= 1 && static_cast<size_t>(_levelId) <= lm->levelStars.size())
        d = lm->levelStars[static_cast<size_t>(_levelId - 1)];
    // d is the level's star count and e the part visible at once. With d = 3 and lastEarnedStars =
    // 2, e is 1: "or5" shows and covers its mark, while "or10" and "or11" are hidden and queued to
    // fly onto "or18" and "or19".
    int e = d;
    if (!_isPassGiftButton && _levelId == lm->playingLevel &&
        (lm->mapReturnMode == 2 || lm->mapReturnMode == 3 || lm->allLevelsCompleted))
        e = d - lm->lastEarnedStars;
    // When more stars were earned than the level holds, the difference is negative; at 0 all d
    // stars fly in.
    if (e < 0) e = 0;
    for (const char* m : kEmptyMarks) setVisibleOf(m, true);
    // The three lists are parallel: entry i of each describes the same star, so they are cleared
    // and filled together.
    _flyStars.clear();
    _flyStarGreyNames.clear();
    _flyStarIndex.clear();
    // Without stars just the empty marks stay. The test also keeps d - 1 inside the three rows of
    // kStars.
    if (d < 1 || d > 3) return;
    for (int j = 0; j < d; ++j) {
        fw::UIBase* star = element(kStars[d - 1][j]);
        if (j < e) {
            if (star) star->setVisible(true);
            setVisibleOf(kEmptyMarks[j], false);
        } else if (star) {
            star->setVisible(false);
            _flyStars.push_back(star);
            _flyStarGreyNames.push_back(kEmptyMarks[j]);
            _flyStarIndex.push_back(j);
        }
    }
}

void UIFormLvButton::runDisplayAction(std::function<void()> done) {
    const size_t n = _flyStars.size();
    for (size_t i = 0; i < n; ++i) {
        fw::UIBase* s = _flyStars[i];
        const int j = _flyStarIndex[i];
        // Position and mark are copied into the callbacks, because displayStarsUI may clear the
        // lists before the actions end.
        const std::string mark = _flyStarGreyNames[i];
        const float c = s->getScale();
        s->setScale(0);
        // Positions 0, 1 and 2 give -35, 0 and 35. The star is first moved out by (h, 80) and
        // later back by (-h, -80), so it lands exactly where the layout put it.
        const float h = static_cast<float>(j - 1) * 35.f;
        const bool last = i + 1 == n;
        using namespace engine;
        auto* land = EaseSineOut::create(Spawn::create({ScaleTo::create(0.8f, c), RotateBy::create(0.8f, 720.f),
                                                        MoveBy::create(0.8f, Vec2(-h, -80.f))}));
        // Star i lands after 0.3 + 0.2 + 0.2 * (i + 1) + 0.8 seconds: 1.5, 1.7 and 1.9 for three
        // stars. The growing delay makes the last list entry land last, so its callback can report
        // the end for the whole group.
        s->runAction(Sequence::create({
            MoveBy::create(0, Vec2(h, 80.f)),
            DelayTime::create(0.3f),
            Show::create(),
            ScaleTo::create(0.2f, 1.7f),
            CallFuncN::create([j](Node* star) {
                char name[32];
                std::snprintf(name, sizeof name, "ditu_xing%d", j);
                if (auto* fx = fw::ExtendParticleDataManager::getInstance().createParticleGroupByName(name)) {
                    fx->setPosition(Vec2(0, 0));
                    star->addChild(fx, 1);
                }
            }),
            DelayTime::create(static_cast<float>(i + 1) * 0.2f),
            land,
            CallFunc::create([this, mark, last, done] {
                setVisibleOf(mark, false);
                if (last && done) done();
            }),
        }));
    }
}

void UIFormLvButton::showLight(bool on, bool animated) {
    fw::UIBase* light = element("or21");
    if (!light) return;
    light->setVisible(on);
    // Plays the current action once and then loops action 1.
    auto loopAfterOnce = [](fw::AniPlayer* player) {
        if (!player || !player->getPlayer()) return;
        player->getPlayer()->setPlayState(fw::ANI_PLAY_ONCE, true);
        fw::BaseAniPlayer* inner = player->getPlayer();
        player->setPlayOverFunction([inner](void*) {
            inner->setActionID(1, true, 0);
            inner->setPlayState(fw::ANI_PLAY_LOOP, true);
        });
    };
    if (animated) {
        fw::AniPlayer* player = CommonTools::changeAniAction(light, 0);
        if (player) player->setName(kLightRunning);
        // The delay runs as an action on this node, so isAnimating reports true until the level
        // has opened.
        runAction(engine::Sequence::create(
            {engine::DelayTime::create(0.6f), engine::CallFunc::create([this] { setOpenState(true); })}));
        loopAfterOnce(player);
        return;
    }
    if (!on) return;
    fw::AniPlayer* player = CommonTools::getAnimation(light);
    // The name marks a light that is already running; without this test a repeated call would
    // restart it from action 0.
    if (!player || player->getName() == kLightRunning) return;
    player->setName(kLightRunning);
    if (player->getPlayer()) player->getPlayer()->setActionID(0, true, 0);
    loopAfterOnce(player);
}

void UIFormLvButton::setOpenState(bool open) {
    const bool hard = LevelManager::getInstance()->isHardMode(_levelId);
    setVisibleOf(hard ? "tb5" : "tb2", open);
    setVisibleOf(hard ? "bt2" : "bt1", open);
    setVisibleOf("or2", !open);
}

void UIFormLvButton::showFuncForPassGift(bool open, std::function<void()> done) {
    setOpenState(open);
    if (done) runActForPassGift(std::move(done));
    for (const char* n : {"bt1", "bt2", "or6"})
        if (fw::UIBase* e = element(n)) e->setEnableUserTouch(false);
}

void UIFormLvButton::runActForPassGift(std::function<void()> done) {
    fw::UIBase* button = tapTarget();
    if (!button) return;
    engine::FiniteTimeAction* act = fw::TavoActionDataManager::getInstance().getGameActionBy(460);
    if (act)
        button->runAction(engine::Sequence::create({act, engine::CallFunc::create(std::move(done))}));
    else if (done)
        done();  // without the editor action the group still goes on
}

void UIFormLvButton::showRoadGift(bool countdown) {
    // Hiding first means that the early return below, or a level without a stage, leaves no mark
    // from an earlier call.
    displayRoadLevelGiftImage(3, true);
    UIHost& h = host();
    if (!h.roadGiftOpen() || h.roadGiftElapsed() > kRoadGiftSeconds - 1) return;
    const int stage = h.roadGiftStageOnLevel(_levelId);
    if (stage >= 0 && stage <= 2) displayRoadLevelGiftImage(stage, countdown);
}

void UIFormLvButton::displayRoadLevelGiftImage(int stage, bool countdown) {
    fw::UIBase* mark = element("or6");
    if (stage < 0 || stage > 2) {
        if (mark) {
            mark->setVisible(false);
            mark->setEnableUserTouch(false);
        }
        setVisibleOf("or16", false);
        // A hidden mark must not keep counting, or the timer would go on to report the gift's end.
        unschedule("roadGiftCountdown");
        return;
    }
    if (!mark) return;
    mark->setVisible(true);
    mark->setEnableUserTouch(false);
    mark->setTouchEndCallback([stage](fw::UIBase*) { host().openRoadGiftView(stage); });
    setVisibleOf("or16", countdown);
    CommonTools::changeAniAction(mark, kRoadGiftAction[stage]);
    schedule([this](float dt) { updateCutdownTimeForRoadGift(dt); }, 1.0f, "roadGiftCountdown");
}

void UIFormLvButton::updateCutdownTimeForRoadGift(float) {
    const int64_t elapsed = host().roadGiftElapsed();
    if (elapsed < kRoadGiftSeconds + 1) {
        // After 3600 seconds 169200 are left, which is 47 hours. An elapsed time below 1, negative
        // ones included, shows the full length.
        const int left = elapsed < 1 ? kRoadGiftSeconds : static_cast<int>(kRoadGiftSeconds - elapsed);
        if (auto* label = dynamic_cast<fw::UILabelBase*>(element("tb3")))
            label->setString(TimeSystem::formatTime(left, true, true, false));
        return;
    }
    // Hiding comes first because it also stops this timer, so this button reports the end once and
    // not again every second.
    displayRoadLevelGiftImage(3, true);
    host().roadGiftTimeOver();
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName("RoadGiftUIRefresh", true);
}

bool UIFormLvButton::isAnimating() const {
    if (getNumberOfRunningActions() > 0) return true;
    for (fw::UIBase* s : _flyStars)
        if (s && s->getNumberOfRunningActions() > 0) return true;
    return false;
}

void UIFormLvButton::showTimeLb(bool visible) { setVisibleOf("or16", visible); }

void UIFormLvButton::showGrayStar(const std::string& name, bool visible) { setVisibleOf(name, visible); }

void UIFormLvButton::showLevel(const std::string& name) {
    if (auto* label = dynamic_cast<fw::UILabelBase*>(element(name))) label->setString(std::to_string(_levelId));
}

}  // namespace qel
