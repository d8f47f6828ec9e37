#pragma once
// What the battle layer and the HUD ask of the screens beside them (the shop's ads and offers, the pre-level screen's
// booster settlement). The layer cannot include those floors; app/ installs the real ones. The defaults
// do nothing (but the booster settlement, which is the entry screen's of this floor), so a level runs in
// tests and the headless host without them.
#include "data/types/RewardTypes.h"

namespace fw {
class UIBase;
}

class BattleServices {
public:
    virtual ~BattleServices() = default;
    // The interstitial after a won level (the ad bridge's showADsForPass).
    virtual void showADsForPass(bool win, bool levelFlag) { (void)win, (void)levelFlag; }
    // Fills the lucky booster offer just opened (the pop-up container) for a booster kind.
    virtual void initLuckyShop(fw::UIBase* popup, GamePropsType kind) { (void)popup, (void)kind; }
    // Settles the pre-level boosters chosen on the entry screen (statistics and stock); by default the
    // entry screen's own settlement (EnterItemNode::balanceEnterItem).
    virtual void balanceEnterItem();
    // The tutorial scheduler (the tutorials' GuideManager).
    virtual bool hasGuide(int level) { (void)level; return false; }
    virtual void doGuide(int level) { (void)level; }
    virtual void setTeachOver(int level) { (void)level; }
    // A booster tutorial no longer runs (its flag cleared, its booster none).
    virtual void clearItemTeach() {}
    // True while the tutorial of booster `kind` runs (its use is then neither counted nor paid).
    virtual bool isItemTeach(GamePropsType kind) { (void)kind; return false; }
    // Fills the booster shop just opened (the pop-up container) for a booster kind.
    virtual void initPropShop(fw::UIBase* popup, GamePropsType kind) { (void)popup, (void)kind; }
    // True while any booster tutorial runs.
    virtual bool itemTeachActive() { return false; }

    // What the level's HUD and pause form ask of the ad bridge and the recall notices.
    // The banner at a position (the ad bridge closes it and shows it again when ads are shown).
    virtual void showBanner(int position) { (void)position; }
    // Whether banner and interstitial ads are shown (false after the remove-ads purchase).
    virtual bool isAdsDisplay() { return false; }
    // The stored switch of the recall notifications ("RecallButtonState").
    virtual bool recallButtonState() { return recall_; }
    virtual void setRecallButtonState(bool on) { recall_ = on; }

private:
    bool recall_ = false;
};

// The installed services (the do-nothing default when none is installed).
BattleServices& battleServices();
// Installs the services (not owned; null: the default).
void installBattleServices(BattleServices* services);
