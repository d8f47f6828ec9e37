#pragma once
// One repeating piece of the world map: a tiled map file whose object group "object" says where the
// level buttons (objects without a name), the skeleton animations (a name and an animation as the type)
// and the particle effects (a name, no type) stand. The world map keeps one tile per file and reuses it
// for every fourth tile: on reuse the tile only renumbers its buttons. A tile knows where each of its
// buttons stands from the start, but builds a button only when it is asked for (by level, or by the map
// for the buttons in view); buttons the map no longer shows go back to a pool shared by the map's tiles.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"

namespace engine {
class TmxTiledMap;
struct TmxObjectGroup;
}

namespace qel {

class UIFormLvButton;

// Spare level buttons ("map_list"), shared by the tiles of one map: a button that leaves the view waits
// here for the next one that comes into it.
class LvButtonPool {
public:
    // A spare button shown for `level`, or a new one (null when the layout cannot be built).
    engine::RefPtr<UIFormLvButton> take(int level);
    // Takes back a button that is off its parent; it is cleared of what only its old level showed.
    void give(UIFormLvButton* button);
    size_t spareCount() const { return spare_.size(); }

private:
    std::vector<engine::RefPtr<UIFormLvButton>> spare_;
};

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
    // The button that shows `level` (built when it is not there yet) and its position in the tile; null
    // and (0, 0) for a level the tile does not show.
    UIFormLvButton* getButton(int level);
    engine::Vec2 getButtonPos(int level) const;
    // Gives back to the pool the buttons whose middle (in the tile's parent's space) lies outside
    // [bottom, top], except those still playing an animation.
    void dropButtonsOutside(float bottom, float top);
    // Builds the buttons whose middle lies in [bottom, top]; returns the number built.
    int buildButtonsBetween(float bottom, float top);
    void setButtonPool(std::shared_ptr<LvButtonPool> pool) { _pool = std::move(pool); }

    // Teach icons (the reward of a level's tutorial over its button).
    bool hasGivePropIcon(int level) const;
    void addTeachIcon(UIFormLvButton* button);
    void removeTeachIcon(UIFormLvButton* button);

    int getButtonCount() const { return _buttonCount; }
    int getLevelOffset() const { return _levelOffset; }
    // Every button of the tile, in object order (builds those not there yet).
    const std::vector<UIFormLvButton*>& getButtons();
    // The button of the n-th object (from 0) when it is built, else null.
    UIFormLvButton* builtButton(size_t n) const { return n < _buttons.size() ? _buttons[n] : nullptr; }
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
    UIFormLvButton* buildButton(size_t n);
    void dropButton(size_t n);
    // What a renumbering shows on the button of the n-th object (its level too unless it shows it already).
    void showLevelOn(UIFormLvButton* b, size_t n, int top, bool newLevel, bool renumber);

    int _levelOffset = 0;
    int _buttonCount = 0;
    engine::TmxTiledMap* _tiledMap = nullptr;
    // Per button object: where its button stands, and the button when built (held by the tiled map).
    std::vector<engine::Vec2> _buttonPos;
    std::vector<UIFormLvButton*> _buttons;
    std::vector<UIFormLvButton*> _allButtons;  // what getButtons hands out
    bool _numbered = false;                    // renumbered at least once: new buttons show the offset
    std::shared_ptr<LvButtonPool> _pool = std::make_shared<LvButtonPool>();
    std::function<void(UIFormLvButton*)> _extraRefreshFunc;
};

}  // namespace qel
