/*
 * Builds the screen shown before a level and starts the level from it.
 * UIFormStandby_B::initWithLevelId sets the playing level, then hangs the panel, the gift bar and
 * the energy and coin counters into their holders. The panel fills itself in init: booster slots,
 * stars, goals from the level file, title and buttons. A tap on play is queued to the main thread
 * and ends in enterGame, which checks the energy, hands over the chosen boosters, spends one unit
 * and switches the game state. Holders missing from a layout are skipped, so a reduced layout
 * still works.
 */
#include "level_screens/entry/UIFormStandby_B.h"

#include <cstdio>
#include <string>

#include "data/player/EnergyTimerManager.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/rundata/RDElementData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "level/Level.h"
#include "level_screens/entry/EnergyTimerNode.h"
#include "level_screens/entry/EnterItemNode.h"
#include "level_screens/entry/EntryControl.h"
#include "level_screens/entry/EntryServices.h"
#include "level_screens/entry/StageGiftNode.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/scene/GameStateManager.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/MoneyShowNode.h"

namespace {

// Searches under the root's own form name, so the same element names serve both the normal and the
// hard layout. A null root gives null, which lets callers run without a control.
fw::UIBase* find(fw::UIBase* root, const char* name) {
    return root ? root->findChildByName(root->getFormName(), name) : nullptr;
}

// The goal picture of a target type (null when it cannot be made).
engine::Node* goalPicture(int type) {
    // This type prefers the element's animation. A missing table, a missing element, an invalid
    // animation or a failed player all lead to the still picture.
    if (type == 100) {
        auto* elements = qel::RunDataManager::getInstance().getTable<qel::RDElementData>(qel::RunDataManager::ELEMENT);
        const qel::Element* e = elements ? elements->getElementByType(100) : nullptr;
        if (e && e->animation.isValid())
            if (fw::AniPlayer* p = fw::AniPlayer::create(e->animation)) return p;
        return engine::Sprite::create("img/goal_100.png");  // the crown's picture when it has no animation
    }
    // These types skip the element table and take a picture named by number, such as
    // "img/goal_20.png" for 20.
    if (type == 20 || type == 30 || type == 80 || type == 151) {
        char path[48];
        std::snprintf(path, sizeof path, "img/goal_%d.png", type);
        return engine::Sprite::create(path);
    }
    auto* elements = qel::RunDataManager::getInstance().getTable<qel::RDElementData>(qel::RunDataManager::ELEMENT);
    const qel::Element* e = elements ? elements->getElementByType(type) : nullptr;
    if (e) {
        // The frame comes from the cache by name. If it is not there, the code goes on to the
        // numbered picture below.
        if (engine::SpriteFrame* f = engine::SpriteFrameCache::getInstance().getSpriteFrameByName("bubbles/" + e->name + ".png"))
            return engine::Sprite::createWithSpriteFrame(f);
    }
    // A kind without a piece picture (a special piece as a goal) shows the level screen's goal picture.
    char path[48];
    std::snprintf(path, sizeof path, "img/goal_%d.png", type);
    return engine::Sprite::create(path);
}

}  // namespace

// ---- the panel ----

StandbyMainUINode* StandbyMainUINode::create(int level, bool hardMode) {
    return engine::createNode<StandbyMainUINode>(level, hardMode);
}

StandbyMainUINode::~StandbyMainUINode() = default;

// Without a control the node still counts as made but stays empty, so the form can add it like any
// other.
bool StandbyMainUINode::init(int level, bool hardMode) {
    if (!engine::Node::init()) return false;
    _level = level;
    _hardMode = hardMode;
    _control = entryui::attachControl(this, hardMode ? kHardLayout : kLayout, kControl);
    if (!_control) return true;
    initBoosterRow();
    initStars();
    if (fw::UIBase* e = find(_control, "or31")) e->setVisible(false);
    if (fw::UIBase* e = find(_control, "or32")) e->setVisible(true);
    {
        // Read once for the goals and owned here, so nothing of it outlives the panel's set-up.
        LevelManager* levels = LevelManager::getInstance();
        // The value is kept and put back around the load, so reading the file cannot leave a
        // different playing level behind than the one the form set.
        const int playing = levels->playingLevel;
        std::unique_ptr<Level> file(levels->getLevel(level));
        levels->playingLevel = playing;
        if (!file) engine::logError("StandbyMainUINode: level %d has no readable level file; no goals shown", level);
        // An unreadable file is recorded with 0 colours, and initGoals returns at once on the null
        // level.
        EnterItemNode::rememberLevelColours(level, file ? file->creatureColorCount : 0);
        initGoals(file.get());
    }
    if (auto* title = find(_control, "tb1")) {
        if (auto* l = dynamic_cast<fw::UILabelBase*>(title)) {
            // The longest int takes 11 characters, so with "LEVEL " and the final zero 18 of the
            // 32 bytes are used.
            char text[32];
            std::snprintf(text, sizeof text, "LEVEL %d", level);
            l->setString(std::string(text));
        }
    }
    std::weak_ptr<int> alive = _life;
    if (fw::UIBase* close = find(_control, "bt1")) {
        close->setTouchEndCallback([this, alive](fw::UIBase*) {
            if (alive.expired()) return;
            _control->setTouchEnable(false);
            GameData::getInstance()->setNewSaveData(NEW_SAVE_SHOW_SECONDARY_GOLD, -1);
        });
    }
    if (fw::UIBase* play = find(_control, "bt2")) {
        play->setTouchEndCallback([this, alive](fw::UIBase*) {
            if (!alive.expired()) onPlayTap();
        });
    }
    return true;
}

// Boosters are locked only on the highest unlocked level or beyond, and only until its teaching is
// over. With level 7 as the highest, level 5 is open in any case, while level 7 depends on
// isTeachOver.
void StandbyMainUINode::initBoosterRow() {
    const int highest = LevelManager::getInstance()->currentLevel;
    _locked = _level >= highest && !entryServices().isTeachOver(_level);
    for (int i = 39; i <= 41; ++i) {
        const std::string holderName = "or" + std::to_string(i);
        fw::UIBase* holder = find(_control, holderName.c_str());
        if (!holder) continue;
        // The holder number gives the booster type: "or39" is 6, "or40" is 7 and "or41" is 8.
        // Holder names and the order of GamePropsType therefore have to change together.
        EnterItemNode* slot = EnterItemNode::create(static_cast<GamePropsType>(i - 33), 1.0f);
        if (!slot) continue;
        holder->addChild(slot);
        _slots.push_back(slot);
        slot->setLocked(_locked);
    }
    if (fw::UIBase* area = find(_control, "bt4")) {
        // Takes touches only while the row is locked, so the tap that explains the lock does not
        // get in the way of open slots.
        area->setEnableUserTouch(_locked);
        std::weak_ptr<int> alive = _life;
        area->setTouchEndCallback([this, alive](fw::UIBase*) {
            if (alive.expired()) return;
            fw::UIBase* tip = find(_control, "or50");
            // The tip stays visible for 0.3 + 3 + 0.3 = 3.6 seconds until Hide runs. Taps during
            // that time are dropped, so a second sequence never runs on top of the first.
            if (!tip || tip->isVisible()) return;
            tip->runAction(engine::Sequence::create({engine::Show::create(), engine::FadeIn::create(0.3f),
                                                     engine::DelayTime::create(3.f), engine::FadeOut::create(0.3f),
                                                     engine::Hide::create()}));
        });
    }
    if (!_hardMode) {
        if (fw::UIBase* mark = find(_control, "or57")) mark->setVisible(_locked);
    }
}

void StandbyMainUINode::initStars() {
    const LevelManager* levels = LevelManager::getInstance();
    int stars = 0;
    // Levels count from 1 and the list from 0. A level past the end of the list has no stars yet
    // and must not be read. Two stars show "or11" and "or12" and hide "or13".
    if (_level >= 1 && static_cast<size_t>(_level) <= levels->levelStars.size()) stars = levels->levelStars[_level - 1];
    const char* names[] = {"or11", "or12", "or13"};
    for (int i = 0; i < 3; ++i)
        if (fw::UIBase* e = find(_control, names[i])) e->setVisible(i < stars);
}

void StandbyMainUINode::initGoals(const Level* level) {
    fw::UIBase* holder = find(_control, "or29");
    if (!holder || !level) return;
    const int n = static_cast<int>(level->targets.size());
    for (int i = 0; i < n; ++i) {
        const int type = level->targets[i].type;
        engine::Node* picture = goalPicture(type);
        if (!picture) {
            engine::logError("StandbyMainUINode: no goal picture for target type %d", type);
            continue;
        }
        // Centres the row with 120 units between neighbours: two goals stand at -60 and 60, three
        // at -120, 0 and 120. A picture that could not be made leaves its place empty, since the
        // index still counts it.
        picture->setPosition(engine::Vec2(static_cast<float>(i * 120 - (n - 1) * 60), 0));
        holder->addChild(picture, 5);
        _goals.push_back(picture);
        // This type keeps its full size and gets no scaling actions.
        if (type == 100) continue;
        picture->setScale(0.f);
        picture->runAction(engine::Sequence::create(
            {engine::ScaleTo::create(0.3f, 0.9f), engine::ScaleTo::create(0.1f, 0.8f), engine::ScaleTo::create(0.1f, 0.9f),
             engine::DelayTime::create(1.f),
             engine::RepeatForever::create(engine::Sequence::create(
                 {engine::ScaleTo::create(0.6f, 1.0f), engine::ScaleTo::create(0.6f, 0.9f), engine::DelayTime::create(0.7f)}))}));
    }
}

void StandbyMainUINode::onPlayTap() {
    // A second tap while the first is handled would spend a second unit.
    if (_playPending) return;
    _playPending = true;
    if (_control) _control->setTouchEnable(false);
    std::weak_ptr<int> alive = _life;
    // The reference keeps the panel alive until the queued step has run, even if the form drops it
    // in between.
    engine::RefPtr<StandbyMainUINode> self(this);
    engine::Scheduler::runOnMainThread([self, alive] {
        if (!alive.expired()) self->enterGame();
    });
}

// Hands the choice of each slot over to the coming level. enterGame calls it only once the start
// is certain, so a visit to the energy shop does not add boosters.
void StandbyMainUINode::addEnterItem() {
    for (EnterItemNode* slot : _slots) slot->addEnterItemType();
}

void StandbyMainUINode::enterGame() {
    fw::UIManager& ui = fw::UIManager::getInstance();
    // Runs before the energy is read, so any change these functions make counts for the checks
    // below.
    ui.callUIRefreshFunctionsWithName("CheckTower", true);
    GameData* data = GameData::getInstance();
    if (data->isBoundlessPower) {
        addEnterItem();
        // Records that this start cost nothing; the paid branch sets the same flag to true.
        data->levelEnergyPaid = false;
        fw::GameStateManager::getInstance().setGameState(kLevelState, false);
        return;
    }
    if (data->towerPower < 1) {
        // Nothing has been spent yet, so the flag and the touches are restored and play can be
        // tapped again after the shop. The branches that start the level leave the flag set, which
        // keeps a late tap from paying twice.
        _playPending = false;
        if (_control) _control->setTouchEnable(true);
        if (!ui.popUpFormByName("tower_tl", false)) engine::logError("StandbyMainUINode: the energy shop cannot be opened");
        return;
    }
    addEnterItem();
    // The last unit is enough: 1 becomes 0 and the level starts. The new amount and the paid flag
    // are set before the save, and the save comes before the state change.
    data->setTowerPower(data->towerPower - 1);
    data->levelEnergyPaid = true;
    data->save(GAME_DATA_SAVE_ENERGY);
    fw::GameStateManager::getInstance().setGameState(kLevelState, false);
}

// ---- the form ----

namespace qel {

// Builds nothing yet, because the level is not known here. initWithLevelId has to follow before
// the form shows its content.
UIFormStandby_B::UIFormStandby_B(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {}

UIFormStandby_B::~UIFormStandby_B() = default;

void UIFormStandby_B::initWithLevelId(int level) {
    fw::UIManager& ui = fw::UIManager::getInstance();
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // Captures nothing of the form, so unlike the next function it needs no life check.
    ui.registerUIRefreshFunctionWithName("UpdateFuncForBack", this, [] {
        GameData::getInstance()->setNewSaveData(NEW_SAVE_SHOW_SECONDARY_GOLD, -1);
    });
    ui.registerUIRefreshFunctionWithName("RefreshTaskUI", this, [this, alive] {
        if (!alive.expired()) refreshTaskBtnGroup();
    });
    // Called right after the registration, so the task group is already hidden when the form first
    // appears.
    ui.callUIRefreshFunctionsWithName("RefreshTaskUI", true);
    LevelManager* levels = LevelManager::getInstance();
    // Set before the panel is made, because the panel's init saves and restores this value around
    // its file read.
    levels->playingLevel = level;
    if (fw::UIBase* holder = findChildByName(kFormName, "or5")) {
        if ((_panel = StandbyMainUINode::create(level, levels->isHardMode(level)))) holder->addChild(_panel);
    }
    // The bar follows the highest unlocked level, not the one being opened. With level 9 unlocked
    // it stands at (9 - 1) x 100 / 12, about 67 percent, even when level 3 is chosen. From 13 on
    // it is left out.
    if (levels->currentLevel <= StageGiftNode::kStageSpan) {
        if (fw::UIBase* holder = findChildByName(kFormName, "or47"))
            if (StageGiftNode* bar = StageGiftNode::create(levels->currentLevel)) holder->addChild(bar);
    }
    if (fw::UIBase* holder = findChildByName(kFormName, "or48"))
        if (EnergyTimerNode* energy = EnergyTimerNode::create(false)) holder->addChild(energy);
    if (fw::UIBase* holder = findChildByName(kFormName, "or49"))
        if (MoneyShowNode* money = MoneyShowNode::create(0, 0, false)) holder->addChild(money);
}

// Hides the group and turns its button off together, and changes neither unless both exist.
void UIFormStandby_B::refreshTaskBtnGroup() {
    fw::UIBase* group = findChildByName(kFormName, "or58");
    fw::UIBase* button = findChildByName(kFormName, "bt6");
    if (!group || !button) return;
    button->setEnableUserTouch(false);
    group->setVisible(false);
}

void UIFormStandby_B::onExit() {
    fw::UIBase::onExit();
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName("RefreshTaskUI", true);
}

}  // namespace qel
