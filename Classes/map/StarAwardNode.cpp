/*
 * Turns the saved star counts into a box state, shows it, and opens the box for a drawn reward.
 * Both classes follow the same path: refreshStarBox() stores the result of boxState() in its
 * class's static isGetEnable and outStarNum, and a tap reads those two and hands the leftover to
 * rewardCallback(). That saves the next box and the reward, runs the caller's done, which
 * refreshes the display, and shows the reward last. A refresh must come before a tap can open
 * anything and again after each opening, or the statics still describe the previous box.
 */
#include "map/StarAwardNode.h"

#include <cstdio>

#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/rundata/RDStarAwardData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "map/HomeServices.h"
#include "map/IconBtnNode.h"
#include "qelCore/tools/Math.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"

namespace qel {

// A snapshot from the last refreshStarBox(), not live values. Each class has its own pair, so
// refreshing one leaves the other's as they were.
bool StarAwardNode::isGetEnable = false;
int32_t StarAwardNode::outStarNum = 0;
bool StarAwardModule::isGetEnable = false;
int32_t StarAwardModule::outStarNum = 0;

namespace {

enum : int { STATS_STAR_VIDEO_SHOWN = 15, STATS_STAR_VIDEO_CLICK = 16, STATS_STAR_VIDEO_SUCCESS = 17 };
constexpr int kButtonsFrom = 20;  // the star box shows from highest unlocked level 20 on

const RDStarAwardData* table() {
    return RunDataManager::getInstance().getTable<RDStarAwardData>(RunDataManager::STAR_AWARD);
}
int needFor(int box) { return table() ? table()->getNeedStarCount(box) : RDStarAwardData::kDefaultNeed; }

// The box's numbers: the stars shown against the need, and whether it can be opened (with the stars
// that stay after opening).
struct BoxState {
    int shown = 0, need = 0, leftover = 0;
    bool openable = false;
};
// The stars in NEW_SAVE_FLY_STAR_NUM are held back from the display and from the openable test,
// but leftover is taken from the whole total, so they are kept. With 25 saved, 3 held back and a
// need of 20, 22 meets the need: the box can be opened, leftover is 5 and shown is capped at 20.
// With 21 saved, it shows 18 of 20 and stays shut.
BoxState boxState() {
    GameData* d = GameData::getInstance();
    BoxState b;
    const int s = d->getNewSaveData(NEW_SAVE_STAR_NUM);
    const int p = d->getNewSaveData(NEW_SAVE_FLY_STAR_NUM);
    b.need = needFor(d->getNewSaveData(NEW_SAVE_STAR_BOX_LIMIT));
    b.shown = p < 1 ? s : s - p;
    if (b.shown >= b.need) {
        b.leftover = s - b.need;
        b.openable = true;
        b.shown = b.need;
    }
    return b;
}

fw::UIBase* child(fw::UIBase* form, const char* name) {
    return form ? form->findChildByName(form->getFormName(), name) : nullptr;
}

}  // namespace

StarAwardNode* StarAwardNode::create() {
    auto* n = new StarAwardNode();
    if (!n->init()) {
        delete n;
        return nullptr;
    }
    n->autorelease();
    return n;
}

StarAwardNode::~StarAwardNode() = default;

bool StarAwardNode::init() {
    if (!Node::init()) return false;
    icon_ = IconBtnNode::create(MAP_SALE_STAR_BOX);
    // life_ goes with the node, so an expired token means that `this` is gone. Callbacks held
    // elsewhere, such as the refresh registered below, test it before they touch the node.
    std::weak_ptr<char> alive = life_;
    if (icon_) {
        icon_->setPosition(engine::Vec2(0, 0));
        addChild(icon_);
        icon_->setClickFunction([this, alive] {
            if (!alive.expired()) onTap();
        });
    }
    refreshStarBox();
    if (icon_ && icon_->getControl()) {
        fw::UIManager::getInstance().registerUIRefreshFunctionWithName(kRefreshEvent, icon_->getControl(), [this, alive] {
            if (!alive.expired()) refreshStarBox();
        });
    }
    return true;
}

void StarAwardNode::refreshStarBox() {
    const BoxState b = boxState();
    // Set before the icon check, because runInStandby() reads the statics too and they must be
    // right even when the icon could not be created.
    isGetEnable = b.openable;
    outStarNum = b.openable ? b.leftover : 0;
    if (!icon_) return;
    icon_->setTipsVisible(isGetEnable);
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", b.shown, b.need);
    icon_->setLabelString(text);
}

void StarAwardNode::onTap() {
    if (isGetEnable) {
        std::weak_ptr<char> alive = life_;
        rewardCallback(outStarNum, [this, alive] {
            if (!alive.expired()) refreshStarBox();
        });
        return;
    }
    fw::UIBase* home = fw::UIManager::getInstance().getFormContainerByName("map_b", -1);
    fw::UIBase* tip = home ? home->findChildByName("map_b", "or93") : nullptr;
    // While the tip is up its 3.5 second sequence is running, so more taps are ignored instead of
    // stacking sequences. The instant FadeIn restores the opacity that the previous FadeOut took
    // away.
    if (!tip || tip->isVisible()) return;
    tip->setVisible(true);
    tip->runAction(engine::Sequence::create({engine::FadeIn::create(0.f), engine::DelayTime::create(3.f),
                                             engine::FadeOut::create(0.5f), engine::Hide::create()}));
}

int StarAwardNode::drawItemType(int r) {
    const RDStarAwardData* t = table();
    if (!t) return 0;
    // Weights of 30, 50 and 20 give the first row for r 0 to 30, the second for 31 to 80 and the
    // third for 81 to 99. The order of the rows therefore decides which numbers belong to which
    // reward.
    int sum = 0;
    for (const StarBoxReward& row : t->getRewards()) {
        sum += row.weight;
        if (sum >= r) return row.itemType;
    }
    return 0;
}

void StarAwardNode::rewardCallback(int leftover, std::function<void()> done) {
    GameData* data = GameData::getInstance();
    const int r = Math::random(100);
    const int type = drawItemType(r);
    const RewardInfo reward = type == 0 ? RewardInfo(ITEM_GOLD, kNoRewardGold, false)
                                        : RewardInfo(static_cast<ItemType>(type), 1, false);
    {
        // The next box, the stars kept and the reward go to disk together.
        engine::UserDefault::Batch batch;
        const int box = data->getNewSaveData(NEW_SAVE_STAR_BOX_LIMIT);
        // Box 3 moves on to 4 and box 4 stays, so the last box repeats.
        if (box <= kLastBox - 1) data->setNewSaveData(NEW_SAVE_STAR_BOX_LIMIT, box + 1);
        data->setNewSaveData(NEW_SAVE_STAR_NUM, leftover);
        data->setHaving(reward);
    }
    // Runs after the batch has closed, so that a refresh reads the new box and star count, and
    // before the reward is shown, so that the button no longer offers the opened box behind it.
    if (done) done();
    auto stat = [](int n) {
        return [n] { UserBehaviorAnalyze::getInstance().userBehaviorStats(n); };
    };
    const bool offer = LevelManager::getInstance()->currentLevel > kDoubleOfferAbove;
    // The reward is already saved here, so a form that does not open costs only the display and
    // nothing is rolled back.
    if (!HomeServices::get().showRewardWithOffer(reward, offer, stat(STATS_STAR_VIDEO_SHOWN),
                                                 stat(STATS_STAR_VIDEO_CLICK), stat(STATS_STAR_VIDEO_SUCCESS), nullptr))
        engine::logError("star box: \"mail_get\" cannot be opened for the reward (granted)");
}

void StarAwardNode::runInStandby(fw::UIBase* form) {
    if (!form) return;
    const int h = LevelManager::getInstance()->currentLevel;
    if (fw::UIBase* tip = child(form, "or54")) tip->setVisible(isGetEnable && h > kButtonsFrom - 1);
    fw::UIBase* button = child(form, "bt5");
    if (button) {
        button->setEnableUserTouch(h > kButtonsFrom - 1 && isGetEnable);
        // Captures nothing and reads the statics at the moment of the tap, since the box may have
        // been opened elsewhere after the wiring. There is no node to refresh here, so done goes
        // through the refreshes registered under kRefreshEvent.
        button->setTouchEndCallback([](fw::UIBase* self) {
            if (!isGetEnable) return;
            self->setEnableUserTouch(false);
            rewardCallback(outStarNum, [] {
                fw::UIManager::getInstance().callUIRefreshFunctionsWithName(kRefreshEvent, true);
            });
        });
    }
    if (h <= kButtonsFrom - 1 || form->isScheduled("checkStarAward")) return;
    std::weak_ptr<fw::NullClass> alive = form->lifeToken();
    form->schedule(
        [form, alive](float) {
            if (alive.expired()) return;
            fw::UIBase* tip = child(form, "or54");
            // Waits until the tip is showing and a refresh has cleared isGetEnable. Then tip and
            // touch go off and the check removes itself; a later runInStandby() can start it
            // again.
            if (!tip || !tip->isVisible() || isGetEnable) return;
            tip->setVisible(false);
            if (fw::UIBase* b = child(form, "bt5")) b->setEnableUserTouch(isGetEnable);
            form->unschedule("checkStarAward");
        },
        1.f / 60.f, "checkStarAward");
}

// ---- the older form-bound twin ----

StarAwardModule::StarAwardModule(fw::UIBase* form) : form_(form), alive_(form ? form->lifeToken() : std::weak_ptr<fw::NullClass>()) {
    // With no form, alive_ is an empty token and counts as expired, so refreshStarBox() returns at
    // once.
    if (!form_) return;
    refreshStarBox();
    // What the module registers checks both the form and the module.
    std::weak_ptr<char> alive = life_;
    fw::UIBase* f = form_;
    // The module lives as long as its form: what it registers goes with the form.
    fw::UIManager::getInstance().registerUIRefreshFunctionWithName(StarAwardNode::kRefreshEvent, form_, [this, alive] {
        if (!alive.expired()) refreshStarBox();
    });
    const int h = LevelManager::getInstance()->currentLevel;
    if (fw::UIBase* icon = child(f, "or95")) icon->setVisible(h > kButtonsFrom - 1);
    if (fw::UIBase* button = child(f, "bt7")) {
        button->setTouchEndCallback([this, alive](fw::UIBase* self) {
            if (alive.expired() || !isGetEnable) return;
            self->setEnableUserTouch(false);
            StarAwardNode::rewardCallback(outStarNum, [this, alive] {
                if (!alive.expired()) refreshStarBox();
            });
        });
    }
    if (h > kButtonsFrom - 1 && !f->isScheduled("checkHasStandby")) {
        // Scheduled on the form itself, so it ends with the form and needs no token for f. The
        // icon gives way only while "standby_b" is up and the box can be opened.
        f->schedule(
            [f](float) {
                const bool standby = fw::UIManager::getInstance().isPopUpFormExit("standby_b");
                if (fw::UIBase* icon = child(f, "or95")) icon->setVisible(!(isGetEnable && standby));
            },
            1.f / 60.f, "checkHasStandby");
    }
}

void StarAwardModule::refreshStarBox() {
    if (alive_.expired()) return;
    const BoxState b = boxState();
    isGetEnable = b.openable;
    outStarNum = b.openable ? b.leftover : 0;
    if (auto* shown = dynamic_cast<fw::UILabelBase*>(child(form_, "tb4"))) shown->setString(b.shown);
    if (auto* need = dynamic_cast<fw::UILabelBase*>(child(form_, "tb6"))) need->setString(b.need);
    if (fw::UIBase* tip = child(form_, "or97")) tip->setVisible(isGetEnable);
    const int h = LevelManager::getInstance()->currentLevel;
    if (fw::UIBase* button = child(form_, "bt7")) {
        // Touch depends on the level alone and also comes back here after the tap that switched it
        // off. A tap on a box that cannot be opened is turned away by the isGetEnable test in the
        // touch callback.
        button->setEnableUserTouch(h > kButtonsFrom - 1);
        CommonTools::changeAniAction(button, isGetEnable ? 4 : 3);
    }
}

void StarAwardModule::displayStarBoxCollectAni(int action, int playState) {
    fw::UIBase* button = child(form_, "bt7");
    if (alive_.expired() || !button) return;
    if (fw::AniPlayer* a = CommonTools::changeAniAction(button, action))
        if (fw::BaseAniPlayer* p = a->getPlayer()) p->setPlayState(static_cast<fw::AniPlayState>(playState), true);
}

void StarAwardModule::runInStandby(fw::UIBase* form) { StarAwardNode::runInStandby(form); }

}  // namespace qel
