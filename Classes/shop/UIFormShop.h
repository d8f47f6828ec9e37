#pragma once
// "shop" (UIFormShop_New): the coin shop. It lists the products the catalogue puts in the shop (by shop
// order): the places 0-3 are the large gift-pack rows ("shoplist_1"), the places 4-10 the coin-pack rows
// ("shoplist_2"); the first-purchase pack 105 has a row of its own in the collapsed list. It opens
// collapsed (a short list and a show-all row, "shoplist_3") and the show-all row shows the whole list.
// Each row shows its store price, the original price of a gift pack, the coins or unlimited-energy time of
// a coin pack and a no-ads mark; its button buys the product when it is for sale. After every purchase it
// rebuilds in the same mode, so a bought one-time pack shows its sold-out look or goes. When it closes
// without a purchase while free videos are on offer and the home screen is there, it offers "watchad".
//
// The coin counter (MoneyShowNode, without its shop button) sits in the slot "or6"; a layout may give the
// plain coin label "tb9" instead.
//
// The goods and the sale flags are PaymentLogic's (its result handler grants and clears them, whether or
// not the shop is open); the shop only shows them. A catalogue with fewer than 11 shop products shows
// the places it has. Purchases are answered by pay id, so rows that share an event name each complete
// their own product.
#include <string>
#include <vector>

#include "qelCore/ui/UIManager.h"
#include "shop/PaymentLogic.h"

namespace fw {
class UIListView;
}

namespace qel {

class UIFormShop_New : public fw::CreateSimpleT<UIFormShop_New, fw::UICustomBase> {
public:
    static constexpr int kLastPlace = 10;      // places 0-3 gift packs, 4-10 coin packs
    static constexpr int kGiftPlaces = 4;
    static constexpr int kSoldOutLookValueGift = 33;
    static constexpr int kSoldOutLookSuperGift = 34;
    static constexpr int kGiftLookBase = 25;   // the look of place p is animation action p + 25
    static constexpr int kFirstPurchaseLook = 26;
    static constexpr float kRowFadeSeconds = 0.3f;
    static constexpr float kRowFadeStep = 0.1f;
    static constexpr int kCoinRollSteps = 30;

    explicit UIFormShop_New(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormShop_New() override;

    void initViewUI();
    void initUI() {}
    // Rebuilds the whole list (collapsed when showAll is false).
    void refreshListView(bool showAll);
    // A gift-pack row for the product at the place; look -1 the normal look, else the sold-out look's
    // animation action.
    void showBigGiftPayment(int place, int look);
    // A coin-pack row for the product at the place.
    void shouNormalPayment(int place);
    // The first-purchase row (pay id 105).
    void showFirstPurchasePayment(float fadeStep);
    // The purchase-completion handler of the product that was bought.
    void payCallback(int payId);
    void onExit() override;

    // When false, closing never offers "watchad" (the costume form clears it).
    bool showWatchADOnClose = true;

    // ---- state (tests) ----
    bool hasPaid() const { return hasPaid_; }
    bool isShowAll() const { return isShowAll_; }
    fw::UIListView* listView() const { return list_; }
    const std::vector<fw::UIBase*>& rows() const { return rows_; }
    // The pay id of each row in list order (105 for the first-purchase row, -1 for the show-all row).
    const std::vector<int>& rowPayIds() const { return rowPayIds_; }
    const std::vector<int>& shownProducts() const { return shownProducts_; }

private:
    bool hasPlace(int place) const { return place >= 0 && place < static_cast<int>(products_.size()) && place <= kLastPlace; }
    PAY_ID idAt(int place) const { return static_cast<PAY_ID>(products_[place].payId); }
    bool enabledAt(int place) const;
    // The first of places 0, 2, 3 whose product is for sale, or -1.
    int collapsedCandidate() const;
    fw::UIBase* makeRow(const char* layout, const char* control);
    void addRow(fw::UIBase* row, float fadeStep, int payId);
    void fillGiftRow(fw::UIBase* row, const PaymentLogic::PayConfig& cfg, int animationAction, bool soldOut);
    void wireBuyButton(fw::UIBase* row, const char* layout, PAY_ID id);
    void registerPurchases();

    fw::UIListView* list_ = nullptr;
    bool hasPaid_ = false;
    std::vector<PaymentLogic::PayConfig> products_;
    std::vector<fw::UIBase*> rows_;
    std::vector<int> rowPayIds_;
    std::vector<int> shownProducts_;
    bool isShowAll_ = false;
    float fadeDelay_ = 0.f;
};

}  // namespace qel
