#pragma once
// One repeating piece of the world map: a tiled map file whose object group "object" says where the
// level buttons (objects without a name), the skeleton animations (a name and an animation as the type)
// and the particle effects (a name, no type) stand. The world map keeps one tile per file and reuses it
// for every fourth tile: on reuse the tile only renumbers its buttons.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace engine {
class TmxTiledMap;
struct TmxObjectGroup;
}

namespace qel {

class UIFormLvButton;

class TileMap : public engine::Node {
public:
    // Null (with a log line) when the file cannot be read, has no object group "object", an object
    // lacks its position, or the tile holds no level button or is less than 1 high.
    static TileMap* create(const std::string& file);
    ~TileMap() override;

    bool initMapWithName(const std::string& file);
    // The tile's content size is its tiled map's (the tile's width and height).
    // Renumbers the buttons from levelOffset + 1; with onlyIfChanged a tile whose (non-zero) offset is
    // already levelOffset is left as it is.
    void updateTileMapButton(int levelOffset, bool onlyIfChanged);
    // The button that shows `level` and its position in the tile; null and (0, 0) for a level the tile
    // does not show.
    UIFormLvButton* getButton(int level) const;
    engine::Vec2 getButtonPos(int level) const;

    // Teach icons (the reward of a level's tutorial over its button).
    bool hasGivePropIcon(int level) const;
    void addTeachIcon(UIFormLvButton* button);
    void removeTeachIcon(UIFormLvButton* button);

    int getButtonCount() const { return _buttonCount; }
    int getLevelOffset() const { return _levelOffset; }
    const std::vector<UIFormLvButton*>& getButtons() const { return _buttons; }
    engine::TmxTiledMap* getTiledMap() const { return _tiledMap; }
    // Called for each button whenever the tile renumbers its buttons.
    void setExtraRefreshFunc(std::function<void(UIFormLvButton*)> fn) { _extraRefreshFunc = std::move(fn); }

    // The objects of a tile's group as the tile reads them: false (with the reason) for an object without
    // "x" or "y"; the counts of buttons, animations and effects.
    struct ObjectCounts {
        int buttons = 0, skeletons = 0, effects = 0;
    };
    static bool checkObjectGroup(const engine::TmxObjectGroup& group, ObjectCounts& counts, std::string& why);

private:
    TileMap() = default;
    int _levelOffset = 0;
    int _buttonCount = 0;
    engine::TmxTiledMap* _tiledMap = nullptr;
    std::vector<UIFormLvButton*> _buttons;
    std::function<void(UIFormLvButton*)> _extraRefreshFunc;
};

}  // namespace qel
