/*
 * Shows a single reward, grants it when the player taps the button and then plays its way to the
 * counter. Filling the tip decides the picture, the count text, whether a double offer is allowed
 * and whether a coin counter exists. The tap grants first and then takes one of two routes:
 * collectItem showers several coins, uiaction flies one item. Both end in finish, also when there
 * is nothing to fly, and finish calls the opener's callback, may open the double offer and closes
 * the tip. Touch stays off from the tap on, so a route that skipped finish would leave the tip
 * stuck.
 */
#include "features/UIFormPropTip.h"

#include <algorithm>

#include "data/analytics/GameInfoStats.h"
#include "data/player/GameData.h"
#include "data/rundata/RDItemData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/ActionColor.h"
#include "engine/actions/ActionCompose.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionPath.h"
#include "engine/actions/ActionTransform.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "features/DailyServices.h"
#include "features/PopUpForm.h"
#include "features/UIFormDoubleTip.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleNodes.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"
#include "ui/MoneyShowNode.h"
#include "ui/RewardFormat.h"

namespace qel {

namespace {

const char* const kFlySound = "sounds/ui_mark_fly.mp3";

// Item types 1-6 and 11-13.
bool isBooster(int type) { return propKindOfItemType(type) >= 0; }

// Null when the table or the item's record is missing, so the callers check it before use.
const Item* itemOf(ItemType type) {
    auto* items = RunDataManager::getInstance().getTable<RDItemData>(RunDataManager::ITEM);
    return items ? items->getItemByType(type) : nullptr;
}

void show(fw::UIBase* e, bool on) {
    if (e) e->setVisible(on);
}

// Goes through world space, so elements from different branches of the form can be compared in one
// parent's coordinates. The point is the element's own origin, not its centre.
engine::Vec2 positionIn(engine::Node* parent, engine::Node* element) {
    return parent->convertToNodeSpace(element->convertToWorldSpace(engine::Vec2(0, 0)));
}

}  // namespace

UIFormPropTip::UIFormPropTip(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {}

UIFormPropTip::~UIFormPropTip() = default;

UIFormPropTip* UIFormPropTip::fromPopUp(engine::Node* popUp) { return popUpFormOf<UIFormPropTip>(popUp); }

// Both conditions count: gold from the time-limited opener is still granted as an ordinary item.
// Picture, grant, flight and double offer all ask here, so they agree on the kind of reward.
bool UIFormPropTip::timeLimited(ItemType item) const { return _origin == FROM_UI_TIME_LIMITED && isBooster(item); }

void UIFormPropTip::initWithTypeAndCount(ItemType item, int count, bool offerDouble, FromUIName origin, Callback done) {
    // Has to be set before anything below, because timeLimited reads it when the picture is
    // chosen.
    _origin = origin;
    GameData* gd = GameData::getInstance();
    // The offer is allowed only if the opener wants it, the cool-down has fully passed and the
    // day's limit is not reached. Whether a video is ready is asked later, in popDoubleTip.
    _offerDouble = offerDouble && engine::WallClock::nowSeconds() - gd->lastDoubleTime >= kDoubleCoolDownSeconds &&
                   static_cast<int8_t>(gd->getDoubleCount()) < kDoublesPerDay;
    const bool currency = item == ITEM_GOLD || item == ITEM_SECONDARY_GOLD;
    fw::UIBase* counterHolder = findChildByName(getFormName(), "or9");
    // The coin presentation of another item (initWithCoinAction) flies to the counter as well.
    if ((currency || _coinPresentation) && counterHolder && !_moneyNode) {
        // Having a counter also switches on the coin presentation, so a plain gold tip ends in
        // collectItem. If no counter can be made, gold goes through uiaction instead, finds no
        // target there and ends without a flight.
        if ((_moneyNode = MoneyShowNode::create(0, 0, false))) {
            counterHolder->addChild(_moneyNode);
            _coinPresentation = true;
        }
    }
    if (fw::UIBase* box = findChildByName(getFormName(), "or12")) {
        if (item == ITEM_GOLD) {
            box->setVisible(false);
        } else {
            // This is the resting state for anything but gold; uiaction swaps the two elements
            // during the flight and swaps them back after it.
            box->setVisible(true);
            show(findChildByName(getFormName(), "or11"), true);
            show(findChildByName(getFormName(), "or13"), false);
        }
    }
    playAniForCoinAction();
    const Item* record = itemOf(item);
    if (fw::UIBase* holder = findChildByName(getFormName(), "tb2")) {
        // Filling the tip a second time would otherwise lay one picture over another.
        holder->removeChildByName("item");
        if (record) {
            const fw::AnimationID& id = timeLimited(item) ? record->picture : record->anim1;
            if (fw::AniPlayer* p = fw::AniPlayer::create(id.aniID, id.actionID, 0, true, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD)) {
                p->setName("item");
                holder->addChild(p);
            }
        }
    }
    if (record)
        if (auto* label = findChildByName<fw::UILabelFNT>(getFormName(), "tb3"))
            label->setString(rewardCountText({item, count, false}));
    initUIControl(item, count, std::move(done));
}

// The flag must be set before the fill, which reads it to decide whether an item other than gold
// gets a counter. This route never offers a double and has no callback.
void UIFormPropTip::initWithCoinAction(ItemType item, int count, bool coinPresentation) {
    _coinPresentation = coinPresentation;
    initWithTypeAndCount(item, count, false, FROM_UI_COIN_ACTION, nullptr);
}

void UIFormPropTip::playAniForCoinAction() { refreshUIStateForCoinAction(true); }

// waiting means that the reward has not been collected yet: the counter side and "bt2" are active
// and "bt5" is off. For "bt2" only the touch changes here; its visibility is set by initUIControl.
void UIFormPropTip::refreshUIStateForCoinAction(bool waiting) {
    if (fw::UIBase* b = findChildByName(getFormName(), "bt5")) {
        b->setVisible(!waiting);
        b->setEnableUserTouch(!waiting);
    }
    show(findChildByName(getFormName(), "or9"), waiting);
    show(findChildByName(getFormName(), "or6"), waiting);
    if (fw::UIBase* b = findChildByName(getFormName(), "bt2")) b->setEnableUserTouch(waiting);
}

// Nothing is granted while the tip is being filled; the grant belongs to the tap. The callback
// keeps its own copies of item, count and done, so it does not depend on the opener still being
// there.
void UIFormPropTip::initUIControl(ItemType item, int count, Callback done) {
    fw::UIBase* button = findChildByName(getFormName(), "bt2");
    if (!button) return;
    button->setVisible(true);
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    button->setTouchEndCallback([this, alive, item, count, done](fw::UIBase* b) {
        if (alive.expired() || _collected) return;  // one grant per tip
        _collected = true;
        b->setVisible(false);
        setTouchEnable(false);
        // Granted before any animation starts, so a flight that cannot play costs the player
        // nothing, and the gold label, set from the balance on landing, already includes the
        // reward.
        GameData::getInstance()->setHaving(item, count, timeLimited(item));
        statsEvent();
        if (_coinPresentation)
            collectItem(item, count, 1.0f, 0.1f, done);
        else
            uiaction(item, count, done);
    });
}

// Only these two origins are reported; for the others this does nothing.
void UIFormPropTip::statsEvent() {
    if (_origin == FROM_UI_DAILY_GIFT) GameInfoStats::getInstance().statsEvent(GameInfoStats::STATS_DAILY_GIFT, 0);
    if (_origin == FROM_UI_UPDATE_GIFT) GameInfoStats::getInstance().statsEvent(GameInfoStats::STATS_UPDATE_GIFT, 0);
}

// The opener's callback runs at once, the rest after the delay. The double offer is opened before
// the out action starts, while this form is still there to supply the reward.
void UIFormPropTip::finish(ItemType item, int count, Callback done, float delay) {
    if (done) done();
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    runAction(engine::Sequence::create({engine::DelayTime::create(delay), engine::CallFunc::create([this, alive, item, count] {
                                            if (alive.expired()) return;
                                            popDoubleTip(item, count);
                                            runOutAction();
                                        })}));
}

void UIFormPropTip::uiaction(ItemType item, int count, Callback done) {
    // A drop tip that may still be doubled drops the opener's callback here, so finish receives an
    // empty one.
    if (_origin == FROM_UI_DROP_DONE && _offerDouble) done = nullptr;
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    if (item != ITEM_GOLD) {
        show(findChildByName(getFormName(), "or11"), false);
        show(findChildByName(getFormName(), "or13"), true);
        auto arrived = [this, alive, item, count, done] {
            if (alive.expired()) return;
            fw::SoundManager::getInstance().playSound(kFlySound);
            CommonTools::get().playGetPar(this, "or13");
            runAction(engine::Sequence::create({engine::DelayTime::create(0.25f), engine::CallFunc::create([this, alive] {
                                                    if (alive.expired()) return;
                                                    show(findChildByName(getFormName(), "or11"), true);
                                                    show(findChildByName(getFormName(), "or13"), false);
                                                })}));
            // The same 0.25 s as the swap above, so the tip starts to leave just as "or11" comes
            // back.
            finish(item, count, done, 0.25f);
        };
        if (!itemOf(item)) {
            // Nothing to picture: the reward is granted; the tip still ends.
            arrived();
            return;
        }
        // From here on only the arrival callback ends the tip.
        CommonTools::get().flyItem(RewardInfo(item, count, timeLimited(item)), this,
                                   findChildByName(getFormName(), "tb2"), findChildByName(getFormName(), "or13"),
                                   nullptr, arrived, nullptr, engine::Vec2(), true, nullptr);
        return;
    }
    auto first = [this, alive, item, count, done] {
        if (alive.expired()) return;
        fw::SoundManager::getInstance().playSound(kFlySound);
        CommonTools::get().playGetPar(this, "or10");
        if (auto* label = findChildByName<fw::UILabelFNT>(getFormName(), "tb5")) {
            // Set before setString, so the step count is already in place when the label receives
            // the new balance.
            label->rollSteps = 30;
            label->setString(GameData::getInstance()->gold);
        }
        // A longer delay than for other items leaves the label time to show the new balance before
        // the tip goes.
        finish(item, count, done, 0.6f);
    };
    fw::UIBase* target = _moneyNode ? _moneyNode->getFlyTargetUINode(true) : nullptr;
    if (!target) {
        // No counter to fly to: the gold is granted and the tip ends without the flight.
        first();
        return;
    }
    CommonTools::get().flyItem(RewardInfo(ITEM_GOLD, count, false), this, findChildByName(getFormName(), "tb2"),
                               target, first, nullptr, nullptr, engine::Vec2(), false, nullptr);
}

// For gold the number of coins only hints at the amount: 1 to 10 gives 8, 11 or more gives 12.
// Other items show one icon each, so 3 gives 3. A count below 1 gives none, and the cap applies
// last.
int UIFormPropTip::showerIconCount(ItemType item, int count) {
    int n = item == ITEM_GOLD ? (count < 11 ? 8 : 12) : count;
    if (count < 1) n = 0;
    return std::min(n, kMaxShowerIcons);
}

// Coins start delayStep apart. With the values used on a tap (1.0 and 0.1) and 8 coins, the last
// starts at 0.7 s, grows for 0.05 s, lands at 1.75 s and has faded at 2.05 s, when the closing
// step runs.
void UIFormPropTip::collectItem(ItemType item, int count, float flyTime, float delayStep, Callback done) {
    const int n = showerIconCount(item, count);
    fw::UIBase* from = findChildByName(getFormName(), "tb2");
    fw::UIBase* target = _moneyNode ? _moneyNode->getFlyTargetUINode(true) : nullptr;
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    auto last = [this, alive, item, count, done] {
        if (alive.expired()) return;
        if (auto* label = findChildByName<fw::UILabelFNT>(getFormName(), "tb5")) {
            label->rollSteps = 30;
            label->setString(GameData::getInstance()->gold);
        }
        finish(item, count, done, 0.6f);
    };
    if (n <= 0 || !from || !target) {
        // Nothing to shower (or nowhere to): the reward is granted; the tip still ends.
        last();
        return;
    }
    // Both points are in this form's space because the coins become its direct children.
    const engine::Vec2 start = positionIn(this, from);
    const engine::Vec2 end = positionIn(this, target);
    int built = 0;
    for (int k = 0; k < n; ++k) {
        fw::AniPlayer* coin = fw::AniPlayer::create("jinbi_xuanzhuan", 0, 0, true, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD);
        // A coin that cannot be made is left out of both counters; counting it would keep _flying
        // from ever reaching zero.
        if (!coin) continue;
        if (auto* p = fw::ExtendParticleDataManager::getInstance().createParticleGroupByName("item_effect")) coin->addChild(p, -1);
        coin->setPosition(start);
        // Keeps a waiting coin unseen on the start point until its own delay is over.
        coin->setScale(0.f);
        addChild(coin, 1000);
        ++built;
        ++_flying;
        // The curve leaves upwards and comes in from the right: from (100, 100) to (300, 600) the
        // control points are (100, 300) and (500, 600).
        engine::BezierConfig path{start + engine::Vec2(0, 200), end + engine::Vec2(200, 0), end};
        coin->runAction(engine::Sequence::create(
            {engine::DelayTime::create(k * delayStep), engine::ScaleTo::create(0.05f, 0.9f),
             engine::EaseSineIn::create(engine::BezierTo::create(flyTime, path)), engine::CallFunc::create([this, alive] {
                 if (alive.expired()) return;
                 fw::SoundManager::getInstance().playSound(kFlySound);
                 CommonTools::get().playGetPar(this, "or19");
             }),
             engine::FadeOut::create(0.3f), engine::CallFunc::create([this, alive, last] {
                 if (alive.expired()) return;
                 // Counted down after the fade, so the closing step runs once, when the final coin
                 // has gone, and not at each landing.
                 if (--_flying == 0) last();
             }),
             engine::RemoveSelf::create()}));
    }
    // With no coin in flight, no action would ever make this call.
    if (built == 0) last();
}

// The allowance was settled when the tip was filled; the video is checked only now, since it can
// become ready or lapse while the tip is open.
void UIFormPropTip::popDoubleTip(ItemType item, int count) {
    setTouchEnable(false);
    if (!_offerDouble || !DailyServices::get().rewardVideoReady()) return;
    GameData* gd = GameData::getInstance();
    // Stored and saved before the offer opens, so the cool-down starts with the offer itself,
    // whether or not the player then watches the video.
    gd->lastDoubleTime = static_cast<int32_t>(engine::WallClock::nowSeconds());
    gd->save(GAME_DATA_SAVE_DOUBLE);
    fw::UIManager& ui = fw::UIManager::getInstance();
    fw::UIBase* popUp = ui.popUpFormByName(UIFormDoubleTip::kFormName, false);
    if (UIFormDoubleTip* offer = UIFormDoubleTip::fromPopUp(popUp)) {
        // The flag is worked out as for the grant, so the offer names the same kind of reward that
        // was just given.
        offer->initWithReward({RewardInfo(item, count, timeLimited(item))}, nullptr, nullptr, nullptr);
    } else if (popUp) {
        engine::logError("tips_1: \"%s\" opened without its form class; it is closed", UIFormDoubleTip::kFormName);
        ui.removePopUpFormByName(UIFormDoubleTip::kFormName);
    }
}

// Swaps the plain button for the video group according to whether a video is ready. Touch follows
// visibility, so a hidden button cannot be pressed.
void UIFormPropTip::updateUIState(float) {
    const bool ready = DailyServices::get().rewardVideoReady();
    if (fw::UIBase* b = findChildByName(getFormName(), "bt2")) {
        b->setVisible(!ready);
        b->setEnableUserTouch(!ready);
    }
    for (const char* n : {"tb8", "bt3", "bt4"})
        if (fw::UIBase* e = findChildByName(getFormName(), n)) {
            e->setVisible(ready);
            e->setEnableUserTouch(ready);
        }
    // Ends the polling at the first ready video, so the layout does not flip back afterwards.
    if (ready) unschedule("propTipVideo");
}

}  // namespace qel
