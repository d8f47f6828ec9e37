#pragma once
// MoneyShowNode: the coin and second-currency counter that forms embed (the home screen, the level entry
// and result screens, the shops, the reward pop-up). It is the control "or2" of the layout "map_b":
//   "tb2"   coins (bitmap-font label)        "tb10"  second currency (bitmap-font label)
//   "bt1"   the shop button (withButton)     "or112" shown in place of the button
//   "or104" where flying coins land          "or105" where the flying second currency lands
// On "updateCoinUI" and "UpdateSecondaryGoldUI" the labels roll (30 steps) to the current balances,
// unless the counter's control tag is in the hold-back list: a form that still has coins flying to a
// counter holds it back, so the number rises when they arrive and not before.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace fw {
class UIBase;
}

class MoneyShowNode : public engine::Node {
public:
    static constexpr const char* kMainMenuTag = "MainMenuMoneyNodeTag";
    static constexpr const char* kMailGetTag = "MailGetMoneyNodeTag";
    static constexpr int kRollSteps = 30;

    // A counter that shows the balances minus the offsets (what is still to fly in); null when the
    // engine node cannot be made. Without the layout's control the node stands empty.
    static MoneyShowNode* create(int goldOffset, int secondaryGoldOffset, bool withButton);
    ~MoneyShowNode() override;

    bool init(int goldOffset, int secondaryGoldOffset, bool withButton);
    void initUI(int goldOffset, int secondaryGoldOffset, bool withButton);

    // "or104" for coins, "or105" for the second currency; null when absent.
    fw::UIBase* getFlyTargetUINode(bool coins);
    // The name under which forms hold this counter back; an empty tag changes nothing.
    void setControlTag(const std::string& tag);
    const std::string& getControlTag() const { return _controlTag; }
    fw::UIBase* getControl() const { return _control; }

    // The shared hold-back list (no duplicates, no empty tag; lives for the run, not saved).
    static void addControlRollTag(const std::string& tag);
    static void removeControlRollTag(const std::string& tag);
    static bool isNotRefreshUIAtOnce(const std::string& tag);
    static std::vector<std::string> _notRefreshAtOnceNodeTagVec;

    // The second currency as the counter shows it: the number below 1000000, else "%dK" of thousands.
    static std::string secondaryGoldText(int value);

private:
    void refreshCoins();
    void refreshSecondaryGold();

    fw::UIBase* _control = nullptr;  // a child of this node: lives as long as the node
    std::string _controlTag;
    std::shared_ptr<int> _life = std::make_shared<int>(0);  // the refresh functions hold it weakly
};
