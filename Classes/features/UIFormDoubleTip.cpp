/*
 * Waits for one rewarded video and then grants the given rewards again. initWithReward() registers
 * for the video result and puts the button in place; a tap sets _videoRequested, and the result
 * handler calls grantDoubled() only while that flag is set and the result belongs to this
 * placement. grantDoubled() pays out, shows the goods in a new reward form and closes this one.
 */
#include "features/UIFormDoubleTip.h"

#include <utility>

#include "data/analytics/GameInfoStats.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "engine/base/Log.h"
#include "features/UIFormMailTip.h"
#include "ui/VideoOffers.h"

namespace qel {

namespace {
// Item types 1-6 and 11-13.
bool isBooster(int type) { return propKindOfItemType(type) >= 0; }
}  // namespace

UIFormDoubleTip::UIFormDoubleTip(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    UserBehaviorAnalyze::getInstance().recordADShowBehavior();
    // The layout's own copy of the video button's control is its template only: the button node brings
    // its own.
    if (fw::UIBase* templ = findChildByName(getFormName(), "or12")) templ->setVisible(false);
}

UIFormDoubleTip::~UIFormDoubleTip() = default;

UIFormDoubleTip* UIFormDoubleTip::fromPopUp(engine::Node* popUp) {
    if (!popUp) return nullptr;
    if (auto* form = dynamic_cast<UIFormDoubleTip*>(popUp)) return form;
    if (popUp->getChildren().empty()) return nullptr;
    return dynamic_cast<UIFormDoubleTip*>(popUp->getChildren().front());
}

// The result handler keeps its own copy of the rewards and of onDoubled, since the video ends long
// after this call has returned.
void UIFormDoubleTip::initWithReward(std::vector<RewardInfo> rewards, Callback onShown, Callback onVideoButton,
                                     Callback onDoubled) {
    if (onShown) onShown();
    GameInfoStats::getInstance().statsShowEvent(0);
    VideoOffers& offers = VideoOffers::get();
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    offers.registerVideoReward(kRewardEvent, this, [this, alive, rewards, onDoubled] {
        if (alive.expired()) return;
        // Placements 1, 8 and 9 share the event: only the result of the video this form started counts.
        if (!_videoRequested || !VideoOffers::get().isVideoResultFor(kPlacement)) return;
        grantDoubled(rewards, onDoubled);
    });
    // The button stays spent after the first tap: _videoRequested is cleared only by the grant,
    // which sets _granted at the same moment.
    _videoButton = offers.createVideoButton([this, alive, onVideoButton] {
        if (alive.expired() || _videoRequested || _granted) return;  // one video per offer
        _videoRequested = true;
        if (_videoButton && !_videoButton->getChildren().empty())
            if (auto* control = dynamic_cast<fw::UIBase*>(_videoButton->getChildren().front())) control->setTouchEnable(false);
        if (onVideoButton) onVideoButton();
        VideoOffers::get().showRewardVideo("freevideo", kPlacement);
    });
    if (!_videoButton) return;
    if (fw::UIBase* holder = findChildByName(getFormName(), "or13")) {
        holder->addChild(_videoButton);
    } else {
        _videoButton = nullptr;  // autoreleased: nowhere to show it
    }
}

void UIFormDoubleTip::grantDoubled(const std::vector<RewardInfo>& rewards, const Callback& onDoubled) {
    // The guard is set before anything else runs, so a second result, or a call made from within
    // onDoubled, finds it and grants nothing.
    if (_granted) return;
    _granted = true;
    _videoRequested = false;
    fw::UIManager::getInstance().removeUIRefreshByNameFunction(this);
    if (onDoubled) onDoubled();
    setTouchEnable(false);
    GameInfoStats::getInstance().statsEvent(6, 0);
    GameData* data = GameData::getInstance();
    data->doubleCount = static_cast<int8_t>(data->getDoubleCount() + 1);
    data->save(GAME_DATA_SAVE_DOUBLE);
    std::vector<RewardInfo> granted;
    for (const RewardInfo& r : rewards) {
        // The same time-limited mark goes into the save and into the list for the reward form, so
        // the display matches what was granted.
        const bool timeLimited = isBooster(r.type);
        data->setHaving(r.type, r.count, timeLimited);
        granted.emplace_back(r.type, r.count, timeLimited);
    }
    fw::UIManager& ui = fw::UIManager::getInstance();
    fw::UIBase* popUp = ui.popUpFormByName(UIFormMailTip::kFormName, false);
    if (UIFormMailTip* tip = UIFormMailTip::fromPopUp(popUp)) {
        // The third argument, false, is the doubling offer: it ends the chain, as closing that
        // form opens no further "ad_double". If no form opens, the goods are granted all the same.
        tip->initWithRewardData(std::move(granted), false, false, false);
    } else if (popUp) {
        engine::logError("ad_double: \"%s\" opened without its form class; it is closed", UIFormMailTip::kFormName);
        ui.removePopUpFormByName(UIFormMailTip::kFormName);
    }
    runOutAction();
}

}  // namespace qel
