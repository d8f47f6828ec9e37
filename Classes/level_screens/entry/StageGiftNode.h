#pragma once
// StageGiftNode: the progress bar over the first twelve levels with three gift chests at levels 4, 8
// and 12. It is the control "or1" of the layout "node_list":
//   "or17" the bar      "or3", "or4", "or5" the chests      "or18", "or19", "or20" their tips
// On the level entry screen it shows the progress and each coming chest's tip on a tap. On the
// level-won form barMove fills the bar up to the new highest unlocked level and, on the first win of a
// stage level, flies that stage's chest onto the form's gift button "bt11"; a tap there opens it, grants
// its rewards and shows them in "mail_get". The form's lower elements are blocked until that is over.
#include <functional>
#include <memory>
#include <string>

#include "data/types/RewardTypes.h"
#include "engine/core/Node.h"

namespace engine {
class LayerColor;
}
namespace fw {
class UIBase;
class UIProgressBar;
class NullClass;
}

// A form with a stage gift button (the level-won form): barMove hands it the opening step. A form that
// is not one gets the step on its element "bt11" directly.
class StageGiftButtonHolder {
public:
    virtual ~StageGiftButtonHolder() = default;
    // Makes the gift button touchable (or not) and keeps the function its tap runs.
    virtual void setPassGiftBtnTouchEnable(bool on, std::function<void()> onTap) = 0;
};

class StageGiftNode : public engine::Node {
public:
    static constexpr const char* kLayout = "node_list";
    static constexpr const char* kControl = "or1";
    static constexpr int kStageSpan = 12;
    static constexpr int kStageCount = 3;
    static constexpr float kBarDelay = 2.8f;
    static constexpr float kFlyDelay = 0.6f;
    static constexpr float kFlyTime = 1.0f;
    // The chest's animation file (a test may name one that is not there).
    static std::string chestAnimation;

    // The bar for a level (the highest unlocked one); null from level 13 on (the bar is over) or when
    // the engine node cannot be made. Without the layout's control the node stands empty.
    static StageGiftNode* create(int level);
    ~StageGiftNode() override;
    bool init(int level);

    // The bar percent of a level: (L - 1) x 100 / 12 for 1..13, else 100.
    static float countPer(int level);
    // The stage level of stage g (4, 8, 12), and the stage whose level is L (-1 for none).
    static int stageLevel(int g) { return 4 * (g + 1); }
    static int stageOfLevel(int level);
    // What stage g gives.
    static RewardList stageRewards(int g);

    // The fill on the level-won form (which has "bt11").
    void barMove(fw::UIBase* form);
    // The chest of stage g flies from the element `from` of this bar to the element `to` of the form;
    // done runs when its reward pop-up closed (or at once when the chest cannot be shown).
    void flyAni(fw::UIBase* form, const std::string& from, const std::string& to, int g, std::function<void()> done);
    // User touch of the chests after stage g.
    void setAllBtnEnable(bool on, int g);

    int getLevel() const { return _level; }
    int getOpenTip() const { return _openTip; }
    fw::UIBase* getControl() const { return _control; }
    fw::UIProgressBar* getBar() const;
    // The transparent layer that holds the form's touches back while the bar moves (null: none).
    engine::LayerColor* getBlocker() const { return _blocker; }
    // Whether a chest is on its way or waits to be opened on the form.
    bool isChestOut() const { return _chestOut; }
    // Opens the chest that waits on the gift button (what the button's tap runs).
    void openChest();

private:
    void onChestTap(int g);
    void stepBar();
    void removeBlocker();
    void placeParticle(float percent);
    fw::UIBase* chestButton(int g) const;

    fw::UIBase* _control = nullptr;  // a child of this node: lives as long as the node
    int _level = 1;
    int _openTip = -1;
    float _target = 0.f;
    engine::Node* _barParticle = nullptr;     // a child of the bar, or null
    engine::LayerColor* _blocker = nullptr;   // a child of the form's "bt11" while the bar moves
    std::weak_ptr<fw::NullClass> _blockerOwner;
    bool _chestOut = false;
    std::function<void()> _openStep;          // the chest's opening, while it waits on the form
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};
