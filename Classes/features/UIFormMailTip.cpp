/*
 * Displays rewards that were granted elsewhere; nothing here adds goods to the player's data. A
 * fill builds the cells, the money counter and the collect button, and collecting releases the
 * held-back coin counters, waits, optionally opens the doubling offer and runs the out action.
 * Fills add up: a second one adds cells and extends _granted. The flag _closing makes sure the
 * counters are released once, whether the form is collected or removed in another way.
 */
#include "features/UIFormMailTip.h"

#include <memory>
#include <utility>

#include "data/player/GameData.h"
#include "data/rundata/RDItemData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/base/Log.h"
#include "features/UIFormDoubleTip.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"
#include "ui/MoneyShowNode.h"
#include "ui/RewardFormat.h"

namespace qel {

namespace {

// The name under which a cell's icon player is stored, so that createItemList finds a player
// already in the holder and reuses it.
const char* const kItemPlayerName = "itemAni";
constexpr int kCellZ = 1;
constexpr float kSingleCellScale = 1.25f;

// Item types 1-6 and 11-13.
bool isBooster(int type) { return propKindOfItemType(type) >= 0; }
bool isCurrency(int type) { return type == ITEM_GOLD || type == ITEM_SECONDARY_GOLD; }
bool isItem(int type) { return isBooster(type) || type == ITEM_BOUNDLESS_POWER || type == ITEM_POWER; }

const Item* itemRecord(ItemType type) {
    auto* items = RunDataManager::getInstance().getTable<RDItemData>(RunDataManager::ITEM);
    return items ? items->getItemByType(type) : nullptr;
}

}  // namespace

UIFormMailTip::UIFormMailTip(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {}

UIFormMailTip::~UIFormMailTip() = default;

namespace {
// The coins have arrived: the home counter's hold-back tag goes, whoever set it, and every counter that
// is not held back counts up.
void releaseCounters() {
    // The tag has to go before the refresh calls, otherwise the home counter would still be held
    // back when they reach it.
    MoneyShowNode::removeControlRollTag(MoneyShowNode::kMainMenuTag);
    fw::UIManager& ui = fw::UIManager::getInstance();
    ui.callUIRefreshFunctionsWithName("updateCoinUI", true);
    ui.callUIRefreshFunctionsWithName("UpdateSecondaryGoldUI", true);
}
}  // namespace

void UIFormMailTip::onExit() {
    // Covers a form that leaves without a tap on collect: the counters would otherwise stay held
    // back. After uiaction() the flag is set and this is skipped.
    if (!_closing) {
        _closing = true;
        releaseCounters();
    }
    CreateSimpleT::onExit();
}

UIFormMailTip* UIFormMailTip::fromPopUp(engine::Node* popUp) {
    if (!popUp) return nullptr;
    if (auto* form = dynamic_cast<UIFormMailTip*>(popUp)) return form;
    if (popUp->getChildren().empty()) return nullptr;
    return dynamic_cast<UIFormMailTip*>(popUp->getChildren().front());
}

// For a pop-up that others also use: returns false and changes nothing when the node does not hold
// this form. The fill it makes is neither doubled nor followed by an offer.
bool UIFormMailTip::fillSharedPopUp(engine::Node* popUp, const std::vector<RewardInfo>& rewards) {
    UIFormMailTip* form = fromPopUp(popUp);
    if (!form) return false;
    form->initWithRewardData(rewards, false, false, false);
    return true;
}

void UIFormMailTip::initWithRewardInfo(RewardInfo reward, bool doubled, bool offerDouble, bool) {
    initWithRewardData({reward}, doubled, offerDouble, false);
}

// Only stores the callbacks; they are handed to the doubling form when this one closes, so they
// must be registered before the player collects.
void UIFormMailTip::registerStatsCallback(Callback onOfferShown, Callback onVideoButton, Callback afterDoubled) {
    _onOfferShown = std::move(onOfferShown);
    _onVideoButton = std::move(onVideoButton);
    _afterDoubled = std::move(afterDoubled);
}

// "doubled" affects only the display, which lists each reward twice. The last parameter is not
// used.
void UIFormMailTip::initWithRewardData(std::vector<RewardInfo> rewards, bool doubled, bool offerDouble, bool) {
    const std::string& form = getFormName();
    std::vector<RewardInfo> list;
    // Entries with count 0 get no cell and are left out of _granted too, so they cannot appear in
    // a later offer.
    for (const RewardInfo& r : rewards)
        if (r.count != 0) list.push_back(r);
    _granted.insert(_granted.end(), list.begin(), list.end());
    std::vector<RewardInfo> shown = list;
    if (doubled) {
        shown.insert(shown.end(), list.begin(), list.end());
        // Set by a doubled fill and not cleared by a later plain one, so the mark "tb24" stays
        // visible.
        _doubledDisplay = true;
    }
    if (fw::UIBase* e = findChildByName(form, "tb24")) e->setVisible(_doubledDisplay);

    const int n = static_cast<int>(list.size());
    // There must be one position for each shown entry: three rewards doubled make six cells, and
    // the loop below reads offsets 0 to 5.
    _cellOffsets = doubled ? CommonTools::getPosWithCount(n, n) : CommonTools::getPosWithCount(n);
    int goldSum = 0, secondSum = 0;
    if (fw::UIBase* cells = findChildByName(form, "or6")) {
        cells->setVisible(true);
        for (size_t i = 0; i < shown.size(); ++i) {
            const RewardInfo& r = shown[i];
            if (isCurrency(r.type)) {
                // The sums run over the shown list, so 100 gold in a doubled display counts up as
                // 200. The two flags stay set across fills.
                _hasCurrency = true;
                (r.type == ITEM_GOLD ? goldSum : secondSum) += r.count;
            } else if (isItem(r.type)) {
                _hasItem = true;
            }
            fw::UIBase* cell = createItemList(r);
            if (!cell) continue;
            cell->setPosition(_cellOffsets[i]);
            cells->addChild(cell, kCellZ);
            if (shown.size() == 1) cell->setScale(kSingleCellScale);
        }
    }

    if (_hasCurrency) {
        // A second fill adds its cells; the counter stays the one made first.
        if (!_moneyNode) {
            _moneyNode = MoneyShowNode::create(goldSum, secondSum, false);
            if (_moneyNode) {
                _moneyNode->setControlTag(MoneyShowNode::kMailGetTag);
                if (fw::UIBase* holder = findChildByName(form, "or27")) {
                    holder->addChild(_moneyNode);
                } else {
                    _moneyNode = nullptr;  // autoreleased: nowhere to show it
                }
            }
        }
    } else if (fw::UIBase* e = findChildByName(form, "or28")) {
        e->setVisible(false);
    }
    for (const char* name : {"or25", "or29"})
        if (fw::UIBase* e = findChildByName(form, name)) e->setVisible(_hasItem);

    if (auto* collect = findChildByName<fw::UIButton>(form, "bt5")) {
        // The button appears at once but takes touches only after kCollectDelay, so a tap meant
        // for the previous screen does not close the form unseen.
        collect->setEnableUserTouch(false);
        collect->setVisible(true);
        collect->scheduleOnce([collect](float) { collect->setEnableUserTouch(true); }, kCollectDelay, "delay");
        std::weak_ptr<fw::NullClass> alive = lifeToken();
        collect->setTouchEndCallback([this, alive, shown, offerDouble, collect](fw::UIBase*) {
            if (alive.expired()) return;
            setTouchEnable(false);
            collect->setVisible(false);
            uiaction(shown, offerDouble);
        });
    }
    if (auto* b = findChildByName<fw::UIButton>(form, "bt6")) b->setEnableUserTouch(false);
}

fw::UIBase* UIFormMailTip::createItemList(RewardInfo reward) {
    fw::UIBase* cell = fw::UIManager::getInstance().createUIControlByName(kCellLayout, kCellControl, true);
    // The only case that returns null, and callers skip that entry. A type without an item record
    // still gives a cell, just without icon and count.
    if (!cell) {
        engine::logError("mail_get: the reward cell %s/%s cannot be made", kCellLayout, kCellControl);
        return nullptr;
    }
    const Item* item = itemRecord(reward.type);
    if (!item) return cell;
    const std::string& layout = cell->getFormName();
    const bool booster = isBooster(reward.type);
    if (fw::UIBase* holder = cell->findChildByName(layout, "tb1")) {
        auto* player = dynamic_cast<fw::AniPlayer*>(holder->getChildByName(kItemPlayerName));
        if (player) {
            player->resetAnimation(booster ? item->picture : item->secondPicture);
        } else {
            // A booster shows its timed picture and action only when its flag is set; the same
            // booster without the flag looks like any other reward.
            const bool timed = booster && reward.flag;
            player = fw::AniPlayer::create(timed ? item->picture : item->secondPicture);
            if (player) {
                if (engine::FiniteTimeAction* a = fw::TavoActionDataManager::getInstance().getGameActionBy(
                        timed ? kBoosterTimedAction : kRewardIconAction))
                    player->runAction(a);
                const engine::Size size = holder->getContentSize();
                player->setPosition(engine::Vec2(size.width / 2, size.height / 2));
                player->setName(kItemPlayerName);
                holder->addChild(player);
            }
        }
    }
    if (auto* count = cell->findChildByName<fw::UILabelBase>(layout, "tb2")) count->setString(rewardCountText(reward));
    return cell;
}

void UIFormMailTip::uiaction(std::vector<RewardInfo> shown, bool offerDouble) {
    setTouchEnable(false);
    // Set before the release, so that onExit() does not release the counters a second time.
    _closing = true;
    releaseCounters();
    // The doubled display shows the grant twice; the offer doubles what was granted.
    std::vector<RewardInfo> offer = _doubledDisplay ? _granted : std::move(shown);
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    scheduleOnce(
        [this, alive, offer, offerDouble](float) {
            if (alive.expired()) return;
            // The offer opens before the out action starts, while this form and its stored
            // callbacks still exist. The delay depends on whether currency was shown, as the
            // counter is then running.
            if (offerDouble) popADDoubleForm(offer);
            runOutAction();
        },
        _hasCurrency ? kCloseDelayWithCurrency : kCloseDelay, "delaytime");
}

void UIFormMailTip::popADDoubleForm(std::vector<RewardInfo> rewards) {
    // Without a video to show there is no offer; the caller runs the out action either way.
    if (!GameData::platform().hasRewardAd("freevideo")) return;
    fw::UIManager& ui = fw::UIManager::getInstance();
    fw::UIBase* popUp = ui.popUpFormByName(UIFormDoubleTip::kFormName, false);
    UIFormDoubleTip* offer = UIFormDoubleTip::fromPopUp(popUp);
    if (!offer) {
        // An offer without its class could never grant: it does not stay on the screen.
        if (popUp) {
            engine::logError("mail_get: \"%s\" opened without its form class; it is closed", UIFormDoubleTip::kFormName);
            ui.removePopUpFormByName(UIFormDoubleTip::kFormName);
        }
        return;
    }
    // initWithReward takes its arguments by value, so the offer owns its rewards and callbacks and
    // does not depend on this form, which closes next.
    offer->initWithReward(std::move(rewards), _onOfferShown, _onVideoButton, _afterDoubled);
}

// Swaps the displayed cells only: _granted, the counter and the collect button keep what the last
// fill gave them.
void UIFormMailTip::exchangeItemList(std::vector<RewardInfo> rewards) {
    fw::UIBase* cells = findChildByName(getFormName(), "or6");
    if (!cells) return;
    // A copy of the child list, taken before the new cells are added, so that only the old ones
    // are tagged and hidden.
    const std::vector<engine::Node*> old(cells->getChildren().begin(), cells->getChildren().end());
    for (size_t i = 0; i < old.size(); ++i) {
        // The tags 0, 1, 2 and so on identify the old cells for the queued removal. Until it runs
        // they are only hidden, so old and new never show together.
        old[i]->setTag(static_cast<int>(i));
        old[i]->setVisible(false);
    }
    _cellOffsets = CommonTools::getPosWithCount(static_cast<int>(rewards.size()));
    for (size_t i = 0; i < rewards.size(); ++i) {
        fw::UIBase* cell = createItemList(rewards[i]);
        if (!cell) continue;
        cell->setPosition(_cellOffsets[i]);
        cells->addChild(cell, kCellZ);
        if (rewards.size() == 1) cell->setScale(kSingleCellScale);
    }
    const int count = static_cast<int>(old.size());
    // The token belongs to the container, the one object the queued job touches, and not to the
    // form.
    std::weak_ptr<fw::NullClass> alive = cells->lifeToken();
    fw::Tools::pushFunctionToTavoThread([cells, alive, count] {
        if (alive.expired()) return;
        for (int tag = count; tag >= 0; --tag)
            if (engine::Node* c = cells->getChildByTag(tag)) c->removeFromParent();
    });
}

}  // namespace qel
