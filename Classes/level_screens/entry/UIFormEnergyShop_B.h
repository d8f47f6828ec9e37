#pragma once
// The energy shop "tower_tl" (qel::UIFormEnergyShop_B): one unit for 1000 ("bt2") and five for 4000
// ("bt4") of the second currency, and one free unit for a rewarded video ("bt3", "freevideo",
// placement 2) at most once per 300 s; while the video's cool-down runs "bt5" shows it in "tb14".
// It embeds the coin counter ("or9") and the energy widget ("or30") and shows the energy itself in
// "tb4", "tb8" (full) and "tb6" (countdown).
//
// A video result grants only the request this form made, once, and only after the cool-down; while a
// request is pending the buttons take no touch.
#include <memory>
#include <string>

#include "qelCore/ui/UIManager.h"

namespace qel {

class UIFormEnergyShop_B : public fw::CreateSimpleT<UIFormEnergyShop_B, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "tower_tl";
    static constexpr const char* kVideoEvent = "RewardAD_FreeTowerEnergy";
    static constexpr const char* kVideoTag = "freevideo";
    static constexpr int kVideoPlacement = 2;
    static constexpr int kCoolDown = 300;
    static constexpr const char* kTickKey = "updateGetEnergyByAd";

    explicit UIFormEnergyShop_B(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormEnergyShop_B() override;

    void initUI();
    // One purchase button: price in second currency for an amount of energy.
    void registerCoinBuyEnergy(const std::string& button, int price, int energy);
    // The video cool-down, every second.
    void updateGetEnergyByAd(float dt);
    // The energy display ("UpdateEnergyUI").
    void refreshEnergy();

    void buyEnergy(int price, int energy);
    void onVideoTap();
    void onVideoResult();
    bool isVideoPending() const { return _videoPending; }

private:
    fw::UIBase* element(const char* name) { return findChildByName(kFormName, name); }
    void setButtonsTouchable(bool on);
    void scheduleTick();

    bool _videoPending = false;
};

}  // namespace qel
