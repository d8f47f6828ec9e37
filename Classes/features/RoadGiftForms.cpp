/*
 * Fills and drives three pop-up forms, reading levels, rewards and the start time from
 * RoadGiftManager. The stage view needs initWithStage, which hooks up the check boxes and the
 * clock; after that a ticked box or a slide ends in initItem, which redraws from _stage. The chest
 * form needs initUI; its button then leads to chestOpened, which grants into GameData, opens the
 * reward pop-up and closes the form. Callbacks that may run late hold the form's life token and do
 * nothing once it has expired.
 */
#include "features/RoadGiftForms.h"

#include <algorithm>
#include <memory>

#include "data/analytics/GameInfoStats.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/rundata/RDItemData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/ActionColor.h"
#include "engine/actions/ActionCompose.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionMove.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "features/DailyServices.h"
#include "features/FeatureServices.h"
#include "features/PopUpForm.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UICheckBox.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"
#include "ui/RewardFormat.h"

namespace qel {

namespace {

// Looks a child up by the form's name together with its own. Callers have to allow for null, since
// a layout may lack the child.
fw::UIBase* child(fw::UIBase* form, const std::string& name) { return form->findChildByName(form->getFormName(), name); }

template <class T>
T* childAs(fw::UIBase* form, const std::string& name) {
    return form->findChildByName<T>(form->getFormName(), name);
}

// Null when the item table is not available or has no such type; the caller then leaves the
// picture out.
const Item* itemOf(ItemType type) {
    auto* items = RunDataManager::getInstance().getTable<RDItemData>(RunDataManager::ITEM);
    return items ? items->getItemByType(type) : nullptr;
}

}  // namespace

// ---- "roadgift" --------------------------------------------------------------------------------------

UIFormRoadGift::UIFormRoadGift(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    GameInfoStats::getInstance().statsEvent(GameInfoStats::STATS_PURSUE_GIFT, 0);
    // The chain's clock started with the chain (RoadGiftManager::refreshEveryCycle): showing the
    // announcement again does not lengthen it.
    const RoadGiftManager& road = RoadGiftManager::getInstance();
    // The labels are numbered from 6, so stage 0 writes "tb6" and stage 2 writes "tb8"; a label
    // the layout lacks is passed over.
    for (int i = 0; i < RoadGiftManager::kStageCount; ++i)
        if (auto* label = childAs<fw::UILabelTTF>(this, "tb" + std::to_string(i + 6)))
            label->setString(road.stages[static_cast<size_t>(i)].level);
    // Both buttons do the same. The callback captures nothing of the form, so it does not depend
    // on the form staying alive during the hand-over.
    for (const char* name : {"bt1", "bt2"})
        if (auto* b = childAs<fw::UIButton>(this, name))
            b->setTouchEndCallback([](fw::UIBase*) {
                if (!FeatureServices::get().showRoadGiftOnMap())
                    engine::logWarning("roadgift: no home screen runs the falling chests");
            });
}

UIFormRoadGift::~UIFormRoadGift() = default;

// ---- "road_view" -------------------------------------------------------------------------------------

UIFormRoadGiftShow::UIFormRoadGiftShow(fw::CustomControlCreateFuncParameters&& params)
    : CreateSimpleT(std::move(params)) {}

UIFormRoadGiftShow::~UIFormRoadGiftShow() = default;

UIFormRoadGiftShow* UIFormRoadGiftShow::fromPopUp(engine::Node* popUp) { return popUpFormOf<UIFormRoadGiftShow>(popUp); }

// Stops the clock and drops the raw digit pointers, so no tick can use them after the form has
// left the scene. Only initWithStage starts the clock again.
void UIFormRoadGiftShow::onExit() {
    UICustomBase::onExit();
    unschedule("roadViewClock");
    _digits.clear();
}

// Call this once per form: the change handlers are added with +=, so a second call would make each
// tick run them twice. A stage out of range is clamped, so ROAD_GIFT_NONE (3) shows stage 2.
void UIFormRoadGiftShow::initWithStage(RoadGiftManager::RoadLevelGiftType stage) {
    _stage = std::clamp(static_cast<int>(stage), 0, RoadGiftManager::kStageCount - 1);
    initItem();
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    for (int i = 0; i < RoadGiftManager::kStageCount; ++i) {
        auto* box = childAs<fw::UICheckBox>(this, "bt" + std::to_string(i + 4));
        if (!box) continue;
        // Set silently, because the change handler would draw the stage again.
        box->setCheckedWithoutChangeCallFunc(i == _stage);
        // Makes the three boxes act as a radio group. Only the box that becomes checked acts; it
        // clears the others without their change call, so one tap leads to one redraw.
        box->onCheckedChanged += [this, alive, i](fw::UIBase* b) {
            auto* tick = dynamic_cast<fw::UICheckBox*>(b);
            if (alive.expired() || !tick || !tick->isChecked()) return;
            _stage = i;
            for (int k = 0; k < RoadGiftManager::kStageCount; ++k)
                if (k != i)
                    if (auto* other = childAs<fw::UICheckBox>(this, "bt" + std::to_string(k + 4)))
                        other->setCheckedWithoutChangeCallFunc(false);
            initItem();
        };
    }
    if (auto* b = childAs<fw::UIButton>(this, "bt2")) b->setTouchEndCallback([this](fw::UIBase*) { changeState(true); });
    if (auto* b = childAs<fw::UIButton>(this, "bt3")) b->setTouchEndCallback([this](fw::UIBase*) { changeState(false); });
    _digits.clear();
    // Digits the layout lacks are left out, so _digits may hold fewer than six entries, in layout
    // order.
    for (int i = 14; i <= 19; ++i)
        if (fw::UIBase* d = child(this, "or" + std::to_string(i))) _digits.push_back(d);
    schedule([this](float dt) { update(dt); }, 1.0f, "roadViewClock");
}

// Redraws the chest, title, two reward pictures and two amounts from _stage, which has to be 0 to
// 2 because it indexes chestAction. Both holders need a reward, so a stage with fewer than two
// changes nothing.
void UIFormRoadGiftShow::initItem() {
    const RewardList rewards = RoadGiftManager::getInstance().getStageRewards(_stage);
    if (rewards.size() < 2) return;  // the layout's own picture stays
    const int chestAction[RoadGiftManager::kStageCount] = {8, 1, 0};
    CommonTools::changeAniAction(child(this, "or8"), chestAction[_stage]);
    if (auto* title = childAs<fw::UILabelTTF>(this, "tb2")) {
        const int level = _stage <= 2 ? RoadGiftManager::getInstance().stages[static_cast<size_t>(_stage)].level : 1;
        char text[96];
        std::snprintf(text, sizeof text, "Pass Level %d to Claim This Reward!", level);
        title->setString(std::string(text));
    }
    const char* holders[2] = {"or10", "or11"};
    const char* counts[2] = {"tb3", "tb4"};
    for (int k = 0; k < 2; ++k) {
        const RewardInfo& r = rewards[static_cast<size_t>(k)];
        if (fw::UIBase* holder = child(this, holders[k])) {
            // The picture of the stage shown before goes first; otherwise the pictures would pile
            // up in the holder with each change of stage.
            holder->removeChildByName("ani");
            if (const Item* item = itemOf(r.type)) {
                // A flagged reward in stage 0 or 1 uses the item's first picture at 0.7 scale.
                // Stage 2 uses the second picture even for a flagged reward.
                const bool timed = r.flag && _stage != 2;
                if (fw::AniPlayer* p = fw::AniPlayer::create(timed ? item->picture : item->secondPicture)) {
                    p->setName("ani");
                    if (timed) p->setScale(0.7f);
                    holder->addChild(p);
                }
            }
        }
        // Boundless power is an amount of time and is formatted as such; another reward with a
        // count of 3 reads "x3".
        if (auto* label = childAs<fw::UILabelFNT>(this, counts[k]))
            label->setString(r.type == ITEM_BOUNDLESS_POWER ? formatLifeTime(r.count) : "x" + std::to_string(r.count));
    }
}

// Touches stay off until the slide ends, so a second press cannot move _stage in the middle of it.
// The stage wraps: previous from 0 gives -1 and so 2, next from 2 gives 3 and so 0.
void UIFormRoadGiftShow::changeState(bool previous) {
    setTouchEnable(false);
    _stage += previous ? -1 : 1;
    if (_stage < 0) _stage = 2;
    if (_stage > 2) _stage = 0;
    fw::UIBase* chest = child(this, "or8");
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // Ticking the box runs the handler from initWithStage, which clears the other boxes and
    // redraws. A box that is missing or already checked would not fire it, so initItem is called
    // directly.
    auto tick = [this, alive] {
        if (alive.expired()) return;
        auto* box = childAs<fw::UICheckBox>(this, "bt" + std::to_string(_stage + 4));
        if (box && !box->isChecked()) box->setChecked(true);  // its change action shows the stage
        else initItem();
    };
    if (!chest || chest->getChildren().empty()) {
        // Nothing to slide: the stage changes at once and the form takes touches again.
        tick();
        setTouchEnable(true);
        return;
    }
    // The face moves 100 units while it fades out, then jumps back by the same distance unseen.
    // The stage is swapped at that moment, and the face fades in again at its old place.
    const float dx = previous ? -100.f : 100.f;
    engine::Node* face = chest->getChildren().front();
    face->runAction(engine::Sequence::create(
        {engine::Spawn::create({engine::MoveBy::create(0.1f, engine::Vec2(dx, 0)), engine::FadeOut::create(0.1f)}),
         engine::MoveBy::create(0.f, engine::Vec2(-dx, 0)), engine::CallFunc::create(tick),
         engine::DelayTime::create(0.1f), engine::FadeIn::create(0.1f), engine::CallFunc::create([this, alive] {
             if (!alive.expired()) setTouchEnable(true);
         })}));
}

// Shows the time left of the chain, held between 0 and kChainSeconds. A chain started 3600 s ago
// gives 172800 - 3600 = 169200 s, or 47 hours; a device clock set back before the start still
// shows no more than 48 hours.
void UIFormRoadGiftShow::update(float) {
    const int64_t remaining = std::min<int64_t>(
        RoadGiftManager::getInstance().startTime + RoadGiftManager::kChainSeconds - engine::WallClock::nowSeconds(),
        RoadGiftManager::kChainSeconds);
    const std::string text =
        CommonTools::clockTime(_digits, _previousText, static_cast<int>(std::max<int64_t>(remaining, 0)), true);
    // An empty result keeps the last text, which is handed to clockTime again on the next tick.
    if (!text.empty()) _previousText = text;
}

// ---- "dailygift" -------------------------------------------------------------------------------------

UIFormDailyGift::UIFormDailyGift(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {}

UIFormDailyGift::~UIFormDailyGift() = default;

UIFormDailyGift* UIFormDailyGift::fromPopUp(engine::Node* popUp) { return popUpFormOf<UIFormDailyGift>(popUp); }

// Fixes what the chest will give before it can be tapped. Stages 0, 1 and 2 select the closed
// chest's actions 3, 4 and 5, and no stage selects action 1.
void UIFormDailyGift::initUI(RoadGiftManager::RoadLevelGiftType stage) {
    _stage = stage >= 0 && stage <= 2 ? static_cast<int>(stage) : RoadGiftManager::ROAD_GIFT_NONE;
    CommonTools::changeAniAction(child(this, "or3"), _stage <= 2 ? _stage + 3 : 1);
    auto* button = childAs<fw::UIButton>(this, "bt1");
    if (!button) return;
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // _opened is set before anything else, so a second tap that arrives while the chest is opening
    // does nothing.
    button->setTouchEndCallback([this, alive](fw::UIBase* b) {
        if (alive.expired() || _opened) return;
        _opened = true;
        b->setVisible(false);
        b->setEnableUserTouch(false);
        // A chest of no stage opens with the same action as stage 0.
        const int action = _stage == 2 ? 2 : _stage == 1 ? 1 : 0;
        fw::AniPlayer* chest = fw::AniPlayer::create("baoxiang2", action, 0, true, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD);
        fw::UIBase* holder = child(this, "or3");
        if (!chest || !chest->getPlayer() || !holder) {
            // Without the opening animation the chest gives its gift at once: nothing paid for is lost.
            engine::logWarning("dailygift: the chest animation \"baoxiang2\" cannot be shown; the gift comes at once");
            chestOpened();
            return;
        }
        CommonTools::get().backKeyBlocked = true;  // the chest opens: the key waits for the gift
        // The player was created looping; it is switched to a single play because the gift waits
        // for the play-over call.
        chest->getPlayer()->setPlayState(fw::ANI_PLAY_ONCE, true);
        // The closed chest is hidden before the opening one is added, so the loop does not hide
        // the new chest too.
        for (engine::Node* c : holder->getChildren()) c->setVisible(false);
        holder->addChild(chest);
        chest->setPlayOverFunction([this, alive](void*) {
            if (!alive.expired()) chestOpened();
        });
    });
}

// The conditions hold together: level 31 or higher, not stage 2, 120 s or more since
// lastDoubleTime, and fewer than 5 doubles counted. With a count of 4 one more is offered, with 5
// none.
bool UIFormDailyGift::doubleOffered(int stage) {
    GameData* gd = GameData::getInstance();
    return LevelManager::getInstance()->currentLevel >= kDoubleFromLevel && stage != 2 &&
           engine::WallClock::nowSeconds() - gd->lastDoubleTime >= kDoubleCoolDownSeconds &&
           static_cast<int8_t>(gd->getDoubleCount()) < kDoublesPerDay;
}

// Reached from the play-over call or straight from the button, and open to other callers, so
// _granted and not _opened makes sure the gift is given once.
void UIFormDailyGift::chestOpened() {
    if (_granted) return;
    _granted = true;
    if (_stage == RoadGiftManager::ROAD_GIFT_NONE) {
        randReward();
        return;
    }
    const RewardList rewards = RoadGiftManager::getInstance().getStageRewards(_stage);
    GameData* gd = GameData::getInstance();
    // The grant comes before the pop-up, so a pop-up that fails to open costs the player nothing.
    for (const RewardInfo& r : rewards) gd->setHaving(r.type, r.count, r.flag);
    // doubleOffered is evaluated before showAndClose sets lastDoubleTime; asked afterwards, it
    // would find the cool-down just begun and refuse.
    showAndClose(rewards, doubleOffered(_stage), true);
}

bool UIFormDailyGift::randReward() {
    RewardInfo gift;
    if (!RoadGiftManager::getInstance().drawExtraGift(gift)) {
        // No entry can be drawn: nothing is granted, and the form does not wait for a gift.
        CommonTools::get().backKeyBlocked = false;
        runOutAction();
        return false;
    }
    GameData::getInstance()->setHaving(gift.type, gift.count, false);
    showAndClose({gift}, false, false);
    return true;
}

// Shared end of both kinds of chest. The rewards must already be granted, as this only shows them;
// the form closes whether or not the pop-up opens.
void UIFormDailyGift::showAndClose(RewardList rewards, bool offerDouble, bool withStats) {
    RewardPopUpRequest req;
    req.rewards = std::move(rewards);
    req.offerDouble = offerDouble;
    // Only stage chests report the offer, the video press and the doubling; the extra gift is
    // never offered for doubling.
    if (withStats) {
        req.offerShown = [] { UserBehaviorAnalyze::getInstance().userBehaviorStats(33); };
        req.videoPressed = [] { UserBehaviorAnalyze::getInstance().userBehaviorStats(34); };
        req.doubled = [] { UserBehaviorAnalyze::getInstance().userBehaviorStats(35); };
    }
    // Released before the pop-up is tried, so the key is free again even when it fails to open.
    CommonTools::get().backKeyBlocked = false;
    if (DailyServices::get().showRewards(std::move(req))) {
        // The cool-down starts when a stage's gift is shown, even if no doubling was offered or
        // used. A stage chest opened 60 s later therefore offers none.
        if (withStats) GameData::getInstance()->lastDoubleTime = static_cast<int32_t>(engine::WallClock::nowSeconds());
    } else {
        engine::logError("dailygift: the reward pop-up \"mail_get\" could not be opened; the gift is granted");
    }
    runOutAction();
}

}  // namespace qel
