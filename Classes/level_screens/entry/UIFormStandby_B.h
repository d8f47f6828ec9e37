#pragma once
// The level entry pop-up "standby_b" (qel::UIFormStandby_B) and its panel (StandbyMainUINode).
//
// The form holds the pieces: the panel in "or5", the stage gift bar in "or47" (up to level 12), the
// energy widget in "or48" and the coin counter in "or49". The panel is the control "or46" of
// "standby_b" ("standby_b2" for a hard-mode level): the level title "tb1", the earned stars
// "or11"-"or13", the goals in "or29" (from the level file, read once and owned), the three booster slots
// in "or39"-"or41" with the lock tip ("bt4", "or50", "or57"), close "bt1" and play "bt2".
//
// Play spends one energy unit (nothing while unlimited energy runs), queues the picked boosters, marks
// the level paid and switches to the level scene (state 4); with no energy it opens the energy shop
// "tower_tl" and the panel takes touches again. A second play tap while the first is handled does
// nothing.
#include <memory>
#include <vector>

#include "engine/core/Node.h"
#include "qelCore/ui/UIManager.h"

class EnterItemNode;
class Level;

class StandbyMainUINode : public engine::Node {
public:
    static constexpr const char* kLayout = "standby_b";
    static constexpr const char* kHardLayout = "standby_b2";
    static constexpr const char* kControl = "or46";
    static constexpr int kLevelState = 4;

    // A panel (autoreleased), or null when the engine node cannot be made.
    static StandbyMainUINode* create(int level, bool hardMode);
    ~StandbyMainUINode() override;
    bool init(int level, bool hardMode);

    // The play step (posted by "bt2").
    void enterGame();
    // Queues the picked boosters of every slot, in slot order.
    void addEnterItem();
    // What "bt2" runs: the panel stops taking touches and enterGame follows on the next tick (once).
    void onPlayTap();

    int getLevel() const { return _level; }
    bool isHardMode() const { return _hardMode; }
    bool isLocked() const { return _locked; }
    const std::vector<EnterItemNode*>& getSlots() const { return _slots; }
    fw::UIBase* getControl() const { return _control; }
    // The goal pictures placed in "or29", in target order.
    const std::vector<engine::Node*>& getGoalPictures() const { return _goals; }

private:
    void initBoosterRow();
    void initStars();
    void initGoals(const Level* level);

    fw::UIBase* _control = nullptr;  // a child of this node: lives as long as the node
    int _level = 1;
    bool _hardMode = false;
    bool _locked = false;
    bool _playPending = false;
    std::vector<EnterItemNode*> _slots;  // children of the panel's holders
    std::vector<engine::Node*> _goals;   // children of "or29"
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

namespace qel {

class UIFormStandby_B : public fw::CreateSimpleT<UIFormStandby_B, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "standby_b";

    explicit UIFormStandby_B(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormStandby_B() override;

    // Fills the form for a level (the opener calls it right after the pop-up opened).
    void initWithLevelId(int level);
    // "RefreshTaskUI": the task button group stays hidden.
    void refreshTaskBtnGroup();
    void onExit() override;

    StandbyMainUINode* getPanel() const { return _panel; }

private:
    StandbyMainUINode* _panel = nullptr;  // a child of "or5"
};

}  // namespace qel
