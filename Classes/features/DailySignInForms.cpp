/*
 * Builds both layouts of the 7-day sign-in and carries a collection from a tap or a video result
 * to the save and the reward pop-up. Both saveData methods go through collectOnForm and
 * collectToday, which take the reward list before the manager advances the run. The first form
 * then fires the refresh event its day cells listen to and opens the pop-up at once; the second
 * plays the newest day's animation and opens it from the callback at the end. The roll tag set on
 * the way is removed again when the pop-up fails to open.
 */
#include "features/DailySignInForms.h"

#include <climits>

#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/player/SaveText.h"
#include "data/rundata/RDItemData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/base/Log.h"
#include "features/DailyServices.h"
#include "features/SignInManager.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"
#include "ui/MoneyShowNode.h"

namespace qel {

namespace {

const char* const kCellLayout = "qiandao";

fw::UIManager& ui() { return fw::UIManager::getInstance(); }

const Item* itemOf(ItemType type) {
    auto* items = RunDataManager::getInstance().getTable<RDItemData>(RunDataManager::ITEM);
    return items ? items->getItemByType(type) : nullptr;
}

// A null parent gives null, and show then does nothing, so callers may name elements without
// checking the layout first.
fw::UIBase* child(fw::UIBase* in, const std::string& name) { return in ? in->findChildByName(in->getFormName(), name) : nullptr; }

void show(fw::UIBase* in, const std::string& name, bool on) {
    if (fw::UIBase* e = child(in, name)) e->setVisible(on);
}

// The count times the multiplier, kept within an int.
int32_t times(int32_t count, int multiplier) {
    // The product is formed in 64 bits, since an int could overflow before the clamp:
    // 2,000,000,000 times 2 gives 4,000,000,000 here and is cut to 2,147,483,647.
    const long long v = static_cast<long long>(count) * multiplier;
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
}

// Grants today's rewards (counts times the multiplier) and records the collection, both in one write of
// the save. The manager refuses a second collection on a day, a complete run and a clock behind the last
// collection: then nothing is granted and the result is empty with ok false.
RewardList collectToday(int multiplier, bool& ok) {
    ok = false;
    SignInManager& s = SignInManager::getInstance();
    const RewardList* today = s.getRewardByProgress();
    if (!today) return {};
    if (!s.canSignIn7DaysToday()) {
        engine::logWarning("sign-in: today's reward is not due (collected already or the clock is behind); nothing granted");
        return {};
    }
    // Copied before the sign-in, because getRewardByProgress goes by the progress that
    // signIn7DaysSignIn is about to advance.
    const RewardList rewards = *today;
    // Held until the return, so the recorded day and every setHaving below fall into the same
    // write. Ended earlier, it could leave a save with the day marked and the goods missing.
    savetext::CommitScope one;
    if (!s.signIn7DaysSignIn()) return {};
    RewardList granted;
    for (const RewardInfo& r : rewards) {
        // Only the count is scaled; type and flag pass through. Three of an item at multiplier 2
        // are granted, and later listed in the pop-up, as six.
        granted.emplace_back(r.type, times(r.count, multiplier), r.flag);
        GameData::getInstance()->setHaving(granted.back());
    }
    ok = true;
    return granted;
}

// A collection from a form: nothing while the run is complete; otherwise the form takes no touches while
// it collects (again, when nothing was granted), and the home screen's counter rolls up once the pop-up
// closes, not at once.
bool collectOnForm(fw::UIBase* form, int multiplier, RewardList& granted) {
    if (!SignInManager::getInstance().getRewardByProgress()) return false;
    form->setTouchEnable(false);
    bool ok = false;
    granted = collectToday(multiplier, ok);
    if (!ok) {
        form->setTouchEnable(true);
        return false;
    }
    // Set only after a successful grant, so a refused collection leaves no tag behind.
    MoneyShowNode::addControlRollTag(MoneyShowNode::kMainMenuTag);
    return true;
}

// The sign-in's statistics of the doubling offer.
void addSignInStats(RewardPopUpRequest& req) {
    req.offerShown = [] { UserBehaviorAnalyze::getInstance().userBehaviorStats(9); };
    req.videoPressed = [] { UserBehaviorAnalyze::getInstance().userBehaviorStats(10); };
    req.doubled = [] { UserBehaviorAnalyze::getInstance().userBehaviorStats(11); };
}

}  // namespace

// ---- "qiandao" -------------------------------------------------------------------------------------

UIFormDailySignIn::UIFormDailySignIn(fw::CustomControlCreateFuncParameters&& params)
    : CreateSimpleT(std::move(params)) {
    initUI();
}

UIFormDailySignIn::~UIFormDailySignIn() = default;

void UIFormDailySignIn::initUI() {
    SignInManager& s = SignInManager::getInstance();
    s.setTodayPopedSignIn7Days();
    // Callbacks carry this weak token beside the raw pointer: an event can arrive after the form
    // is gone, and the expired token then keeps it from touching a dead object.
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    ui().registerUIRefreshFunctionWithName(kVideoEvent, this, [this, alive] {
        if (!alive.expired()) saveData(2);
    });
    // Day 0 goes into "or24", day 1 into "or25" and so on; a missing holder costs only its own
    // cell.
    for (int d = 0; d < SignInManager::kRunDays; ++d) {
        fw::UIBase* holder = child(this, "or" + std::to_string(24 + d));
        if (!holder) continue;
        if (SignInItemNode* cell = SignInItemNode::create(d)) holder->addChild(cell);
    }
    fw::UIBase* place = child(this, "or31");
    // No button once today is collected, nor while the clock is behind the last collection.
    if (!place || !s.canSignIn7DaysToday()) return;
    auto* button = ui().createUIControlByName<fw::UIButton>("node_list", "bt1", true);
    if (!button) return;
    button->setVisible(true);
    button->setPosition(engine::Vec2(0, 0));
    place->addChild(button);
    button->setTouchEndCallback([this, alive](fw::UIBase* b) {
        b->setEnableUserTouch(false);  // a second tap does nothing
        if (!alive.expired()) saveData(1);
    });
}

// Grants first and shows afterwards, so a pop-up that fails to open costs the player nothing. True
// therefore means collected, not shown.
bool UIFormDailySignIn::saveData(int multiplier) {
    RewardList granted;
    if (!collectOnForm(this, multiplier, granted)) return false;
    // Fired after the run has advanced. The cells do not read the progress again: each does what
    // initNode decided for it when the form was built.
    ui().callUIRefreshFunctionsWithName(kRefreshEvent, true);
    RewardPopUpRequest req;
    req.rewards = granted;
    req.offerDouble = true;
    addSignInStats(req);
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // The form stays while the pop-up is open and starts leaving only when that closes; the token
    // covers a form destroyed in between.
    req.onClosed = [this, alive] {
        if (alive.expired()) return;
        setTouchEnable(false);
        runOutAction();
    };
    if (!DailyServices::get().showRewards(std::move(req))) {
        // The goods are granted and the run advanced; the form takes touches again so it can be closed.
        engine::logError("sign-in: the reward pop-up \"mail_get\" could not be opened");
        // onClosed never runs on this path, so the roll tag, the touch lock and the back-key block
        // are all lifted here.
        MoneyShowNode::removeControlRollTag(MoneyShowNode::kMainMenuTag);
        setTouchEnable(true);
        CommonTools::get().backKeyBlocked = false;
    }
    return true;
}

// ---- day cell --------------------------------------------------------------------------------------

SignInItemNode* SignInItemNode::create(int day) { return engine::createNode<SignInItemNode>(day); }

// A template that cannot be created still gives a valid but empty cell: init succeeds and
// getControl returns null.
bool SignInItemNode::init(int day) {
    if (!engine::Node::init()) return false;
    day_ = day;
    // Days count from 0, so the last one is kRunDays - 1; it has a template of its own.
    control_ = ui().createUIControlByName(kCellLayout, day == SignInManager::kRunDays - 1 ? "or33" : "or32", true);
    if (control_) {
        control_->setVisible(true);
        control_->setPosition(engine::Vec2(0, 0));
        addChild(control_);
        initNode();
    }
    return true;
}

void SignInItemNode::initNode() {
    if (!control_) return;
    SignInManager& s = SignInManager::getInstance();
    const int progress = s.sevenDayProgress;
    // The day to highlight: with progress 3 it is day 3, the fourth cell. A complete run has no
    // cell at that number, so it falls back to day 0.
    const int due = progress < SignInManager::kRunDays ? progress : 0;
    const bool big = day_ == SignInManager::kRunDays - 1;

    const RewardList* list = s.getRewardByDays(day_);
    fw::UIBase* holder = child(control_, big ? "or17" : "or16");
    if (list && holder && !list->empty()) {
        const float spacing = big ? 140.f : 60.f;
        const float n = static_cast<float>(list->size());
        const engine::Size hs = holder->getContentSize();
        for (size_t i = 0; i < list->size(); ++i) {
            fw::UIBase* icon = initReward((*list)[i]);
            if (!icon) continue;
            holder->addChild(icon);
            icon->setScale(big ? 1.1f : 0.8f);
            // Centres the row on the holder: at spacing 60, three icons sit at -60, 0 and 60, two
            // at -30 and 30. n counts the whole list, so an icon that could not be built leaves a
            // gap.
            const float x = spacing * static_cast<float>(i) - spacing * (n - 1) / 2;
            icon->setPosition(engine::Vec2(hs.width / 2 + x, hs.height / 2 + (big ? 20.f : 0.f)));
        }
    }

    if (auto* look = dynamic_cast<fw::UIBase*>(child(control_, "or9"))) {
        fw::AniPlayer* a = CommonTools::getAnimation(look);
        const int base = a && a->getPlayer() ? a->getPlayer()->getActionID() : 0;
        // Each day owns two consecutive actions counted from the template's own one, the second
        // being the due look. With base 0, day 3 uses action 6, or 7 when it is due.
        CommonTools::changeAniAction(look, base + 2 * day_ + (day_ == due ? 1 : 0));
    }

    // The token belongs to the control, which is also the pointer the callbacks capture, so both
    // end together; the cell node itself is not captured.
    std::weak_ptr<fw::NullClass> alive = control_->lifeToken();
    fw::UIBase* cell = control_;
    // The day after the due one: a collection makes it next in line, so the refresh reveals its
    // "tb4" or "tb5". With progress 2 this is day 3, while day 2 takes the branch below and gets
    // its collected mark.
    if (day_ == progress + 1) {
        ui().registerUIRefreshFunctionWithName(UIFormDailySignIn::kRefreshEvent, cell, [cell, alive, big] {
            if (!alive.expired()) show(cell, big ? "tb5" : "tb4", true);
        });
    } else if (day_ == due) {
        ui().registerUIRefreshFunctionWithName(UIFormDailySignIn::kRefreshEvent, cell, [cell, alive, big] {
            if (!alive.expired()) show(cell, big ? "or14" : "or13", true);
        });
        show(cell, big ? "or18" : "or10", true);
    }
    // The collected mark by stored progress: with progress 3, days 0 to 2 show it at once, and the
    // due day waits for the refresh event.
    show(cell, big ? "or14" : "or13", day_ < progress);
}

fw::UIBase* SignInItemNode::initReward(const RewardInfo& reward) {
    fw::UIBase* icon = ui().createUIControlByName(kCellLayout, "or15", true);
    if (!icon) return nullptr;
    icon->setVisible(true);
    icon->setPosition(engine::Vec2(0, 0));
    // The flag selects the picture together with its scale. A type without an item still gets its
    // frame and count, as only the picture is skipped.
    if (const Item* item = itemOf(reward.type)) {
        if (fw::AniPlayer* a = fw::AniPlayer::create(reward.flag ? item->picture : item->secondPicture)) {
            a->setScale(reward.flag ? 0.56f : 0.8f);
            const engine::Size s = icon->getContentSize();
            a->setPosition(engine::Vec2(s.width / 2, s.height / 2));
            icon->addChild(a);
        }
    }
    if (auto* label = icon->findChildByName<fw::UILabelBase>(kCellLayout, "tb6"))
        label->setString("x" + std::to_string(reward.count));
    return icon;
}

// ---- the second sign-in layout ---------------------------------------------------------------------

namespace {

// The marker of an uncollected day d (1..7), and its animation.
std::string dayMarker(int d) {
    // Days 4 and 5 leave the 14 + d pattern, which would give "or18" and "or19": showUIForBTest
    // hides those two and shows "or36" and "or37" instead.
    if (d == 4) return "or36";
    if (d == 5) return "or37";
    return "or" + std::to_string(14 + d);
}
std::string dayAnimation(int d) { return "or" + std::to_string(6 + d); }

}  // namespace

UIFormDailySignIn7Days::UIFormDailySignIn7Days(fw::CustomControlCreateFuncParameters&& params)
    : CreateSimpleT(std::move(params)) {
    // initUI has to come first: it shows the markers of days 4 and 5 again through showUIForBTest,
    // and showUI then hides those of collected days.
    initUI();
    showUI(true, nullptr);
}

UIFormDailySignIn7Days::~UIFormDailySignIn7Days() = default;

void UIFormDailySignIn7Days::onEnter() { fw::UICustomBase::onEnter(); }

void UIFormDailySignIn7Days::initUI() {
    SignInManager& s = SignInManager::getInstance();
    s.setTodayPopedSignIn7Days();
    showUIForBTest();
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    ui().registerUIRefreshFunctionWithName(UIFormDailySignIn::kVideoEvent, this, [this, alive] {
        if (!alive.expired()) saveData(2);
    });
    // All three start hidden, and "bt2" returns only when a collection is due, so a day already
    // collected leaves no button.
    for (const char* b : {"bt2", "bt4", "bt5"}) setBtnVisible(b, false);
    if (!s.canSignIn7DaysToday()) {
        show(this, "or14", false);
        return;
    }
    setBtnVisible("bt2", true);
    if (fw::UIBase* b = child(this, "bt2"))
        b->setTouchEndCallback([this, alive](fw::UIBase* button) {
            button->setEnableUserTouch(false);  // a second tap does nothing
            if (!alive.expired()) saveData(1);
        });
}

void UIFormDailySignIn7Days::showUI(bool still, std::function<void()> done) {
    const int progress = SignInManager::getInstance().sevenDayProgress;
    bool waits = false;
    // progress counts collected days, and saveData calls this after the run has advanced, so the
    // newest day is i == progress - 1. With progress 3, days 1 and 2 go straight to their
    // collected look and day 3 plays.
    for (int i = 0; i < progress; ++i) {
        const int d = i + 1;
        show(this, dayMarker(d), false);
        fw::UIBase* anim = child(this, dayAnimation(d));
        // Day 7's animation numbers its actions differently: it collects with 0 and rests in 3,
        // where the other days use 1 and 5.
        const int collecting = d == 7 ? 0 : 1;
        const int collected = d == 7 ? 3 : 5;
        if (i == progress - 1 && !still) {
            fw::AniPlayer* a = CommonTools::changeAniAction(anim, collecting);
            fw::SoundManager::getInstance().playSound(kCollectSound);
            if (!a || !a->getPlayer()) continue;
            a->getPlayer()->setPlayState(fw::ANI_PLAY_ONCE, true);
            waits = true;
            std::weak_ptr<fw::NullClass> alive = lifeToken();
            a->setPlayOverFunction([this, alive, anim, collected, done](void*) {
                if (alive.expired()) return;
                fw::AniPlayer* p = CommonTools::getAnimation(anim);
                // A player in the loop state is past its collecting pass, so the call ends before
                // done; the play-once state set above is what lets the handler through.
                if (!p || !p->getPlayer() || p->getPlayer()->getPlayState() == fw::ANI_PLAY_LOOP) return;
                p->setPlayOverFunction(nullptr);
                if (fw::AniPlayer* again = CommonTools::changeAniAction(anim, collected))
                    if (again->getPlayer()) again->getPlayer()->setPlayState(fw::ANI_PLAY_LOOP, true);
                if (done) done();
            });
        } else {
            CommonTools::changeAniAction(anim, collected);
        }
    }
    // Without the newest day's animation nothing would ever call done: it runs at once.
    if (!still && !waits && done) done();
}

bool UIFormDailySignIn7Days::saveData(int multiplier) {
    RewardList granted;
    if (!collectOnForm(this, multiplier, granted)) return false;
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // The list is captured by value because the callback may run after saveData has returned, when
    // the animation ends. It can also run inside showUI, when there is nothing to wait for.
    showUI(false, [this, alive, granted] {
        if (alive.expired()) return;
        RewardPopUpRequest req;
        req.rewards = granted;
        req.offerDouble = true;
        addSignInStats(req);
        // An empty closeFunction leaves onClosed empty, and the default showRewards then adds
        // nothing to the pop-up's exit.
        if (closeFunction) req.onClosed = closeFunction;
        if (!DailyServices::get().showRewards(std::move(req))) {
            engine::logError("sign-in: the reward pop-up \"mail_get\" could not be opened");
            MoneyShowNode::removeControlRollTag(MoneyShowNode::kMainMenuTag);
        }
        // Unlike the first layout, this form leaves without waiting for the pop-up to close, and
        // also when it failed to open, so touches are not switched on again.
        runOutAction();
    });
    return true;
}

void UIFormDailySignIn7Days::showUIForBTest() {
    for (const char* n : {"or36", "or37", "or38"}) show(this, n, true);
    for (const char* n : {"or18", "or19", "or22"}) show(this, n, false);
}

// Touch follows visibility, so showing a button again also lifts the lock that a tap put on it.
void UIFormDailySignIn7Days::setBtnVisible(const std::string& name, bool on) {
    if (fw::UIBase* b = child(this, name)) {
        b->setVisible(on);
        b->setEnableUserTouch(on);
    }
}

// Reads buttonSwitch without flipping it: false shows "bt2", true shows "bt4". The caller sets the
// field first.
void UIFormDailySignIn7Days::changeBtn() {
    setBtnVisible("bt2", !buttonSwitch);
    setBtnVisible("bt4", buttonSwitch);
}

// "bt3" stays visible and merely stops taking touches.
void UIFormDailySignIn7Days::hideAllBtn() {
    for (const char* b : {"bt2", "bt4", "bt5"}) setBtnVisible(b, false);
    show(this, "or14", false);
    if (fw::UIBase* box = child(this, "bt3")) box->setEnableUserTouch(false);
}

}  // namespace qel
