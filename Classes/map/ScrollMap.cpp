/*
 * Stacks a ground map and a column of tiles in one vertical scroll view, using a few tile objects
 * again and again for a column of any length. initMap loads the objects and turns their level
 * counts and heights into running sums, from which tileOfLevel, levelsBefore, tileY and
 * getMapCountByHeight do their arithmetic. placeTile applies the results by renumbering an object
 * and moving it to its tile's place; scrolling, jumping and button queries go through it.
 * initScroll has to follow create, since it reads the top level and adds the icon.
 */
#include "map/ScrollMap.h"

#include <algorithm>
#include <cmath>

#include "common/StartupConfig.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/tilemap/TmxTiledMap.h"
#include "engine/ui/ScrollView.h"
#include "map/TileMap.h"
#include "map/UIFormLvButton.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UIListView.h"
#include "ui/CommonTools.h"

namespace qel {

std::vector<std::string> ScrollMap::_tiledMapNameList = {"background/background2.tmx", "background/background3.tmx",
                                                         "background/background4.tmx", "background/background5.tmx"};
const char* const ScrollMap::kGroundMap = "background/background1.tmx";

namespace {
constexpr float kGroundDrop = 200.f;  // the ground map sits this far below the content's bottom
constexpr int kTopMargin = 300;       // content above the last tile
constexpr int kIconZ = 500;
// Level buttons are built for the view and this far beyond its edges (a little more than one button's
// step along the path), so a scroll finds the next button built before it shows.
constexpr float kButtonMargin = 240.f;
}  // namespace

ScrollMap* ScrollMap::create() {
    auto* m = new ScrollMap();
    if (!m->init() || !m->initMap()) {
        delete m;
        return nullptr;
    }
    m->autorelease();
    return m;
}

ScrollMap::~ScrollMap() {
    for (TileMap* t : _tileMaps) t->release();
    _tileMaps.clear();
}

bool ScrollMap::initMap() {
    for (const std::string& name : _tiledMapNameList) {
        TileMap* t = TileMap::create(name);
        if (!t) {
            engine::logError("world map: the tile %s cannot be built", name.c_str());
            return false;
        }
        // The map holds its own reference, because a tile object stays out of the node tree until
        // it is first placed. The destructor gives it back, also after a failed start.
        t->retain();
        _tileMaps.push_back(t);
    }
    if (_tileMaps.empty()) {
        engine::logError("world map: no tile files");
        return false;
    }
    _buttonPool = std::make_shared<LvButtonPool>();
    for (TileMap* t : _tileMaps) t->setButtonPool(_buttonPool);
    engine::TmxTiledMap* ground = engine::TmxTiledMap::create(kGroundMap);
    if (!ground) {
        engine::logError("world map: the ground map %s cannot be read", kGroundMap);
        return false;
    }
    // Per-cycle sums: the tiles repeat the objects in order, so a tile's level offset and height are a
    // whole number of cycles plus a part of one.
    const size_t n = _tileMaps.size();
    // Objects with 10, 12, 11 and 9 levels give the sums 0, 10, 22, 33, 42: entry i is what lies
    // below object i, and the last entry is the whole cycle.
    levelsIn_.assign(n + 1, 0);
    heightIn_.assign(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        levelsIn_[i + 1] = levelsIn_[i] + _tileMaps[i]->getButtonCount();
        heightIn_[i + 1] = heightIn_[i] + static_cast<int>(_tileMaps[i]->getContentSize().height);
    }
    cycleLevels_ = levelsIn_[n];
    cycleHeight_ = heightIn_[n];

    // getAdaptedPosX reads this width, so it is set before the ground is positioned.
    _firstMapWidth = ground->getContentSize().width;
    ground->setPosition(engine::Vec2(getAdaptedPosX(), -kGroundDrop));
    // The tiles begin where the ground ends: a ground 1000 high that starts at -200 gives a base
    // of 800. tileY adds to this value, so it must be known before the inner height is computed.
    _baseY = static_cast<int>(ground->getContentSize().height - kGroundDrop);
    _levelCount = LevelManager::getInstance()->getLevelCount();
    if (_levelCount >= 1) {
        _tileCount = tileOfLevel(_levelCount);
        _innerHeight = tileY(_tileCount + 1) + kTopMargin;
    } else {
        _tileCount = 0;
        _innerHeight = _baseY + kTopMargin;
    }
    _viewSize = engine::Director::getInstance().getVisibleSize();

    _scrollView = engine::createInit(new fw::UIScrollView(_viewSize, fw::UIScrollView::Vertical),
                                     [](fw::UIScrollView& v) { return v.init(); });
    if (!_scrollView) return false;
    _scrollView->autoLayout = false;
    _scrollView->setScrollBarEnabled(false);
    _scrollView->setInnerContainerSize(engine::Size(_viewSize.width, static_cast<float>(_innerHeight)));
    _scrollView->setPosition(engine::Vec2(_viewSize.width / 2, _viewSize.height / 2));
    addChild(_scrollView);
    _scrollView->getScrollView()->addEventListener([this](engine::Ref*, engine::ui::ScrollView::EventType type) {
        if (type == engine::ui::ScrollView::EventType::CONTAINER_MOVED) scrollViewDidScroll();
    });
    _scrollView->addChild(ground);
    return true;
}

// Returns 0 for no tile, which also keeps a cycle without levels out of the division. Using level
// - 1 keeps a cycle's last level inside that cycle. With the sums 0, 10, 22, 33, 42, level 55 has
// one whole cycle and rest 13, the search stops at i = 2, and the result is tile 4 + 2 = 6.
int ScrollMap::tileOfLevel(int level) const {
    if (level < 1 || cycleLevels_ <= 0) return 0;
    const int n = static_cast<int>(_tileMaps.size());
    const int cycles = (level - 1) / cycleLevels_;
    const int rest = level - cycles * cycleLevels_;
    int i = 1;
    while (i < n && levelsIn_[static_cast<size_t>(i)] < rest) ++i;
    return cycles * n + i;
}

// The first level on a tile is this offset plus one. With the same sums, tile 6 has one cycle of
// 42 plus 10 below it, 52 in all, so level 55 is its third.
int ScrollMap::levelsBefore(int tile) const {
    if (tile <= 1 || _tileMaps.empty()) return 0;
    const int n = static_cast<int>(_tileMaps.size());
    const int m = tile - 1;
    return (m / n) * cycleLevels_ + levelsIn_[static_cast<size_t>(m % n)];
}

// The tile's lower edge in content coordinates. With a base of 800 and four heights of 1000, tile
// 6 lies at 800 + 4000 + 1000 = 5800.
int ScrollMap::tileY(int tile) const {
    if (tile <= 1 || _tileMaps.empty()) return _baseY;
    const int n = static_cast<int>(_tileMaps.size());
    const int m = tile - 1;
    return _baseY + (m / n) * cycleHeight_ + heightIn_[static_cast<size_t>(m % n)];
}

// The reverse of tileY, with 0 for the ground. A height exactly on a border belongs to the lower
// tile: with the same heights, 5800 gives tile 5 and 5801 gives tile 6.
int ScrollMap::getMapCountByHeight(int height) const {
    if (height <= _baseY || cycleHeight_ <= 0) return 0;
    const int n = static_cast<int>(_tileMaps.size());
    const int over = height - _baseY;
    const int cycles = (over - 1) / cycleHeight_;
    const int rest = over - cycles * cycleHeight_;
    int i = 1;
    while (i < n && heightIn_[static_cast<size_t>(i)] < rest) ++i;
    return cycles * n + i;
}

TileMap* ScrollMap::tileObject(int tile) const {
    if (tile < 1 || _tileMaps.empty()) return nullptr;
    return _tileMaps[static_cast<size_t>((tile - 1) % static_cast<int>(_tileMaps.size()))];
}

float ScrollMap::getAdaptedPosX() const {
    if (StartupConfig::getInstance().getResolutionType() == StartupConfig::kResolution3) return 0.f;
    return (fw::GlobleConfig::getInstance().designSize.width - _firstMapWidth) * 0.5f;
}

// An object serves one tile at a time: placing tile 6 takes object 1 away from tile 2. Level
// offset and y therefore change together, or the buttons would carry the numbers of another place.
// A tile below 1 is ignored.
void ScrollMap::placeTile(int tile, int z) {
    TileMap* t = tileObject(tile);
    if (!t) return;
    t->updateTileMapButton(levelsBefore(tile), true);
    t->setPositionY(static_cast<float>(tileY(tile)));
    t->setLocalZOrder(z);
    if (!t->getParent()) {
        _scrollView->addChild(t, z);
        t->setPositionX(getAdaptedPosX());
    }
}

// The top level is read first because addIcon uses it. The last y is stored after the jump, so the
// next scroll's direction is measured from the bottom. Buttons come last, once the tiles are
// placed.
void ScrollMap::initScroll() {
    _topLevel = LevelManager::getInstance()->currentLevel;
    const int k = tileOfLevel(_topLevel);
    if (TileMap* t = tileObject(k)) {
        t->updateTileMapButton(levelsBefore(k), true);
        t->setPosition(engine::Vec2(getAdaptedPosX(), static_cast<float>(tileY(k))));
        t->setLocalZOrder(_tileCount - k);
        if (!t->getParent()) _scrollView->addChild(t, _tileCount - k);
    }
    _scrollView->getScrollView()->jumpToBottom();
    _lastInnerPosY = _scrollView->getInnerContainerPosition().y;
    addIcon();
    showButtonsInView();
}

void ScrollMap::showButtonsInView() {
    if (!_scrollView) return;
    // The inner container's y is the content's bottom in the view: the view shows content from -y up.
    const float bottom = -_scrollView->getInnerContainerPosition().y - kButtonMargin;
    // With a container y of -3000 and a view 1280 high, the range is 2760 to 4520: the visible
    // 3000 to 4280 and 240 more on each side.
    const float top = bottom + _viewSize.height + 2 * kButtonMargin;
    // All that leave first, so the ones that come in reuse them.
    for (TileMap* t : _tileMaps)
        if (t->getParent()) t->dropButtonsOutside(bottom, top);
    for (TileMap* t : _tileMaps)
        if (t->getParent()) t->buildButtonsBetween(bottom, top);
}

// Later calls leave an existing icon where it is. After an unlock it starts one level lower, so
// that unLockNewLevel can move it up.
void ScrollMap::addIcon() {
    if (_icon) return;
    _icon = engine::Node::create();
    _icon->setPosition(getTileMapButtonPos(GameData::getInstance()->newLevelUnlocked ? _topLevel - 1 : _topLevel));
    _scrollView->addChild(_icon, kIconZ);
}

void ScrollMap::scrollViewDidScroll() {
    engine::ui::ScrollView* view = _scrollView->getScrollView();
    float y = view->getInnerContainerPosition().y;
    if (y > kTopClamp) {
        view->setInnerContainerPosition(engine::Vec2(view->getInnerContainerPosition().x, kTopClamp));
        y = view->getInnerContainerPosition().y;
    }
    // The edge where content comes in picks the tile. A growing y brings in lower content, so the
    // view's bottom counts, otherwise its top: 3000 or 4280 for y = -3000 and a view of 1280.
    const int h = y - _lastInnerPosY > 0 ? static_cast<int>(std::fabs(y)) : static_cast<int>(std::fabs(y - _viewSize.height));
    const int k = getMapCountByHeight(h);
    // A tile is placed only when the edge enters another one, not on each move. On the ground
    // nothing is placed, but 0 is remembered, so a return to tile 1 places it again.
    if (k >= 1 && k != _scrollTileNo) placeTile(k, _tileCount - k);
    _scrollTileNo = k;
    _lastInnerPosY = y;
    showButtonsInView();
}

// A jump passes over the heights at which scrolling would have placed the neighbours, so they are
// placed here.
void ScrollMap::updateAroundTileMapButton(int tile) {
    if (tile >= 2) placeTile(tile - 1, _tileCount - tile - 1);
    if (tile + 1 < _tileCount) placeTile(tile + 1, _tileCount - tile + 1);
}

float ScrollMap::percentForLevel(int level, int tile) {
    const float scrollable = static_cast<float>(_innerHeight) - _viewSize.height;
    // Content no taller than the view has nowhere to scroll: it stays at the bottom.
    if (scrollable <= 0) return 100.f;
    TileMap* t = tileObject(tile);
    const float b = (t ? t->getButtonPos(level).y : 0.f) + static_cast<float>(tileY(tile));
    // Puts the button two fifths of the view above its lower edge; 0 percent is the content's top.
    // With a view of 1280, 10000 scrollable and a button at 2512, this is 100 - (2512 - 512) /
    // 10000 * 100 = 80.
    float percent = 100.f - (b - _viewSize.height * 2.f / 5.f) / scrollable * 100.f;
    return std::max(0.f, std::min(100.f, percent));
}

void ScrollMap::jumpToLevelId(int level) {
    if (level < 1) return;
    const int i = tileOfLevel(level);
    updateAroundTileMapButton(i);
    placeTile(i, _tileCount - i);
    _scrollView->getScrollView()->jumpToPercentVertical(percentForLevel(level, i));
    // With 20 tiles and a target on tile 5, tile 4 has just been given z 14, under the target's
    // 15. If level - 15 is on tile 4, this lifts it to 16.
    if (level >= 16) {
        if (TileMap* t = tileObject(tileOfLevel(level - 15))) t->setLocalZOrder(_tileCount - i + 1);
    }
    showButtonsInView();
}

void ScrollMap::scrollToLevelId(int level, std::function<void()> done) {
    if (level >= 1) {
        const int i = tileOfLevel(level);
        placeTile(i, _tileCount - i);
        _scrollView->getScrollView()->scrollToPercentVertical(percentForLevel(level, i), 1.0f, true);
    }
    // The delay equals the scroll's duration, and done hangs on this action, not on the scroll
    // view. A level below 1 skips the scroll but still gets its done.
    runAction(engine::Sequence::create({engine::DelayTime::create(1.0f), engine::CallFunc::create([done] {
                                            if (done) done();
                                        })}));
}

// Asking has a side effect: the level's tile is placed first, so that its object carries this
// number. Tiles 1 and 5 share an object, so a query for one takes it from the other.
UIFormLvButton* ScrollMap::getButton(int level) {
    if (level <= 0) return nullptr;
    const int k = tileOfLevel(level);
    placeTile(k, _tileCount - k);
    TileMap* t = tileObject(k);
    return t ? t->getButton(level) : nullptr;
}

engine::Vec2 ScrollMap::getTileMapButtonPos(int level) {
    if (level < 1) return engine::Vec2(0, 0);
    const int k = tileOfLevel(level);
    placeTile(k, _tileCount - k);
    TileMap* t = tileObject(k);
    if (!t) return engine::Vec2(0, 0);
    const engine::Vec2 p = t->getButtonPos(level);
    return engine::Vec2(getAdaptedPosX() + p.x, p.y + static_cast<float>(tileY(k)));
}

void ScrollMap::unLockNewLevel(std::function<void()> done) {
    if (!GameData::getInstance()->newLevelUnlocked) {
        if (done) done();
        return;
    }
    if (UIFormLvButton* b = getButton(_topLevel)) b->showLight(true, true);
    runIcon(std::move(done), getTileMapButtonPos(_topLevel - 1), getTileMapButtonPos(_topLevel));
}

void ScrollMap::runIcon(std::function<void()> done, const engine::Vec2& from, const engine::Vec2& to) {
    // Without an icon the caller's step still has to go on.
    if (!_icon) {
        if (done) done();
        return;
    }
    _icon->setPosition(from);
    // Place moves the icon in one step, without travel, and done follows it in the sequence.
    _icon->runAction(engine::Sequence::create({engine::Place::create(to), engine::CallFunc::create([done] {
                                                   if (done) done();
                                               })}));
}

void ScrollMap::showIcon(bool visible) {
    if (_icon) _icon->setVisible(visible);
}

void ScrollMap::registerTileExtraRefreshFunc(std::function<void(UIFormLvButton*)> fn) {
    for (TileMap* t : _tileMaps) t->setExtraRefreshFunc(fn);
}

void ScrollMap::refreshTeachIconRefreshFunc(fw::UIBase* owner) {
    if (!owner) return;
    // The function is registered for the owner form but captures the map, so the token must be
    // checked before _icon is touched.
    std::weak_ptr<char> alive = life_;
    fw::UIManager::getInstance().registerUIRefreshFunctionWithName("RefreshClothUI", owner, [this, alive] {
        if (alive.expired()) return;  // the map went before its form
        if (auto* player = dynamic_cast<fw::AniPlayer*>(_icon))
            player->resetAnimation(CommonTools::get().host().costumeAnimation(0));
    });
}

void ScrollMap::refreshTeachIconTileMap() {
    const int top = LevelManager::getInstance()->currentLevel;
    if (top < 1) return;
    const int k = tileOfLevel(top);
    if (TileMap* t = tileObject(k)) t->updateTileMapButton(levelsBefore(k), false);
}

}  // namespace qel
