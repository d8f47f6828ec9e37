#pragma once
// "retry_1" (UIFormLose_B): the form that ends a lost level. Opening it records the loss in the player's
// counters; its panel (LoseMainUINode) shows the level number, the retry, the three pre-level booster
// slots (at half price while the booster discount runs), after two losses in a row a rewarded video
// that adds a random pre-level booster to the retry, and the way back to the map. Beside it sit the
// energy countdown and the coin counter; 0.3 s after opening a first-ad tip or the first-purchase pack
// may pop.
//
// A retry costs one energy (none with unlimited energy) and enters the level at once; with no energy
// the energy shop "tower_tl" opens instead. The way back to the map sets the map's return mode 1, so the
// map centres on the level that was lost, and drops a booster won by video.
#include <memory>
#include <vector>

#include "engine/core/Node.h"
#include "level/CandyAndTargetID.h"
#include "level_screens/results/ResultTools.h"
#include "qelCore/ui/UIManager.h"

namespace fw {
class UIButton;
}
class EnterItemNode;

namespace qel {

class UIFormLose_B : public fw::CreateSimpleT<UIFormLose_B, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "retry_1";
    static constexpr float kFirstAdDelay = 0.3f;

    explicit UIFormLose_B(fw::CustomControlCreateFuncParameters&& params);
    void initUI();
    void firstFullAdsLogic();
};

class LoseMainUINode : public engine::Node {
public:
    static constexpr int kRetryTag = 102345;
    // Levels below this never get the booster discount.
    static constexpr int kDiscountFromLevel = 8;
    static constexpr int kDiscountGoldAbove = 20000;
    static constexpr float kShadowSeconds = 5.f;
    static constexpr int kVideoPlacement = 7;

    static LoseMainUINode* create();
    ~LoseMainUINode() override;
    bool init() override;
    void initUI();
    void update(float dt) override;

    fw::UIBase* createUIControl(const std::string& layout, const std::string& control, const std::string& button);
    void refreshBtnUI(CandyAndTargetID piece);
    bool judgeItemActivity();
    void initEnterItemGroup(float priceFactor);
    void createDiscountShadow();
    // The retry: the boosters picked go into the queue, one energy is taken, the level starts.
    void enterGame();
    // Back to the map ("bt1").
    void backToMap();

    fw::UIBase* control() const { return _control; }
    bool slotsLocked() const { return _slotsLocked; }
    bool discountRuns() const { return discount_; }
    bool videoOffered() const { return videoOffered_; }
    bool shadowRunning() const { return _shadowRunning; }
    CandyAndTargetID videoPiece() const { return videoPiece_; }
    const std::vector<EnterItemNode*>& slots() const { return _slots; }

private:
    fw::UIBase* _control = nullptr;
    int32_t _levelId = 0;
    bool _isHardMode = false;
    std::vector<EnterItemNode*> _slots;
    float _shadowTime = 0.f;
    bool _shadowRunning = false;
    fw::UIBase* _shadowTip = nullptr;
    fw::UIBase* _shadowMask = nullptr;
    fw::UIButton* _shadowButton = nullptr;
    bool _slotsLocked = false;

    bool discount_ = false;
    bool videoOffered_ = false;
    bool leaving_ = false;
    CandyAndTargetID videoPiece_ = CandyAndTargetID(0);
    std::shared_ptr<OfferToken> videoToken_ = std::make_shared<OfferToken>();
    std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

}  // namespace qel
