#pragma once
// "gift_4" (UIFormRemoveAD): the remove-ads offer. It sells the two first-purchase products that remove
// the ads, 104 (once; then shown sold out) and 105 (ends both offers and closes the form), with their
// store and undiscounted prices and the player's gold. Closing it opens the coin shop unless something
// was bought here, it came as an automatic offer, or the world map is open.
//
// PaymentLogic's result handler grants the goods and clears the sale flags (105 takes 104 with it), on
// every road; the form only shows the result. Its buy buttons start a purchase only of a product on sale.
#include "qelCore/ui/UIManager.h"

namespace qel {

class UIFormRemoveAD : public fw::CreateSimpleT<UIFormRemoveAD, fw::UICustomBase> {
public:
    static constexpr int kCoinRollSteps = 30;

    explicit UIFormRemoveAD(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormRemoveAD() override;

    void initUI();
    // The sold-out look of 104.
    void showSellOut();
    void onBought104();
    void onBought105();
    // "bt1": closes the offer (its layout action removes it) and may open the shop.
    void onClose();

    bool boughtHere() const { return boughtHere_; }
    // Set by the opener when the form comes as an automatic offer: closing it then opens nothing.
    bool autoOffer = false;

private:
    bool boughtHere_ = false;
};

}  // namespace qel
