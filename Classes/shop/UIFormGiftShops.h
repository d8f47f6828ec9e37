#pragma once
// The small gift-pack offers and posters, each a pop-up created by its form name:
//   "gift_1"   UIFormGiftShop_1             the value gift pack 100 ("bt2" buys, "tb2" price, "tb3" original
//                                           price, "or13" the no-ads mark while ads show)
//   "gift_2"   UIFormGiftShop_2             the super gift pack 101 (as "gift_1", without "or13")
//   "gift_10"  UIFormGiftShop_FirstPay      the first-purchase packs side by side: "bt2" buys 104 and goes
//                                           once it is sold out, "bt3" buys 105 and closes the offer
//   "gift_7"   UIFormGiftShop_SuperDiscount the super-discount poster; it completes the products it is told
//                                           it sells (sellProducts), and only those
//   "beginner" UIFormGiftShop_Beginner      the beginner offer with its one-hour countdown "tb1"; it shakes
//                                           once, 2.1 s after it opened
//   "gift_6"   UIFormDiscountGift           the discount gift: "bt1" tells the level screen
//                                           ("RefreshForGamelayer") and marks the day's flag
//   "gift_9"   UIFormGiftShop_BigDiscount   a poster
//   "gift_8"   UIFormGiftShop_RemoveADGift  a poster
//
// A buy button starts a purchase only of a product on sale (PaymentLogic::payIfForSale). The goods and the
// sale flags are granted by PaymentLogic's result handler; a form reacts to its own products' results only
// (registered by pay id), shows the notice "tips_3" and closes where it says so. Close buttons close their
// form through the click action of their layout; their handlers only report to the ad pacing and run the
// exit callback when one is set. Every handler holds the form's life token.
#include <functional>
#include <string>
#include <vector>

#include "qelCore/base/SingletonT.h"
#include "qelCore/ui/UIManager.h"
#include "shop/PaymentLogic.h"

namespace qel {

// What the super-discount poster writes when its product was bought or it closed.
class SuperDiscountGiftConfig {
public:
    static constexpr const char* kButtonStartKey = "S_SDGBTNSTARTTIMESTAMP";
    static constexpr const char* kPopEveryDayKey = "S_SDGFormPopEnableByEveryDay";
    static constexpr const char* kPopPlanKey = "S_PopSDGFormPlan";

    void setButtonStartTimeStamp(int t);
    void setPopEnableByEveryDay(bool on);
    void setPopPlan(bool on);

    int buttonStartTimeStamp = 0;
    bool popEnableByEveryDay = false;
    bool popPlan = false;
};

// The common part of the offers: the exit callback of the close button.
class GiftShopExitCallback {
public:
    void registerExitCallBack(std::function<void()> fn) { exitCallback_ = std::move(fn); }

protected:
    void runExitCallback() {
        if (exitCallback_) exitCallback_();
    }
    std::function<void()> exitCallback_;
};

// "gift_1" and "gift_2" share their flows; the product and the form name differ.
class UIFormGiftShopSingle : public fw::UICustomBase, public GiftShopExitCallback {
public:
    UIFormGiftShopSingle(fw::CustomControlCreateFuncParameters&& params, PAY_ID id, const char* form,
                         int adType, bool noAdsMark);
    void initUI();
    // The completion of the product's purchase.
    void onBought();
    PAY_ID payId() const { return id_; }

private:
    PAY_ID id_;
    std::string form_;
    int adType_;
    bool noAdsMark_;
};

class UIFormGiftShop_1 : public fw::CreateSimpleT<UIFormGiftShop_1, UIFormGiftShopSingle> {
public:
    static constexpr const char* kFormName = "gift_1";
    explicit UIFormGiftShop_1(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormGiftShop_1() override;
};

class UIFormGiftShop_2 : public fw::CreateSimpleT<UIFormGiftShop_2, UIFormGiftShopSingle> {
public:
    static constexpr const char* kFormName = "gift_2";
    explicit UIFormGiftShop_2(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormGiftShop_2() override;
};

class UIFormGiftShop_FirstPay : public fw::CreateSimpleT<UIFormGiftShop_FirstPay, fw::UICustomBase>,
                                public GiftShopExitCallback {
public:
    static constexpr const char* kFormName = "gift_10";
    explicit UIFormGiftShop_FirstPay(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormGiftShop_FirstPay() override;
    void initUI();
    void registerBtn(const std::string& button, PAY_ID id);
    // The button is shown and takes touches exactly while the product is on sale.
    void refreshBtnState(const std::string& button, PAY_ID id);
    void onBought(int payId);
};

class UIFormGiftShop_SuperDiscount : public fw::CreateSimpleT<UIFormGiftShop_SuperDiscount, fw::UICustomBase>,
                                     public GiftShopExitCallback {
public:
    static constexpr const char* kFormName = "gift_7";
    explicit UIFormGiftShop_SuperDiscount(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormGiftShop_SuperDiscount() override;
    void initUI();
    // The products this poster sells: their purchases, and no others, complete it (none until told).
    void sellProducts(const std::vector<PAY_ID>& ids);
    void onBought(int payId);
    void onExit() override;
};

class UIFormGiftShop_Beginner : public fw::CreateSimpleT<UIFormGiftShop_Beginner, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "beginner";
    static constexpr float kShakeDelay = 2.1f;
    static constexpr float kShakeSeconds = 0.3f;
    static constexpr const char* kShakeSound = "sounds/ui_gift_shake.mp3";
    explicit UIFormGiftShop_Beginner(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormGiftShop_Beginner() override;
    void onEnter() override;
    void initUI();
    void updateCutdownTime(float dt);
};

class UIFormDiscountGift : public fw::CreateSimpleT<UIFormDiscountGift, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "gift_6";
    static constexpr const char* kDayFlagSuffix = "DiscountGiftGet";
    explicit UIFormDiscountGift(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormDiscountGift() override;
    void initUI();
};

class UIFormGiftShop_BigDiscount : public fw::CreateSimpleT<UIFormGiftShop_BigDiscount, fw::UICustomBase>,
                                   public GiftShopExitCallback {
public:
    static constexpr const char* kFormName = "gift_9";
    explicit UIFormGiftShop_BigDiscount(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormGiftShop_BigDiscount() override;
    void initUI();
};

class UIFormGiftShop_RemoveADGift : public fw::CreateSimpleT<UIFormGiftShop_RemoveADGift, fw::UICustomBase>,
                                    public GiftShopExitCallback {
public:
    static constexpr const char* kFormName = "gift_8";
    explicit UIFormGiftShop_RemoveADGift(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormGiftShop_RemoveADGift() override;
    void initUI();
};

// Shakes the node for `duration` seconds from `elapsed` on (random offsets of 1-3 by 1-4 around the
// origin, then its position and scale put back).
void shakeNode(engine::Node* node, float elapsed, float duration);

}  // namespace qel
