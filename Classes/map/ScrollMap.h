#pragma once
// The world map: a vertical scroll view whose content is the ground map at the bottom and above it a
// column of map tiles repeating the four tile files in turn up to the last level; levels are numbered
// upward from 1 across the tiles. Only four tile objects exist: as the view scrolls, the tile object
// that belongs to the position coming into view is moved there and renumbered, so any number of levels
// costs four tiles' worth of nodes. Of those tiles' level buttons only the ones in and near the view are
// built; the rest wait in a pool the tiles share, and getButton builds any level's button on demand.
// Tile positions and level numbers are computed per whole cycle of the four files, so no step grows
// with the number of levels.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace engine {
class TmxTiledMap;
}
namespace fw {
class UIBase;
class UIScrollView;
}

namespace qel {

class LvButtonPool;
class TileMap;
class UIFormLvButton;

class ScrollMap : public engine::Node {
public:
    // The repeating tile files, in their order ("background/background2.tmx" .. 5), and the ground map.
    static std::vector<std::string> _tiledMapNameList;
    static const char* const kGroundMap;
    // The content is never left more than this far above the view's bottom.
    static constexpr float kTopClamp = 200.f;

    // Null (with a log line) when the ground map or one of the tiles cannot be built.
    static ScrollMap* create();
    ~ScrollMap() override;

    void initScroll();
    void jumpToLevelId(int level);
    void scrollToLevelId(int level, std::function<void()> done);
    UIFormLvButton* getButton(int level);
    engine::Vec2 getTileMapButtonPos(int level);
    void unLockNewLevel(std::function<void()> done);
    void runIcon(std::function<void()> done, const engine::Vec2& from, const engine::Vec2& to);
    void showIcon(bool visible);
    void addIcon();
    void registerTileExtraRefreshFunc(std::function<void(UIFormLvButton*)> fn);
    void refreshTeachIconRefreshFunc(fw::UIBase* owner);
    void refreshTeachIconTileMap();
    float getAdaptedPosX() const;
    // The container-moved step: clamps the top, places the tile at the leading edge and builds the
    // buttons coming into view.
    void scrollViewDidScroll();
    // Builds the level buttons of the placed tiles in and near the view; the others go back to the
    // tiles' shared pool.
    void showButtonsInView();

    // Queries of the tile column (no screen calls them).
    int getMapCountByLevelId(int level) const { return level <= 0 ? 0 : tileOfLevel(level); }
    int getHeight(int count) const { return tileY(count + 1); }
    int getLevelCountByMapCount(int count) const { return count <= 0 ? 0 : levelsBefore(count + 1); }
    int getMapCountByHeight(int height) const;

    // The column's arithmetic: tile k (from 1) is drawn by object (k - 1) mod 4.
    int tileOfLevel(int level) const;
    int levelsBefore(int tile) const;
    int tileY(int tile) const;
    TileMap* tileObject(int tile) const;

    fw::UIScrollView* getScrollView() const { return _scrollView; }
    engine::Node* getIcon() const { return _icon; }
    const std::vector<TileMap*>& getTileMaps() const { return _tileMaps; }
    const std::shared_ptr<LvButtonPool>& getButtonPool() const { return _buttonPool; }
    int getTileCount() const { return _tileCount; }
    int getInnerHeight() const { return _innerHeight; }
    int getBaseY() const { return _baseY; }
    int getScrollTileNo() const { return _scrollTileNo; }

private:
    ScrollMap() = default;
    bool initMap();
    void placeTile(int tile, int z);
    void updateAroundTileMapButton(int tile);
    float percentForLevel(int level, int tile);

    int _scrollTileNo = 1;
    float _lastInnerPosY = 0;
    int _topLevel = 100;
    int _levelCount = 100;
    int _innerHeight = 0;
    int _tileCount = 0;
    int _baseY = 0;
    engine::Size _viewSize;
    std::vector<TileMap*> _tileMaps;
    std::shared_ptr<LvButtonPool> _buttonPool;  // the spare level buttons of the four tiles
    fw::UIScrollView* _scrollView = nullptr;
    engine::Node* _icon = nullptr;
    float _firstMapWidth = 0;
    // Per cycle of the four objects: levels and height; and the running sums inside one cycle.
    int cycleLevels_ = 0;
    int cycleHeight_ = 0;
    std::vector<int> levelsIn_, heightIn_;  // levelsIn_[i]: levels of objects 0..i-1
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace qel
