/*
 * Runs the gift offer forms and the shake that one of them plays. A form that sells registers for
 * the purchase result, wires its buttons and prices in initUI, and leaves the tap on a buy button
 * to PaymentLogic. The result comes back to onBought, which shows the notice and then closes the
 * form or updates its buttons. The remaining forms are posters whose buttons start no purchase.
 * The state of the super-discount offer is kept in SuperDiscountGiftConfig, apart from the form,
 * so it outlasts it.
 */
#include "shop/UIFormGiftShops.h"

#include <cstdlib>

#include "common/TimeSystem.h"
#include "data/analytics/GameInfoStats.h"
#include "data/analytics/PlayerClassify.h"
#include "data/player/BeginnerGiftConfig.h"
#include "engine/base/Clock.h"
#include "engine/platform/UserDefault.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "shop/ADs.h"
#include "shop/ShopFormTools.h"
#include "ui/CommonTools.h"

namespace qel {

namespace {

using shopforms::onTap;
using shopforms::setText;

constexpr float kBackAdDelay = 0.41f;

fw::UIManager& ui() { return fw::UIManager::getInstance(); }

// Takes an int because the shared single-offer form stores its ad type as one. The value must be
// an enumerator of ADs::EnterFormType, since the cast does not check it.
void popBackAD(int type) { ADs::getInstance().popBackAD(static_cast<ADs::EnterFormType>(type), true, kBackAdDelay); }

// What a completed purchase of an offer shows: the coin effect and the notice.
void showBought() {
    CommonTools::get().getCoinEffect();
    ui().popUpFormByName("tips_3", false);
}

}  // namespace

// ---- SuperDiscountGiftConfig ----------------------------------------------------------------------

void SuperDiscountGiftConfig::setButtonStartTimeStamp(int t) {
    // This setter and the two below change the field and its stored copy together. Writing the
    // field directly would leave the old value in the store.
    buttonStartTimeStamp = t;
    engine::UserDefault::getInstance().setIntegerForKey(kButtonStartKey, t);
}

void SuperDiscountGiftConfig::setPopEnableByEveryDay(bool on) {
    popEnableByEveryDay = on;
    engine::UserDefault::getInstance().setBoolForKey(kPopEveryDayKey, on);
}

void SuperDiscountGiftConfig::setPopPlan(bool on) {
    popPlan = on;
    engine::UserDefault::getInstance().setBoolForKey(kPopPlanKey, on);
}

// ---- "gift_1" and "gift_2" ------------------------------------------------------------------------

UIFormGiftShopSingle::UIFormGiftShopSingle(fw::CustomControlCreateFuncParameters&& params, PAY_ID id,
                                           const char* form, int adType, bool noAdsMark)
    : fw::UICustomBase(std::move(params)), id_(id), form_(form), adType_(adType), noAdsMark_(noAdsMark) {
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // Only one product is registered, so the id that comes with the result is ignored and onBought
    // works with id_.
    PaymentLogic::getInstance().registerPurchaseCallbacks({id_}, this, [this, alive](int) {
        if (!alive.expired()) onBought();
    });
    initUI();
}

void UIFormGiftShopSingle::initUI() {
    PaymentLogic& pl = PaymentLogic::getInstance();
    // With noAdsMark_ false the element "or13" is not touched and stays as the layout made it.
    if (noAdsMark_) {
        if (fw::UIBase* mark = findChildByName(getFormName(), "or13")) mark->setVisible(ADs::getInstance().isAdsDisplay());
    }
    // The result is not used: a layout without "bt2" gives a form that shows its prices but cannot
    // sell.
    shopforms::wireBuyButton(this, getFormName(), "bt2", id_, lifeToken());
    onTap(this, "bt1", [this] {
        // The ad type is a member, so it is read before the exit callback starts to take the form
        // away.
        popBackAD(adType_);
        runExitCallback();
    });
    setText(this, "tb2", pl.getPayIDPrice(id_));
    // setText passes over a missing label in silence, so the lookup is made here once more just to
    // log it.
    if (!findChildByName<fw::UILabelBase>(getFormName(), "tb3"))
        engine::logError("%s: the layout has no original price label \"tb3\"", form_.c_str());
    setText(this, "tb3", pl.getPayIDOriginalPrice(id_));
}

void UIFormGiftShopSingle::onBought() {
    // The goods and the sale flag were set by the payment's result handler. The home screen forgets the
    // gift packs' pending fly icon (it listens under this event; without a home screen nothing listens).
    ui().callUIRefreshFunctionsWithName("CancelFlyIcon0", false);
    GameInfoStats::getInstance().statsEvent(GameInfoStats::STATS_PAY, id_);
    PlayerClassify::getInstance().StartCheckEventByType(CLASSIFY_EVENT_PAY, id_);
    CommonTools::get().getCoinEffect();
    // The product is taken off sale before "UpdateMapSaleProducts" runs below, so a listener that
    // asks for the sale flag gets the new state.
    PaymentLogic::getInstance().setPayIDEnable(id_, false);
    ui().popUpFormByName("tips_3", false);
    ui().removePopUpFormByName(form_);
    // The form has been removed by now, so this last step uses none of its members.
    ui().callUIRefreshFunctionsWithName("UpdateMapSaleProducts", true);
}

// The shared base does all the work. This class supplies the product, the form name that onBought
// removes, the ad type of the close button, and true for the mark that depends on ads.
UIFormGiftShop_1::UIFormGiftShop_1(fw::CustomControlCreateFuncParameters&& params)
    : CreateSimpleT(std::move(params), PAY_ID_VALUE_GIFT, kFormName, ADs::ENTER_FORM_GIFT_1, true) {}
UIFormGiftShop_1::~UIFormGiftShop_1() = default;

// The same base with the super gift; false leaves the ads mark alone.
UIFormGiftShop_2::UIFormGiftShop_2(fw::CustomControlCreateFuncParameters&& params)
    : CreateSimpleT(std::move(params), PAY_ID_SUPER_GIFT, kFormName, ADs::ENTER_FORM_GIFT_2, false) {}
UIFormGiftShop_2::~UIFormGiftShop_2() = default;

// ---- "gift_10" ------------------------------------------------------------------------------------

UIFormGiftShop_FirstPay::UIFormGiftShop_FirstPay(fw::CustomControlCreateFuncParameters&& params)
    : CreateSimpleT(std::move(params)) {
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // One function serves both products, and the payId it receives tells them apart.
    PaymentLogic::getInstance().registerPurchaseCallbacks(
        {PAY_ID_FIRST_VALUE_GIFT, PAY_ID_FIRST_SUPER_GIFT}, this, [this, alive](int payId) {
            if (!alive.expired()) onBought(payId);
        });
    initUI();
}

UIFormGiftShop_FirstPay::~UIFormGiftShop_FirstPay() = default;

void UIFormGiftShop_FirstPay::initUI() {
    PaymentLogic& pl = PaymentLogic::getInstance();
    registerBtn("bt2", PAY_ID_FIRST_VALUE_GIFT);
    registerBtn("bt3", PAY_ID_FIRST_SUPER_GIFT);
    onTap(this, "bt1", [this] {
        // The sale flag is read at the tap, not when the form is built, so a purchase made while
        // the form is open counts.
        if (PaymentLogic::getInstance().isPayIDEnable(PAY_ID_FIRST_VALUE_GIFT)) runExitCallback();
    });
    // Labels and buttons are numbered crosswise: "tb2" shows the price of the product that "bt3"
    // sells, and "tb3" that of "bt2".
    setText(this, "tb2", pl.getPayIDPrice(PAY_ID_FIRST_SUPER_GIFT));
    setText(this, "tb3", pl.getPayIDPrice(PAY_ID_FIRST_VALUE_GIFT));
}

void UIFormGiftShop_FirstPay::registerBtn(const std::string& button, PAY_ID id) {
    // The button is wired even when its product is sold; the refresh after it then hides it and
    // stops its touches.
    shopforms::wireBuyButton(this, getFormName(), button, id, lifeToken());
    refreshBtnState(button, id);
}

void UIFormGiftShop_FirstPay::refreshBtnState(const std::string& button, PAY_ID id) {
    auto* b = findChildByName<fw::UIButton>(getFormName(), button);
    if (!b) return;
    // The state comes from the sale flag alone, so the flag has to be changed before this method
    // is called.
    const bool forSale = PaymentLogic::getInstance().isPayIDEnable(id);
    b->setVisible(forSale);
    b->setEnableUserTouch(forSale);
}

void UIFormGiftShop_FirstPay::onBought(int payId) {
    showBought();
    PaymentLogic& pl = PaymentLogic::getInstance();
    // Buying the value gift leaves the form open, so the super gift can still be bought: only
    // "bt2" goes. The flag is cleared first because refreshBtnState reads it.
    if (payId == PAY_ID_FIRST_VALUE_GIFT) {
        pl.setPayIDEnable(PAY_ID_FIRST_VALUE_GIFT, false);
        refreshBtnState("bt2", PAY_ID_FIRST_VALUE_GIFT);
        return;
    }
    // With two products registered, whatever is not the value gift is the super gift, and its
    // purchase closes the form.
    pl.setPayIDEnable(PAY_ID_FIRST_SUPER_GIFT, false);
    ui().removePopUpFormByName(kFormName);
}

// ---- "gift_7" -------------------------------------------------------------------------------------

UIFormGiftShop_SuperDiscount::UIFormGiftShop_SuperDiscount(fw::CustomControlCreateFuncParameters&& params)
    : CreateSimpleT(std::move(params)) {
    // No product of the catalogue belongs to this poster by itself: whoever sells one through it names
    // it (sellProducts). A result for any other product, or for a product without an event, leaves it.
    initUI();
}

UIFormGiftShop_SuperDiscount::~UIFormGiftShop_SuperDiscount() = default;

void UIFormGiftShop_SuperDiscount::initUI() {
    // Nothing is captured: the tap only passes on the ad type, and this code does not close the
    // form itself.
    onTap(this, "bt1", [] { popBackAD(ADs::ENTER_FORM_GIFT_7); });
}

void UIFormGiftShop_SuperDiscount::sellProducts(const std::vector<PAY_ID>& ids) {
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // Until this is called the form is registered for no product, so onBought does not run from a
    // purchase.
    PaymentLogic::getInstance().registerPurchaseCallbacks(ids, this, [this, alive](int payId) {
        if (!alive.expired()) onBought(payId);
    });
}

void UIFormGiftShop_SuperDiscount::onBought(int) {
    ui().callUIRefreshFunctionsWithName("CancelFlyIcon2", false);  // the super-discount gift's fly icon
    // The product id is not used here: statistics and classification both receive 0, whichever of
    // the products passed to sellProducts was bought.
    GameInfoStats::getInstance().statsEvent(GameInfoStats::STATS_PAY, 0);
    PlayerClassify& classify = PlayerClassify::getInstance();
    classify.StartCheckEventByType(CLASSIFY_EVENT_PAY, 0);
    showBought();
    ui().callUIRefreshFunctionsWithName("UpdateMapSaleProducts", true);
    auto& config = fw::SingletonT<SuperDiscountGiftConfig>::getInstance();
    // Ends the offer in memory and in the store: the plan is switched off and the start time
    // becomes -1, so neither keeps its former value after a restart.
    config.setPopPlan(false);
    config.setButtonStartTimeStamp(-1);
    classify.setTimeStampForAnyPay(static_cast<int>(engine::WallClock::nowSeconds()));
    ui().removePopUpFormByName(kFormName);
}

void UIFormGiftShop_SuperDiscount::onExit() {
    fw::UICustomBase::onExit();
    // Done on leaving the scene, so the flag is cleared whether the offer was bought or just
    // closed.
    fw::SingletonT<SuperDiscountGiftConfig>::getInstance().setPopEnableByEveryDay(false);
}

// ---- "beginner" -----------------------------------------------------------------------------------

UIFormGiftShop_Beginner::UIFormGiftShop_Beginner(fw::CustomControlCreateFuncParameters&& params)
    : CreateSimpleT(std::move(params)) {
    // Recorded when the form is built, before any widget is looked up, so the offer counts as
    // shown even if the player closes it at once.
    BeginnerGiftConfig::getInstance().setLastPopBeginnerGiftDays();
    initUI();
}

UIFormGiftShop_Beginner::~UIFormGiftShop_Beginner() = default;

void UIFormGiftShop_Beginner::onEnter() { fw::UICustomBase::onEnter(); }

void UIFormGiftShop_Beginner::initUI() {
    onTap(this, "bt3", [] {});  // the offer is sold elsewhere: this button starts nothing
    onTap(this, "bt1", [] { popBackAD(ADs::ENTER_FORM_BEGINNER); });
    schedule([this](float dt) { updateCutdownTime(dt); }, 1.0f, "updateCutdownTime");
    // Fills the label without waiting a second for the first tick. It has to follow schedule: if
    // the time is already over, this call removes the timer, which must exist by then.
    updateCutdownTime(0);
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // The shake starts after a delay and only once; the token covers a form that is gone by then.
    scheduleOnce(
        [this, alive](float) {
            if (alive.expired()) return;
            fw::SoundManager::getInstance().playSound(kShakeSound, false, 1.0f);
            shakeNode(this, 0, kShakeSeconds);
        },
        kShakeDelay, "shakeOnce");
}

void UIFormGiftShop_Beginner::updateCutdownTime(float) {
    auto* label = findChildByName<fw::UILabelBase>(getFormName(), "tb1");
    if (!label) return;
    const int left = BeginnerGiftConfig::getInstance().getOverplusTimestamp();
    // With 1 second left the label shows it and the timer goes on. At the next tick the rest is 0,
    // so the label shows zero, the map is told and the timer stops.
    if (left >= 1) {
        label->setString(TimeSystem::formatTime(left, false, false, false));
        return;
    }
    // A rest below zero is shown as zero too, because the value passed is a fixed 0.
    label->setString(TimeSystem::formatTime(0, false, false, false));
    ui().callUIRefreshFunctionsWithName("UpdateMapSaleProducts", true);
    // Without this the map would be refreshed again every second for as long as the form stays
    // open.
    unschedule("updateCutdownTime");
}

// ---- "gift_6" -------------------------------------------------------------------------------------

UIFormDiscountGift::UIFormDiscountGift(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    initUI();
}

UIFormDiscountGift::~UIFormDiscountGift() = default;

void UIFormDiscountGift::initUI() {
    onTap(this, "bt1", [] {
        ui().callUIRefreshFunctionsWithName("RefreshForGamelayer", true);
        auto& store = engine::UserDefault::getInstance();
        // The key is asked for at the tap, not when the form opens. The flag is written only while
        // it is not yet true, so further taps leave the store as it is.
        const std::string key = TimeSystem::getInstance()->getTodayKey(kDayFlagSuffix);
        if (!store.getBoolForKey(key, false)) store.setBoolForKey(key, true);
    });
    onTap(this, "bt2", [] {});
}

// ---- "gift_9" and "gift_8" ------------------------------------------------------------------------

UIFormGiftShop_BigDiscount::UIFormGiftShop_BigDiscount(fw::CustomControlCreateFuncParameters&& params)
    : CreateSimpleT(std::move(params)) {
    initUI();
}

UIFormGiftShop_BigDiscount::~UIFormGiftShop_BigDiscount() = default;

void UIFormGiftShop_BigDiscount::initUI() {
    // Closes like the single-offer forms, the ad request first and the exit callback after it, but
    // no buy button is wired here.
    onTap(this, "bt1", [this] {
        popBackAD(ADs::ENTER_FORM_GIFT_9);
        runExitCallback();
    });
}

UIFormGiftShop_RemoveADGift::UIFormGiftShop_RemoveADGift(fw::CustomControlCreateFuncParameters&& params)
    : CreateSimpleT(std::move(params)) {
    initUI();
}

UIFormGiftShop_RemoveADGift::~UIFormGiftShop_RemoveADGift() = default;

void UIFormGiftShop_RemoveADGift::initUI() {
    // A poster: its buttons only look at whether ads show.
    for (const char* b : {"bt3", "bt2"}) onTap(this, b, [] { (void)ADs::getInstance().isAdsDisplay(); });
}

// ---- the shake ------------------------------------------------------------------------------------

void shakeNode(engine::Node* node, float elapsed, float duration) {
    if (!node) return;
    // Position and scale are saved at the call and put back at the end, so the node should be at
    // rest when the shake starts.
    const engine::Vec2 position = node->getPosition();
    const float scaleX = node->getScaleX();
    const float scaleY = node->getScaleY();
    // The time spent lives on the heap because the callback cannot change values it captured by
    // copy, and copies of the callback then share one count.
    auto spent = std::make_shared<float>(elapsed);
    node->schedule(
        [node, spent, duration, position, scaleX, scaleY](float dt) {
            *spent += dt;
            // Tested before the node is moved. From 0 with a duration of 0.5 and ticks of 0.25,
            // the first tick moves the node and the second restores it. An elapsed value at or
            // past the duration restores it on the first tick.
            if (*spent >= duration) {
                node->unschedule("updateShake");
                node->setPosition(position);
                node->setScaleX(scaleX);
                node->setScaleY(scaleY);
                return;
            }
            // x is drawn from 1 to 3 and y from 1 to 4, so neither is ever 0. y can turn negative
            // only together with x, because its draw is nested in that of x.
            int x = std::rand() % 3 + 1;
            int y = std::rand() % 4 + 1;
            if (std::rand() % 2 == 1) {
                x = -x;
                if (std::rand() % 2 == 1) y = -y;
            }
            node->setPosition(engine::Vec2(static_cast<float>(x), static_cast<float>(y)));
        },
        "updateShake");
}

}  // namespace qel
