#pragma once
// One level's button: on the world map (layout "map_list", one per level object of a map tile) and in
// the pass-gift group (layout "fol_list"). It shows the level number, the lock, the stars, the hard-mode
// look, the light and costume animation of the player's current level and the road-gift mark, all
// derived from the level number it is given: a tile renumbers its buttons in place when it moves. A
// tap on an open level opens the pre-level form "standby_b" for it.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace fw {
class UIBase;
}

namespace qel {

class UIFormLvButton : public engine::Node {
public:
    // A button for `level` built from the layout (null when the layout cannot be built).
    static UIFormLvButton* create(int level, const std::string& layout);
    ~UIFormLvButton() override;

    // Shows the button for a level; a level past the level count leaves the button blank (and the level
    // it had). Returns true.
    bool initWithLevelId(int level);
    // Hides every mark the button can show.
    void hideAll();
    // The stars of the level; stars just won that are still to fly in stay hidden in the fly-in lists.
    void displayStarsUI();
    // Flies the stars of the fly-in lists into place; done runs once, when the last one has landed
    // (nothing runs without stars to fly).
    void runDisplayAction(std::function<void()> done);
    // The light of the highest unlocked level; animated, it opens the level 0.6 s in.
    void showLight(bool on, bool animated);
    // The open look (number and button) or the lock.
    void setOpenState(bool open);
    // In the pass-gift group: open or locked, the group's action when done is given, and no touch.
    void showFuncForPassGift(bool open, std::function<void()> done);
    void runActForPassGift(std::function<void()> done);
    // The road-gift mark of this level, when the road gift runs.
    void showRoadGift(bool countdown);
    // The road-gift mark for a stage (0-2); 3 hides it.
    void displayRoadLevelGiftImage(int stage, bool countdown);
    void updateCutdownTimeForRoadGift(float dt = 0);
    void hideRoadLevelGift() { displayRoadLevelGiftImage(3, true); }
    void showTimeLb(bool visible);
    void showGrayStar(const std::string& element, bool visible);
    void showLevel(const std::string& element);

    // An action runs on the button or one of its stars in flight (the light's opening, the stars' landing):
    // the map does not hand it to another level until it has ended.
    bool isAnimating() const;

    int getLevelId() const { return _levelId; }
    fw::UIBase* getLayout() const { return _layout; }
    bool isPassGiftButton() const { return _isPassGiftButton; }
    size_t flyInCount() const { return _flyStars.size(); }
    const std::vector<int>& flyInPositions() const { return _flyStarIndex; }
    // The tap's target ("bt1", or "bt2" on a hard-mode level).
    fw::UIBase* tapTarget() const;

    // The world-map costume animation's name on the current level's button, and the light's running name.
    static constexpr const char* kAniName = "ani";
    static constexpr const char* kLightRunning = "IconRunning";

private:
    UIFormLvButton() = default;
    bool initWithLayout(const std::string& layout);
    fw::UIBase* element(const std::string& name) const;
    void setVisibleOf(const std::string& name, bool visible) const;
    void registerBtnGroup(const std::string& name);
    void onTap();

    fw::UIBase* _layout = nullptr;
    int _levelId = 0;
    std::vector<fw::UIBase*> _flyStars;
    std::vector<std::string> _flyStarGreyNames;
    std::vector<int> _flyStarIndex;
    bool _isPassGiftButton = false;
};

}  // namespace qel
