/*
 * Supplies the default services that do real work, by handing each request to the UI manager, the
 * shared UI or an animation player. Callers reach them through get(), and an object installed with
 * set() replaces them by overriding.
 */
#include "map/HomeServices.h"

#include "engine/base/Log.h"
#include "map/StarAwardNode.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/ui/UIManager.h"
#include "ui/CommonTools.h"
#include "ui/SharedUI.h"

namespace qel {

namespace {
// A function-local static is initialised on first use, so set() works even during static
// initialisation elsewhere.
HomeServices*& installed() {
    static HomeServices* s = nullptr;
    return s;
}
}  // namespace

// The choice is made on each call; a reference kept across set() still points to the earlier
// object.
HomeServices& HomeServices::get() {
    static HomeServices fallback;
    return installed() ? *installed() : fallback;
}

void HomeServices::set(HomeServices* services) { installed() = services; }

void HomeServices::registerPaymentEvent(const std::string& event, fw::UIBase* owner, std::function<void()> fn) {
    fw::UIManager::getInstance().registerUIRefreshFunctionWithName(event, owner, std::move(fn));
}

engine::Node* HomeServices::createStarAward() { return StarAwardNode::create(); }

// Makes no video offer: the three statistics callbacks never run, and only onClosed is passed on.
bool HomeServices::showRewardWithOffer(const RewardInfo& reward, bool offerDouble, std::function<void()> shown,
                                       std::function<void()> pressed, std::function<void()> doubled,
                                       std::function<void()> onClosed) {
    (void)offerDouble, (void)shown, (void)pressed, (void)doubled;
    return showReward(reward, std::move(onClosed));
}

fw::UIBase* HomeServices::popUpForm(const std::string& name) {
    return fw::UIManager::getInstance().popUpFormByName(name, false);
}

bool HomeServices::showReward(const RewardInfo& reward, std::function<void()> onClosed) {
    return CommonTools::get().sharedUI().showRewards(RewardList{reward}, std::move(onClosed));
}

engine::Node* HomeServices::createFlyIcon(int id) {
    return fw::AniPlayer::create("icon_fly", id, 0, true, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD);
}

}  // namespace qel
