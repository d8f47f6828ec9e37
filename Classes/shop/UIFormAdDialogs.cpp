/*
 * Runs two ad dialogs: a hint that leads to the remove-ads offer, and a form that asks for a
 * rewarded video. Both wire their buttons in initUI, called from the constructor, with callbacks
 * guarded by the form's life token where they use the form. The video's result does not come back
 * from the request itself: it arrives through the reward event that the constructor registers, and
 * onRewarded then shows the reward and closes the form.
 */
#include "shop/UIFormAdDialogs.h"

#include "data/analytics/GameInfoStats.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "shop/ADs.h"
#include "shop/PaymentLogic.h"
#include "shop/ShopFormTools.h"
#include "shop/UIFormRemoveAD.h"
#include "ui/CommonTools.h"

namespace qel {

// ---- "ad_tips" ---------------------------------------------------------------------------------------

UIFormAdTips::UIFormAdTips(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    initUI();
}

UIFormAdTips::~UIFormAdTips() = default;

void UIFormAdTips::initUI() {
    fw::UIBase* accept = findChildByName<fw::UIButton>(getFormName(), "bt1");
    fw::UIBase* later = findChildByName<fw::UIButton>(getFormName(), "bt2");
    fw::UIBase* never = findChildByName<fw::UIButton>(getFormName(), "bt3");
    if (!accept || !later || !never) return;  // all three or none
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    accept->setTouchEndCallback([this, alive](fw::UIBase*) {
        // this-> is needed: plain accept would name the local button pointer, not the method.
        if (!alive.expired()) this->accept();
    });
    // These callbacks work only on the tapped button and capture nothing of the form, so they need
    // no life token.
    for (fw::UIBase* b : {later, never}) b->setTouchEndCallback([](fw::UIBase* tapped) { tapped->setEnableUserTouch(false); });
}

void UIFormAdTips::accept() {
    // The button is switched off first, so a second tap cannot open the offer twice.
    if (fw::UIBase* b = findChildByName(getFormName(), "bt1")) b->setEnableUserTouch(false);
    ADs::getInstance().setIsFirstShowFull(true);
    fw::UIManager& m = fw::UIManager::getInstance();
    m.removePopUpFormByName("ad_tips");
    // The hint is already removed here, so this step uses only the manager and the new form. If
    // the form that opened is no UIFormRemoveAD, formOf gives null and no flag is set.
    if (auto* offer = shopforms::formOf<UIFormRemoveAD>(m.popUpFormByName("gift_4", false))) offer->autoOffer = true;
}

// ---- "watchad" ---------------------------------------------------------------------------------------

UIFormWatchAD::UIFormWatchAD(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    UserBehaviorAnalyze& behaviour = UserBehaviorAnalyze::getInstance();
    behaviour.recordADShowBehavior();
    behaviour.userBehaviorStats(SHOW_TVVIDEO);
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // Registered before the button is wired, so the result function is in place by the time a tap
    // can ask for a video.
    PaymentLogic::getInstance().registerEventCallback(kRewardEvent, this, [this, alive] {
        if (!alive.expired()) onRewarded();
    });
    initUI();
}

UIFormWatchAD::~UIFormWatchAD() = default;

void UIFormWatchAD::initUI() {
    auto* b = findChildByName<fw::UIButton>(getFormName(), "bt2");
    if (!b) return;
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    b->setTouchEndCallback([this, alive](fw::UIBase*) {
        if (!alive.expired()) watch();
    });
}

void UIFormWatchAD::watch() {
    auto* b = findChildByName<fw::UIButton>(getFormName(), "bt2");
    // The button's touch state doubles as the lock: it is read here and cleared just below, before
    // the request goes out.
    if (b && !b->getEnableUserTouch()) return;
    // One video at a time: a second tap asks for no second one.
    if (b) b->setEnableUserTouch(false);
    GameInfoStats::getInstance().statsClickEvent(1);
    UserBehaviorAnalyze::getInstance().userBehaviorStats(SHOW_TVVIDEO_CLICK);
    ADs::getInstance().showRewardADWithLoading(ADs::kFreeVideoTag, PaymentLogic::kFreeCoinsPlacement);
}

void UIFormWatchAD::onRewarded() {
    // The gold and the day's count were granted with the answered video (PaymentLogic).
    const RewardInfo gold{ITEM_GOLD, PaymentLogic::kFreeCoinsGold, false};
    CommonTools::get().sharedUI().showRewards({gold}, nullptr);
    runOutAction();
}

}  // namespace qel
