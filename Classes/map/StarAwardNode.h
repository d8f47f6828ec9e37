#pragma once
// The star box: stars earned in levels fill it, and when it holds what the current box needs the player
// opens it for one reward drawn by weight; the stars beyond the need stay for the next box, up to the
// fifth (index 4). StarAwardNode is the home screen's side button of kind 5 ("%d/%d", a red dot while the
// box can be opened); StarAwardModule is its older twin bound to an existing form's elements, which no
// screen builds.
//
// The draw takes r in 0..99 and the first reward row whose running weight sum reaches r (sum >= r), as
// the editor's table was tuned for; no row (or none reached) gives 10 gold.
#include <functional>
#include <memory>

#include "engine/core/Node.h"

namespace fw {
class NullClass;
class UIBase;
}

namespace qel {

class IconBtnNode;

class StarAwardNode : public engine::Node {
public:
    static constexpr const char* kRefreshEvent = "RefreshStarAward";
    static constexpr int kLastBox = 4;
    static constexpr int kNoRewardGold = 10;
    static constexpr int kDoubleOfferAbove = 30;

    // Null when the engine node cannot be initialised.
    static StarAwardNode* create();
    ~StarAwardNode() override;
    bool init() override;

    void refreshStarBox();
    // Opens the box: the next box (up to index 4), a reward drawn by weight granted with the leftover
    // stars kept, done, then "mail_get" showing it.
    static void rewardCallback(int leftover, std::function<void()> done);
    // The drawn item type for r in 0..99 (0 when no row reaches r).
    static int drawItemType(int r);
    // Wires a star-box button inside another form ("or54", "bt5"); no screen calls it.
    static void runInStandby(fw::UIBase* form);

    IconBtnNode* icon() const { return icon_; }

    static bool isGetEnable;
    static int32_t outStarNum;

private:
    void onTap();

    IconBtnNode* icon_ = nullptr;  // a child of this node
    std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

class StarAwardModule {
public:
    // Binds to an existing form's elements and registers its refresh with the form as owner.
    explicit StarAwardModule(fw::UIBase* form);
    void refreshStarBox();
    void displayStarBoxCollectAni(int action, int playState);
    void runInStandby(fw::UIBase* form);

    static bool isGetEnable;
    static int32_t outStarNum;

private:
    fw::UIBase* form_;
    std::weak_ptr<fw::NullClass> alive_;
    std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

}  // namespace qel
