/*
 * Reads a tile's objects once, then creates and recycles its level buttons as the map scrolls.
 * initMapWithName() places skeletons and effects at once but only records where buttons stand;
 * _buttonPos and _buttons run in parallel, with a null slot for a button not built. A button's
 * level follows from its slot and _levelOffset, so updateTileMapButton() can move the whole tile
 * to other levels. buildButton() fills a slot from the pool and dropButton() empties it again, so
 * button pointers handed out earlier last only until the next drop.
 */
#include "map/TileMap.h"

#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/rundata/RDTeachData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/tilemap/TmxTiledMap.h"
#include "map/UIFormLvButton.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/animation/Spine.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleNodes.h"

namespace qel {

namespace {

// Buttons stand 80 above their object; skeletons, effects and buttons draw in this order.
constexpr float kButtonLift = 80.f;
constexpr int kSkeletonZ = 10, kEffectZ = 11, kButtonZ = 12, kTeachIconZ = 100;

}  // namespace

TileMap* TileMap::create(const std::string& file) {
    auto* t = new TileMap();
    if (!t->init() || !t->initMapWithName(file)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

TileMap::~TileMap() {
    _extraRefreshFunc = nullptr;
    _buttons.clear();
    _allButtons.clear();
}

// The first object without a position stops the count, so counts is complete only when this
// returns true. An object without a name is a button even if it has a type.
bool TileMap::checkObjectGroup(const engine::TmxObjectGroup& group, ObjectCounts& counts, std::string& why) {
    counts = ObjectCounts();
    for (const engine::TmxObject& o : group.objects) {
        if (!o.hasPosition) {
            why = "object " + std::to_string(o.id) + " has no position";
            return false;
        }
        if (o.name.empty())
            ++counts.buttons;
        else if (!o.type.empty())
            ++counts.skeletons;
        else
            ++counts.effects;
    }
    return true;
}

bool TileMap::initMapWithName(const std::string& file) {
    engine::TmxTiledMap* map = engine::TmxTiledMap::create(file);
    if (!map) {
        engine::logError("map tile: %s cannot be read", file.c_str());
        return false;
    }
    const engine::TmxObjectGroup* group = map->getObjectGroup("object");
    if (!group) {
        engine::logError("map tile: %s has no object group \"object\"", file.c_str());
        return false;
    }
    ObjectCounts counts;
    std::string why;
    if (!checkObjectGroup(*group, counts, why)) {
        engine::logError("map tile: %s: %s", file.c_str(), why.c_str());
        return false;
    }
    // The world map stacks tiles by their height and numbers levels by their buttons: a flat tile or
    // one without a button would never move the map on.
    if (counts.buttons == 0 || map->getContentSize().height < 1.f) {
        engine::logError("map tile: %s holds no level button or is less than 1 high", file.c_str());
        return false;
    }
    // The members are set only after all checks have passed. _tiledMap is a plain pointer, kept
    // valid by the map being a child of this tile.
    _tiledMap = map;
    addChild(map);
    setContentSize(map->getContentSize());
    int n = 0;
    for (const engine::TmxObject& o : group->objects) {
        if (o.name.empty()) {
            ++n;
            _buttonPos.emplace_back(o.x, o.y + kButtonLift);
        } else if (!o.type.empty()) {
            // A skeleton or effect that cannot be created is left out and the tile still loads.
            if (fw::Spine* spine = fw::Spine::create(o.name)) {
                spine->setAnimation(0, o.type, true);
                spine->setPosition(engine::Vec2(o.x, o.y));
                map->addChild(spine, kSkeletonZ);
            }
        } else if (fw::ParticleGroup* fx =
                       fw::ExtendParticleDataManager::getInstance().createParticleGroupByName(o.name)) {
            fx->setPosition(engine::Vec2(o.x, o.y));
            map->addChild(fx, kEffectZ);
        }
    }
    _buttonCount = n;
    _buttons.assign(_buttonPos.size(), nullptr);
    return true;
}

engine::RefPtr<UIFormLvButton> LvButtonPool::take(int level) {
    if (spare_.empty()) return engine::RefPtr<UIFormLvButton>(UIFormLvButton::create(level, "map_list"));
    engine::RefPtr<UIFormLvButton> b = std::move(spare_.back());
    spare_.pop_back();
    b->initWithLevelId(level);
    return b;
}

void LvButtonPool::give(UIFormLvButton* button) {
    if (!button) return;
    // The pool takes its reference before the parent lets go; the other way round, the parent's
    // could be the last one and the button would be destroyed.
    spare_.emplace_back(button);
    button->removeFromParent();
    // Marks of the old level that a new level's showing does not reset.
    button->showLight(false, false);
    button->hideRoadLevelGift();
}

void TileMap::showLevelOn(UIFormLvButton* b, size_t n, int top, bool newLevel, bool renumber) {
    // With an offset of 40, slot 2 shows level 43. The extra function runs last, so it sees the
    // button with its new level and light. While newLevel is set the light is not touched here.
    const int level = _levelOffset + static_cast<int>(n) + 1;
    if (renumber) b->initWithLevelId(level);
    if (!newLevel) b->showLight(level == top, false);
    if (_extraRefreshFunc) _extraRefreshFunc(b);
}

UIFormLvButton* TileMap::buildButton(size_t n) {
    if (n >= _buttons.size()) return nullptr;
    if (_buttons[n]) return _buttons[n];
    // A button is made for its level, or for its place in the tile when it has none yet or its level is
    // past the level count (the level a blank button keeps).
    const int local = static_cast<int>(n) + 1;
    const int level = _levelOffset + local;
    const bool shown = _numbered && level <= LevelManager::getInstance()->getLevelCount();
    // The RefPtr keeps the button alive until the tiled map holds it. At offset 40 with 42 levels,
    // slot 2 is level 43 and past the end: the button is taken for level 3, and showLevelOn() then
    // renumbers it to 43. With 100 levels it is taken for 43 directly and the second
    // initialisation is skipped.
    engine::RefPtr<UIFormLvButton> held = _pool->take(shown ? level : local);
    UIFormLvButton* b = held.get();
    if (!b) return nullptr;  // the layout is missing: logged by the button, the level stays empty
    b->setPosition(_buttonPos[n]);
    b->setTag(local);
    _tiledMap->addChild(b, kButtonZ);  // the tiled map holds it from here
    _buttons[n] = b;
    if (_numbered)
        showLevelOn(b, n, LevelManager::getInstance()->currentLevel, GameData::getInstance()->newLevelUnlocked, !shown);
    return b;
}

void TileMap::dropButton(size_t n) {
    UIFormLvButton* b = _buttons[n];
    // The slot is emptied first, so it never points to a button that already lies in the pool.
    _buttons[n] = nullptr;
    _pool->give(b);
}

void TileMap::dropButtonsOutside(float bottom, float top) {
    const float y = getPositionY();
    for (size_t n = 0; n < _buttons.size(); ++n) {
        // A tile at y -300 with a button at 280 puts it at -20, which is outside a range from 0.
        // Buttons exactly on an edge are kept here and built by buildButtonsBetween(), so the two
        // do not undo each other. An animating button stays until a later call.
        const float at = y + _buttonPos[n].y;
        if ((at < bottom || at > top) && _buttons[n] && !_buttons[n]->isAnimating()) dropButton(n);
    }
}

int TileMap::buildButtonsBetween(float bottom, float top) {
    int built = 0;
    const float y = getPositionY();
    for (size_t n = 0; n < _buttons.size(); ++n) {
        const float at = y + _buttonPos[n].y;
        // A button that could not be built leaves its slot null and is tried again on the next
        // call.
        if (at >= bottom && at <= top && !_buttons[n] && buildButton(n)) ++built;
    }
    return built;
}

const std::vector<UIFormLvButton*>& TileMap::getButtons() {
    // The list is refilled on every call, so a reference from an earlier call changes too. Buttons
    // that fail to build are skipped, and positions in the list may then differ from slot numbers.
    _allButtons.clear();
    for (size_t n = 0; n < _buttons.size(); ++n)
        if (UIFormLvButton* b = buildButton(n)) _allButtons.push_back(b);
    return _allButtons;
}

void TileMap::updateTileMapButton(int levelOffset, bool onlyIfChanged) {
    // Offset 0 is also the starting value, so it cannot tell an already numbered tile from a new
    // one. Skipping on it would leave the map's first tile without levels.
    if (onlyIfChanged && _levelOffset != 0 && _levelOffset == levelOffset) return;
    _levelOffset = levelOffset;
    _numbered = true;
    const int top = LevelManager::getInstance()->currentLevel;
    const bool newLevel = GameData::getInstance()->newLevelUnlocked;
    for (size_t i = 0; i < _buttons.size(); ++i)
        if (UIFormLvButton* b = _buttons[i]) showLevelOn(b, i, top, newLevel, true);
}

UIFormLvButton* TileMap::getButton(int level) {
    const int i = level - _levelOffset - 1;
    if (i < 0 || i >= static_cast<int>(_buttons.size())) return nullptr;
    return buildButton(static_cast<size_t>(i));
}

engine::Vec2 TileMap::getButtonPos(int level) const {
    const int i = level - _levelOffset - 1;
    if (i < 0 || i >= static_cast<int>(_buttonPos.size())) return engine::Vec2(0, 0);
    return _buttonPos[static_cast<size_t>(i)];
}

bool TileMap::hasGivePropIcon(int level) const {
    if (level != LevelManager::getInstance()->currentLevel || !GameData::getInstance()->newLevelUnlocked) return false;
    const auto* teach = RunDataManager::getInstance().getTable<RDTeachData>(RunDataManager::TEACH);
    return teach && !teach->getTeachReward(level).empty();
}

void TileMap::addTeachIcon(UIFormLvButton* button) {
    if (!button) return;
    const int level = button->getLevelId();
    // Levels above the current one get the icon the table has for them; reached levels get none,
    // except the current one when it is newly unlocked and has a reward. At current level 12,
    // level 15 qualifies and level 9 does not.
    if (level <= LevelManager::getInstance()->currentLevel && !hasGivePropIcon(level)) return;
    const auto* teach = RunDataManager::getInstance().getTable<RDTeachData>(RunDataManager::TEACH);
    fw::AniPlayer* icon = teach ? teach->getTeachIcon(level) : nullptr;
    if (!icon) return;
    icon->setPosition(button->getPosition() + engine::Vec2(0, kButtonLift));
    // The level is the tag by which removeTeachIcon() finds the icon again, so the button must
    // still show the same level then.
    addChild(icon, kTeachIconZ, level);
}

void TileMap::removeTeachIcon(UIFormLvButton* button) {
    if (!button) return;
    engine::Node* icon = getChildByTag(button->getLevelId());
    if (!icon) return;
    // Clearing the tag lets a new icon for this level be found instead of the one that is leaving.
    // The queued function holds its own reference, so the icon outlives the wait, and it checks
    // the parent because the icon may have been detached meanwhile.
    icon->setTag(-1);
    icon->setVisible(false);
    engine::RefPtr<engine::Node> held(icon);
    engine::runOnMainThread([held] {
        if (held->getParent()) held->removeFromParent();
    });
}

}  // namespace qel
