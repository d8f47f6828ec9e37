/*
 * Wires the tap of each gift form to a claim that takes effect once. Each constructor runs
 * initUI(), which hangs the claim on a button through onceOnTap(). The two mail forms leave the
 * rewards to MailSystem and then show the mail notice. The notification form takes its rewards
 * from FeatureServices first; what follows is display only, a chain of after() timers and
 * flyItem() callbacks that ends in close(). Both a finished flight and the time limit lead to
 * close(), so closing_ lets just the first one act.
 */
#include "features/GiftForms.h"

#include <string>

#include "data/analytics/GameInfoStats.h"
#include "data/player/GameData.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/platform/FileUtils.h"
#include "features/FeatureServices.h"
#include "features/MailSystem.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"
#include "ui/MoneyShowNode.h"

namespace qel {

namespace {

void mailNotice() {
    fw::UIManager::getInstance().popUpFormByName("tips_9", false);
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName("RefreshOptionUITip", true);
}

// The button of the form runs fn at its tap and takes no touch after it (a claim happens once); fn runs
// only while the form lives.
void onceOnTap(fw::UIBase* form, const char* button, std::function<void()> fn) {
    auto* b = form->findChildByName<fw::UIButton>(form->getFormName(), button);
    if (!b) return;
    // The callback holds a weak reference because fn captures the form as a raw pointer: once the
    // token has expired, fn must not run.
    std::weak_ptr<fw::NullClass> alive = form->lifeToken();
    b->setTouchEndCallback([alive, fn = std::move(fn)](fw::UIBase* tapped) {
        if (alive.expired()) return;
        // Touch goes off before fn runs, since fn may remove the form and the button with it.
        tapped->setEnableUserTouch(false);
        fn();
    });
}

// The first reward with the largest count among those the filter takes (the first taken one when no
// count is above 0); -1 when it takes none.
template <class Filter>
int largestOf(const RewardList& rewards, Filter take) {
    int best = -1;
    for (size_t i = 0; i < rewards.size(); ++i) {
        if (!take(rewards[i])) continue;
        // The best < 0 test comes first so that -1 is never used as an index. Counts 5, 9, 9 give
        // index 1: the second 9 is not greater, so the earlier one stays.
        if (best < 0 || rewards[i].count > rewards[static_cast<size_t>(best)].count) best = static_cast<int>(i);
    }
    return best;
}

}  // namespace

// ---- "gift_5" ----------------------------------------------------------------------------------------

UIFormNewVerGift::UIFormNewVerGift(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    initUI();
}

UIFormNewVerGift::~UIFormNewVerGift() = default;

void UIFormNewVerGift::initUI() {
    onceOnTap(this, "bt2", [this] { claim(); });
}

// The entry of the running version in newVerGiftGet decides: false means waiting, true means
// claimed, and no entry counts as nothing to claim. A second call finds true and returns false
// without a mail.
bool UIFormNewVerGift::claim() {
    GameData* gd = GameData::getInstance();
    auto entry = gd->newVerGiftGet.find(gd->appVersion);
    // The gift of a version comes once: without a waiting entry there is nothing to mail.
    const bool waiting = entry != gd->newVerGiftGet.end() && !entry->second;
    if (waiting) {
        // Marked before the mail goes out and saved below, so the entry and the mail change in the
        // same call.
        entry->second = true;
        MailSystem::getInstance().sendMail(MailSystem::MAIL_NEW_VERSION);
        mailNotice();
        gd->save(GAME_DATA_SAVE_NEW_VER_GIFT);
    } else {
        engine::logWarning("gift_5: the gift of version %s was claimed before; no mail", gd->appVersion.c_str());
    }
    // The form leaves in both cases; only the return value and the log tell them apart.
    runOutAction();
    return waiting;
}

// ---- "gift_3" ----------------------------------------------------------------------------------------

UIFormReturnGift::UIFormReturnGift(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    initUI();
}

UIFormReturnGift::~UIFormReturnGift() = default;

void UIFormReturnGift::initUI() {
    // Cleared when the form is built, not at the claim, so closing the form without a tap also
    // uses up the offer.
    GameData::getInstance()->returnGiftPending = false;  // offered once per return
    onceOnTap(this, "bt2", [this] { claim(); });
}

void UIFormReturnGift::claim() {
    // claim() is public, so the button's own touch lock does not cover a direct call; this flag
    // does.
    if (claimed_) return;
    claimed_ = true;
    GameData* gd = GameData::getInstance();
    gd->save(GAME_DATA_SAVE_GOLD);
    gd->save(GAME_DATA_SAVE_PROPS);
    GameInfoStats::getInstance().statsEvent(GameInfoStats::STATS_RETURN_GIFT, 0);
    MailSystem::getInstance().sendMail(MailSystem::MAIL_RETURN_GIFT);
    mailNotice();
    fw::UIManager::getInstance().removePopUpFormByName("gift_3");
}

// ---- "back_gift" -------------------------------------------------------------------------------------

UIFormReturnGift_Notification::UIFormReturnGift_Notification(fw::CustomControlCreateFuncParameters&& params)
    : CreateSimpleT(std::move(params)) {
    initUI();
}

UIFormReturnGift_Notification::~UIFormReturnGift_Notification() = default;

void UIFormReturnGift_Notification::initUI() {
    if (fw::UIBase* holder = findChildByName(getFormName(), "or6"))
        if (MoneyShowNode* counter = MoneyShowNode::create(0, 0, false)) holder->addChild(counter);
    onceOnTap(this, "bt1", [this] { rewardCallback(); });
    fw::UIBase* row = findChildByName(getFormName(), "or8");
    if (!row) return;
    // These rewards are only looked at for the preview icons. The grant happens in
    // rewardCallback(), which asks for the list again.
    const RewardList rewards = FeatureServices::get().pendingNotificationRewards();
    const std::vector<engine::Vec2> at = CommonTools::getPosWithCount(static_cast<int>(rewards.size()));
    // Stops at the shorter of the two lists, so a reward without a layout position gets no icon
    // here.
    for (size_t i = 0; i < rewards.size() && i < at.size(); ++i) {
        engine::Node* icon = CommonTools::get().host().makeIcon(rewards[i].type, rewards[i].flag);
        if (!icon) continue;
        icon->setPosition(at[i]);
        row->addChild(icon);
        const std::string text = "x" + std::to_string(rewards[i].count);
        // The bitmap digits where the game has them, else the layout's plain font.
        engine::Label* count = engine::FileUtils::getInstance().isFileExist(kCountFont)
                                   ? engine::Label::createWithBMFont(kCountFont, text)
                                   : nullptr;
        if (!count) count = engine::Label::createWithTTF(text, "fonts/arial.ttf", 40);
        if (count) {
            count->setPosition(30, -30);
            // The count is a child of the icon, so its position is relative to the icon and it
            // moves along with it.
            icon->addChild(count, 1);
        }
    }
}

// Showing sets "or6" visible before its enter action starts. Hiding only starts the out action and
// leaves the visible flag alone, so the action can still be seen.
void UIFormReturnGift_Notification::showCoinGroup(bool show) {
    fw::UIBase* coins = findChildByName(getFormName(), "or6");
    if (!coins) return;
    if (show) {
        coins->setVisible(true);
        coins->runEnterAction();
    } else {
        coins->runOutAction();
    }
}

// "or13" and "or10" are opposites, and "or9" follows finished alone. (false, false) shows "or10"
// and "or9", (true, false) shows "or13" and "or9", and (false, true) leaves just "or10".
void UIFormReturnGift_Notification::showItemGroup(bool itemsArrived, bool finished) {
    if (fw::UIBase* e = findChildByName(getFormName(), "or13")) e->setVisible(itemsArrived);
    if (fw::UIBase* e = findChildByName(getFormName(), "or10")) e->setVisible(!itemsArrived);
    if (fw::UIBase* e = findChildByName(getFormName(), "or9")) e->setVisible(!finished);
}

void UIFormReturnGift_Notification::after(float seconds, std::function<void()> fn) {
    // The form's own timer: it goes with the form, so nothing runs on a form that has closed (icons that
    // leave with the form ask for none).
    if (!isRunning()) return;
    // The running number gives each delay a key of its own ("backGift0", "backGift1"), because
    // several of them wait at the same time.
    scheduleOnce([fn = std::move(fn)](float) { fn(); }, seconds, "backGift" + std::to_string(timers_++));
}

void UIFormReturnGift_Notification::close() {
    // Reached from the last flight and from the time limit; the second caller stops here, so the
    // out action starts once.
    if (closing_) return;
    closing_ = true;
    runOutAction();
    // Should the out action not take the form away, the stack still loses it.
    after(1.f, [] { fw::UIManager::getInstance().removePopUpFormByName("back_gift"); });
}

void UIFormReturnGift_Notification::rewardCallback() {
    if (claimed_) return;
    claimed_ = true;
    // Read before the grant below, as the gold label later rolls up from this amount.
    const int goldBefore = GameData::getInstance()->gold;
    // Everything is granted (and the notifications remembered) before one icon flies: an icon that
    // never arrives, or a form closed early, loses nothing.
    granted_ = FeatureServices::get().takeNotificationRewards();
    // With nothing granted there is no flight whose end could close the form, so it closes right
    // away.
    if (granted_.empty()) {
        close();
        return;
    }
    // Set before any flight starts, so the form closes even if no flight callback ever comes.
    after(kCloseAfter, [this] { close(); });

    const int n = static_cast<int>(granted_.size());
    const std::vector<engine::Vec2> at = CommonTools::getPosWithCount(n);
    // Three roles are picked by index. For gold 100, an item x3 and an item x5, largest is 0,
    // largestItem is 2 and firstItem is 1: the gold's flight closes the form, the x5 flight resets
    // the item group, and the x3 flight opens it.
    const int largest = largestOf(granted_, [](const RewardInfo&) { return true; });
    const int largestItem = largestOf(granted_, [](const RewardInfo& r) { return r.type != ITEM_GOLD; });
    const int firstItem = [&] {
        for (int i = 0; i < n; ++i)
            if (granted_[static_cast<size_t>(i)].type != ITEM_GOLD) return i;
        return -1;
    }();
    const bool single = n >= 2;
    for (int i = 0; i < n; ++i) {
        const RewardInfo reward = granted_[static_cast<size_t>(i)];
        // A reward beyond the layout positions still flies, with a default offset.
        const engine::Vec2 offset = i < static_cast<int>(at.size()) ? at[static_cast<size_t>(i)] : engine::Vec2();
        if (reward.type != ITEM_GOLD) {
            if (i == firstItem) showItemGroup(false, false);
            // Captures copies, because the loop's locals are gone when the timer fires 0.55
            // seconds later.
            after(kFlyDelay, [this, reward, offset, single, i, firstItem, largest, largestItem] {
                auto lastDone = [this, i, largest, largestItem] {
                    // Half a second after the largest item's flight ends the group returns to its
                    // waiting look. If that item is also the largest reward, the finished look and
                    // close() follow at one second.
                    if (i == largestItem) after(0.5f, [this] { showItemGroup(false, false); });
                    if (i == largest)
                        after(1.f, [this] {
                            showItemGroup(false, true);
                            close();
                        });
                };
                auto firstArrived = [this, i, firstItem] {
                    if (i == firstItem) showItemGroup(true, false);
                };
                CommonTools::get().flyItem(reward, this, "or8", "or13", nullptr, lastDone, firstArrived, offset, single,
                                           nullptr);
            });
        } else {
            showCoinGroup(true);
            after(kFlyDelay, [this, reward, offset, i, largest, goldBefore] {
                // Rolls "tb3" from the old amount to the gold held when this runs: 100 before and
                // 150 now rolls 100 to 150. Each gold reward starts again from the same
                // goldBefore.
                auto firstDone = [this, goldBefore] {
                    if (auto* label = findChildByName<fw::UILabelFNT>(getFormName(), "tb3")) {
                        label->rollSteps = 30;
                        label->setString(goldBefore, GameData::getInstance()->gold,
                                         [](int v) { return std::to_string(v); });
                    }
                };
                auto lastDone = [this, i, largest] {
                    showCoinGroup(false);
                    // Each gold flight hides the coin group at its end, but only the one with the
                    // largest count goes on to close the form.
                    if (i == largest)
                        after(1.f, [this] {
                            showItemGroup(false, true);
                            close();
                        });
                };
                CommonTools::get().flyItem(reward, this, "or8", "or7", firstDone, lastDone, nullptr, offset, false,
                                           nullptr);
            });
        }
    }
}

}  // namespace qel
