/*
 * Shows the two remove-ads products and turns their purchase results into changes of the form. The
 * constructor registers for the results and then lets initUI fill the labels and wire the buttons.
 * A tap only starts a payment; its result arrives later through the registered callback, which
 * picks the handler by pay id. The handlers set boughtHere_, which onClose reads to decide whether
 * the coin shop follows.
 */
#include "shop/UIFormRemoveAD.h"

#include "data/analytics/GameInfoStats.h"
#include "data/analytics/PlayerClassify.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "shop/ADs.h"
#include "shop/PaymentLogic.h"
#include "shop/ShopFormTools.h"
#include "ui/CommonTools.h"

namespace qel {

namespace {
// Used for the child lookups and for the removal alike, so it has to equal the name the form is
// opened under.
constexpr const char* kForm = "gift_4";
}

UIFormRemoveAD::UIFormRemoveAD(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    // A payment can finish after the form has gone. The weak token lets the callback notice that
    // without keeping the form alive.
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    PaymentLogic::getInstance().registerPurchaseCallbacks(
        {PAY_ID_FIRST_VALUE_GIFT, PAY_ID_FIRST_SUPER_GIFT}, this, [this, alive](int payId) {
            if (alive.expired()) return;
            // Only two ids are registered above, so anything other than 105 is 104. A third
            // product would need its own branch here.
            if (payId == PAY_ID_FIRST_SUPER_GIFT) {
                onBought105();
            } else {
                onBought104();
            }
        });
    initUI();
}

UIFormRemoveAD::~UIFormRemoveAD() = default;

void UIFormRemoveAD::initUI() {
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    if (fw::UIBase* close = findChildByName(kForm, "bt1")) {
        close->setTouchEndCallback([this, alive](fw::UIBase*) {
            if (!alive.expired()) onClose();
        });
    }
    shopforms::bindGoldLabel(this, "tb9", kCoinRollSteps, false);
    PaymentLogic& pl = PaymentLogic::getInstance();
    // One reading of 104's flag drives "or8", its opposite "or14" and the touch state of "bt3", so
    // the three agree.
    const bool forSale = pl.isPayIDEnable(PAY_ID_FIRST_VALUE_GIFT);
    if (fw::UIBase* e = findChildByName(kForm, "or8")) e->setVisible(forSale);
    if (fw::UIBase* e = findChildByName(kForm, "or14")) e->setVisible(!forSale);
    if (!ADs::getInstance().isAdsDisplay()) {
        // Ads are off already: the holders show their next look.
        for (const char* holder : {"or18", "or19"}) {
            fw::AniPlayer* p = CommonTools::getAnimation(findChildByName(kForm, holder));
            // The next look is relative to the current one: action 2 becomes 3. A second run of
            // initUI on the same form would step on once more.
            if (p && p->getPlayer()) p->getPlayer()->setActionID(p->getPlayer()->getActionID() + 1, true, 0);
        }
    }
    auto setText = [this](const char* element, const std::string& text) {
        if (auto* l = findChildByName<fw::UILabelBase>(kForm, element)) l->setString(text);
    };
    setText("tb4", pl.getPayIDOriginalPrice(PAY_ID_FIRST_VALUE_GIFT));
    setText("tb5", pl.getPayIDOriginalPrice(PAY_ID_FIRST_SUPER_GIFT));
    setText("tb3", pl.getPayIDPrice(PAY_ID_FIRST_VALUE_GIFT));
    setText("tb2", pl.getPayIDPrice(PAY_ID_FIRST_SUPER_GIFT));
    // The unchecked lookup relies on wireBuyButton returning true only when the button exists.
    // Touch is set after the wiring, so the sale flag has the last word.
    if (shopforms::wireBuyButton(this, kForm, "bt3", PAY_ID_FIRST_VALUE_GIFT, alive))
        findChildByName(kForm, "bt3")->setEnableUserTouch(forSale);
    shopforms::wireBuyButton(this, kForm, "bt2", PAY_ID_FIRST_SUPER_GIFT, alive);
}

// Brings an open form to the state initUI gives it when 104 is already sold, without building it
// again.
void UIFormRemoveAD::showSellOut() {
    if (fw::UIBase* b = findChildByName(kForm, "bt3")) b->setEnableUserTouch(false);
    if (fw::UIBase* e = findChildByName(kForm, "or8")) e->setVisible(false);
    if (fw::UIBase* e = findChildByName(kForm, "or14")) e->setVisible(true);
}

// The sale flags were cleared by the payment's result handler with the grant (105 clears 104 too).
void UIFormRemoveAD::onBought104() {
    // Noted before anything else, because the form stays open after 104 and a later close must not
    // lead to the shop.
    boughtHere_ = true;
    GameInfoStats::getInstance().statsEvent(GameInfoStats::STATS_PAY, PAY_ID_FIRST_VALUE_GIFT);
    CommonTools::get().getCoinEffect();
    PlayerClassify::getInstance().StartCheckEventByType(CLASSIFY_EVENT_PAY, PAY_ID_FIRST_VALUE_GIFT);
    showSellOut();
    fw::UIManager& m = fw::UIManager::getInstance();
    m.popUpFormByName("tips_3", false);
    m.callUIRefreshFunctionsWithName("UpdateMapSaleProducts", true);
}

void UIFormRemoveAD::onBought105() {
    boughtHere_ = true;
    GameInfoStats::getInstance().statsEvent(GameInfoStats::STATS_PAY, PAY_ID_FIRST_SUPER_GIFT);
    CommonTools::get().getCoinEffect();
    PlayerClassify::getInstance().StartCheckEventByType(CLASSIFY_EVENT_PAY, PAY_ID_FIRST_SUPER_GIFT);
    fw::UIManager& m = fw::UIManager::getInstance();
    m.popUpFormByName("tips_3", false);
    m.callUIRefreshFunctionsWithName("UpdateMapSaleProducts", true);
    // Removal comes last, as it can end the form's life; nothing after it touches a member.
    m.removePopUpFormByName(kForm);
}

void UIFormRemoveAD::onClose() {
    // Touch goes off first, so another tap while the form is leaving does not run the close again.
    setTouchEnable(false);
    fw::UIManager& m = fw::UIManager::getInstance();
    if (!boughtHere_ && !autoOffer && !m.getFormByName<fw::UIBase>("map_b", 0)) m.popUpFormByName("shop", false);
}

}  // namespace qel
