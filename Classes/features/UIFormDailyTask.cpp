/*
 * Draws the daily task rows from MissionSystem and pays out their rewards, keeping no task state
 * of its own: progress, done and taken flags are read again for each draw and each tap. The
 * constructor builds the rows once, and later refreshes redraw the same nodes. A tap on a row's
 * claim button queues claim(), which checks the state, grants inside one commit, opens the pop-up
 * and then redraws rows and gift button. The gift is granted the same way but closes the form
 * afterwards. Queued jobs and callbacks hold a raw pointer, so they test the life token before
 * touching the form.
 */
#include "features/UIFormDailyTask.h"

#include <algorithm>
#include <random>

#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/player/MissionSystem.h"
#include "data/player/SaveText.h"
#include "data/rundata/RDItemData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/ActionColor.h"
#include "engine/actions/ActionCompose.h"
#include "engine/actions/ActionInstant.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Random.h"
#include "engine/platform/UserDefault.h"
#include "features/DailyServices.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/ui/widgets/UIEffectBoxes.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "qelCore/ui/widgets/UIListView.h"
#include "qelCore/ui/widgets/UIProgressBar.h"
#include "ui/RewardFormat.h"

namespace qel {

namespace {

const char* const kRowLayout = "task_list";
const char* const kIconLayout = "qiandao";
constexpr int kGiftReadyAction = 122;
constexpr int kDoubleCoolDownSeconds = 119;

fw::UIManager& ui() { return fw::UIManager::getInstance(); }
engine::UserDefault& store() { return engine::UserDefault::getInstance(); }

// Accepts a null parent and passes the null on, so callers can chain lookups and casts and test
// only the final result.
fw::UIBase* child(fw::UIBase* in, const std::string& form, const std::string& name) {
    return in ? in->findChildByName(form, name) : nullptr;
}

void show(fw::UIBase* e, bool on) {
    if (e) e->setVisible(on);
}

const Item* itemOf(ItemType type) {
    auto* items = RunDataManager::getInstance().getTable<RDItemData>(RunDataManager::ITEM);
    return items ? items->getItemByType(type) : nullptr;
}

// Marks the icon so that addCentred can find the one to replace and leave the holder's other
// children alone.
constexpr int kIconTag = 0x7a51;

// Puts the icon in the middle of the holder, in place of the icon it had (a row is drawn again on every
// refresh).
void addCentred(fw::UIBase* parent, engine::Node* node, float scale) {
    if (!parent) return;
    parent->removeChildByTag(kIconTag);
    // The old icon is removed before this test, so passing a null node empties the holder and a
    // task without a picture does not keep the previous one.
    if (!node) return;
    node->setTag(kIconTag);
    node->setScale(scale);
    const engine::Size s = parent->getContentSize();
    node->setPosition(engine::Vec2(s.width / 2, s.height / 2));
    parent->addChild(node);
}

void fireDeferred(const char* event) { ui().callUIRefreshFunctionsWithName(event, true); }

}  // namespace

// Opening the form is what marks the hand as shown, in memory and in the store, and the commit
// comes before any of the layout is built.
UIFormDailyTask::UIFormDailyTask(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    MissionSystem::getInstance().handShown = true;
    store().setBoolForKey("isAlredyShowHand", true);
    savetext::commit();
    initUI();
}

UIFormDailyTask::~UIFormDailyTask() = default;

void UIFormDailyTask::onEnter() { fw::UICustomBase::onEnter(); }

void UIFormDailyTask::onExit() { fw::UICustomBase::onExit(); }

// Meant to run once, from the constructor: addRows() appends, so a second call would put another
// set of rows into the list and into rows_.
void UIFormDailyTask::initUI() {
    MissionSystem& ms = MissionSystem::getInstance();
    const std::string& form = getFormName();

    // The all-tasks gift's preview: the icons of the last reward list.
    auto* preview = dynamic_cast<fw::UIScale9SpriteBox*>(child(this, form, "or22"));
    // back() needs a non-empty vector, hence the test on rewardLists as well as on the control.
    if (preview && !ms.rewardLists.empty()) {
        const RewardList& gift = ms.rewardLists.back();
        const float n = static_cast<float>(gift.size());
        const engine::Size ps = preview->getContentSize();
        for (size_t i = 0; i < gift.size(); ++i) {
            fw::UIBase* icon = ui().createUIControlByName(kIconLayout, "or15", true);
            if (!icon) continue;
            icon->setVisible(true);
            if (const Item* item = itemOf(gift[i].type))
                addCentred(icon, fw::AniPlayer::create(item->secondPicture), 0.8f);
            // Icons stand 90 apart, centred as a group: three icons get the offsets -90, 0 and 90
            // from the middle, two get -45 and 45.
            icon->setPosition(engine::Vec2(ps.width / 2 + 90.f * static_cast<float>(i) - 45.f * (n - 1), ps.height / 2));
            preview->addChild(icon);
        }
    }

    list_ = dynamic_cast<fw::UIListView*>(child(this, form, "tb4"));
    if (list_) {
        float rowHeight = 0;
        if (fw::UIBase* probe = ui().createUIControlByName(kRowLayout, "or1", true)) {
            rowHeight = probe->getContentSize().height;  // only measured: the pool takes it
        }
        addRows();
        const engine::Size ls = list_->getContentSize();
        // The scroll area is at least three rows high but not lower than the list itself: rows of
        // 150 in a list of 400 give 450, rows of 100 keep 400. When the probe row could not be
        // made, the height is 0 and the list's own size stands.
        if (auto* inner = list_->getInnerContainer())
            inner->setContentSize(engine::Size(ls.width, std::max(3 * rowHeight, ls.height)));
    }

    const int claimed = claimedCount();
    if (dynamic_cast<fw::UIProgressBar*>(child(this, form, "or17"))) bindGiftButton(claimed);

    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // A finished row video adds to the watch-video task: the rows show the new progress.
    ui().registerUIRefreshFunctionWithName("UpdateDailyTaskUI", this, [this, alive] {
        if (!alive.expired()) refreshTaskUI();
    });
    // Repeats the draw from the queue, after the constructor has returned. The job may run when
    // the form is already gone, which is why it carries the token.
    engine::MainThreadQueue::getInstance().post([this, alive] {
        if (!alive.expired()) refreshTaskUI();
    });
}

void UIFormDailyTask::addRows() {
    if (!list_) return;
    for (int g = 0; g < kGroups; ++g) {
        fw::UIBase* row = createTaskItem(g);
        // A row that cannot be made is left out of both vectors, so an index in rows_ is not
        // always the group number. If group 1 fails, rows_ has two entries and rowGroups_ holds 0
        // and 2; redraws must go through rowGroups_.
        if (!row) continue;
        list_->pushBackCustomItem(row);
        rows_.push_back(row);
        rowGroups_.push_back(g);
    }
    list_->forceDoLayout();
}

// Counts afresh from MissionSystem instead of caching, so the result is right immediately after
// claim() sets a taken flag.
int UIFormDailyTask::claimedCount() const {
    MissionSystem& ms = MissionSystem::getInstance();
    int n = 0;
    for (int g = 0; g < kGroups; ++g) n += ms.getMissionByGroupIndes(g).rewardTaken ? 1 : 0;
    return n;
}

// Runs at start-up and again on every refresh, because a claim can turn the gift from locked to
// ready. Only the bar and the ready effects depend on the argument; the tap handler counts for
// itself.
void UIFormDailyTask::bindGiftButton(int claimed) {
    const std::string& form = getFormName();
    if (auto* bar = dynamic_cast<fw::UIProgressBar*>(child(this, form, "or17"))) bar->setPercent(claimed, 3, false);
    fw::UIBase* gift = child(this, form, "bt5");
    if (!gift) return;
    // Both conditions matter: with all rows claimed but the gift already taken, the ready action,
    // the mark "or18" and the can-open flag stay untouched.
    if (claimed == kGroups && !MissionSystem::getInstance().allGiftTaken) {
        if (!gift->getChildren().empty())
            if (auto* a = fw::TavoActionDataManager::getInstance().getGameActionBy(kGiftReadyAction))
                gift->getChildren().front()->runAction(a);
        show(child(this, form, "or18"), true);
        MissionSystem::getInstance().setBigMissionGiftCanOpen(true);
    }
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    gift->setTouchEndCallback([this, alive](fw::UIBase* b) {
        if (alive.expired()) return;
        // Counted at the moment of the tap, so a handler bound while two rows were claimed still
        // decides correctly after the third. With rows left to claim, the tap only shows the
        // preview and the button stays usable.
        if (claimedCount() < kGroups) {
            showCurrentCompleteGain();
            return;
        }
        b->setEnableUserTouch(false);  // a second tap in the same frame does nothing
        takeAllTasksGift();
    });
}

fw::UIBase* UIFormDailyTask::createTaskItem(int group) {
    fw::UIBase* row = ui().createUIControlByName(kRowLayout, "or1", true);
    if (row) refreshItemGroup(row, group);
    return row;
}

// Redraws a row in place for any state of its task. The same node is drawn many times, so each
// part that an earlier draw may have changed has to be set again here.
void UIFormDailyTask::refreshItemGroup(fw::UIBase* row, int g) {
    MissionSystem& ms = MissionSystem::getInstance();
    auto at = [row](const char* name) { return child(row, kRowLayout, name); };
    // Back to the look of an unclaimed row first; the taken branch further down reverses these
    // two.
    show(at("or2"), true);
    show(at("or9"), false);

    const RewardList rewards = ms.getMissionRewardByIndex(g);
    // Only the first reward is displayed, while claim() grants every entry of the list. front()
    // needs the list to be non-empty.
    if (fw::UIBase* holder = at("or6"); holder && !rewards.empty()) {
        const RewardInfo& r = rewards.front();
        holder->setScale(1.2f);
        // For ITEM_BOUNDLESS_POWER the count is a length of time and is formatted as one; other
        // types show the plain number.
        if (auto* amount = holder->findChildByName<fw::UILabelBase>(kRowLayout, "tb7"))
            amount->setString(r.type == ITEM_BOUNDLESS_POWER ? formatLifeTime(r.count) : std::to_string(r.count));
        const Item* item = itemOf(r.type);
        addCentred(holder, item ? fw::AniPlayer::create(item->anim1) : nullptr, 0.5f);
    }

    std::weak_ptr<fw::NullClass> alive = lifeToken();
    if (fw::UIBase* video = at("bt2")) {
        // Set before the early return for taken rewards, so the video button's visibility follows
        // its own state and not the claim.
        video->setVisible(!ms.getOneVedioState(g));
        if (video->isVisible()) {
            video->setTouchEndCallback([this, alive, g](fw::UIBase*) {
                if (!alive.expired()) watchRowVideo(g);
            });
        }
    }

    const MissionSystem::UserTodayOneMission m = ms.getMissionByGroupIndes(g);
    // A taken row needs no text, progress or claim button, so the rest is skipped. This also
    // leaves "bt1" switched off after a claim, since the line that enables it is not reached.
    if (m.rewardTaken) {
        show(at("or9"), true);
        show(at("or2"), false);
        return;
    }
    if (auto* text = child(row, kRowLayout, "tb5"); auto* label = dynamic_cast<fw::UILabelBase*>(text))
        label->setString(m.config.secondText);
    addCentred(at("or7"),
               m.config.icon.animationId >= 0
                   ? fw::AniPlayer::create(fw::AnimationID(m.config.icon.animationId, m.config.icon.action))
                   : nullptr,
               1.f);
    if (auto* label = dynamic_cast<fw::UILabelBase*>(at("tb6")))
        label->setString(std::to_string(m.progress) + "/" + std::to_string(m.config.target));
    // The maximum is held at 1 or more, so a task with target 0 gives the bar 0 of 1 and not a
    // division by zero.
    if (auto* bar = dynamic_cast<fw::UIProgressBar*>(at("or4")))
        bar->setPercent(static_cast<float>(m.progress), static_cast<float>(std::max(1, m.config.target)), false);
    show(at("bt3"), false);
    show(at("or5"), !m.done);
    if (fw::UIBase* take = at("bt1")) {
        take->setVisible(m.done);
        take->setEnableUserTouch(m.done);
        take->setTouchEndCallback([this, alive, g](fw::UIBase* b) {
            b->setEnableUserTouch(false);  // a second tap in the same frame does nothing
            // claim() redraws this row and sets this button's callback anew, so it runs from the
            // queue and not from inside the callback it replaces.
            engine::MainThreadQueue::getInstance().post([this, alive, g] {
                if (!alive.expired()) claim(g);
            });
        });
    }
}

bool UIFormDailyTask::offerDouble() {
    const int now = static_cast<int>(engine::WallClock::now());
    const bool draw = beforeEnterGetJudge();
    // The comparison is strict: 119 seconds after lastDoubleTime there is no offer, at 120 there
    // can be one. The subtraction is done in long long so that it cannot overflow an int. The draw
    // is made first, even when the cool-down then refuses.
    return draw && static_cast<long long>(now) - GameData::getInstance()->lastDoubleTime > kDoubleCoolDownSeconds;
}

bool UIFormDailyTask::claim(int g) {
    MissionSystem& ms = MissionSystem::getInstance();
    const MissionSystem::UserTodayOneMission m = ms.getMissionByGroupIndes(g);
    // The state is checked again here because the claim runs later than the tap and the method can
    // also be called directly. A refused claim changes nothing and opens no pop-up.
    if (!m.done || m.rewardTaken) {
        engine::logWarning("daily tasks: the reward of group %d is %s; nothing granted", g,
                           m.rewardTaken ? "taken already" : "not earned yet");
        return false;
    }
    const RewardList rewards = ms.getMissionRewardByIndex(g);
    GameData& gd = *GameData::getInstance();
    {
        // The taken flag, the goods and the unclaimed count reach the save together.
        savetext::CommitScope one;
        // The flag is set before the goods are added, so from here on another claim of this group
        // is refused.
        ms.setTodayMissionGetState(g, true);
        for (const RewardInfo& r : rewards) gd.setHaving(r);
        gd.hasCompleteTaskNum = store().getIntegerForKey("hasCompleteTaskNum", 0) - 1;
        store().setIntegerForKey("hasCompleteTaskNum", gd.hasCompleteTaskNum);
        int done = 0;
        for (int i = 0; i < kGroups; ++i) done += ms.getMissionByGroupIndes(i).done ? 1 : 0;
        gd.hasCompleteTaskNum = store().getIntegerForKey("hasCompleteTaskNum", 0);
        // Tells "nothing to claim now" from "all finished". Claiming the last of three done tasks
        // takes the stored count from 1 to 0 and then to -1; if one task is still unfinished, the
        // count stays at 0.
        if (done == kGroups && gd.hasCompleteTaskNum == 0) {
            gd.hasCompleteTaskNum = -1;
            store().setIntegerForKey("hasCompleteTaskNum", -1);
        }
    }
    RewardPopUpRequest req;
    req.rewards = rewards;
    req.offerDouble = offerDouble();
    // The goods are granted by now, so a pop-up that fails to open costs only the display and the
    // claim still returns true.
    if (!DailyServices::get().showRewards(std::move(req))) {
        engine::logError("daily tasks: the reward pop-up \"mail_get\" could not be opened");
        setTouchEnable(true);
    }
    refreshTaskUI();
    fireDeferred("RefreshTaskUI");
    return true;
}

// Grants the list that follows the groups' lists, index 3 after 0 to 2. The order is the same as
// in claim(): checks, grant in one commit, then the pop-up.
bool UIFormDailyTask::takeAllTasksGift() {
    MissionSystem& ms = MissionSystem::getInstance();
    if (claimedCount() < kGroups) return false;
    // Taken is recorded twice, in MissionSystem and in the store, and either record alone blocks
    // the grant. The commit below sets both.
    if (ms.allGiftTaken || store().getBoolForKey("isCompleteTaskoday", false)) {
        engine::logWarning("daily tasks: today's all-tasks gift was taken already; nothing granted");
        return false;
    }
    const RewardList gift = ms.getMissionRewardByIndex(kAllTasksList);
    {
        savetext::CommitScope one;
        for (const RewardInfo& r : gift) GameData::getInstance()->setHaving(r);
        ms.allGiftTaken = true;
        store().setBoolForKey("isCompleteTaskoday", true);
        ms.setBigMissionGiftCanOpen(false);
    }
    ms.missionsOpen = false;
    RewardPopUpRequest req;
    req.rewards = gift;
    req.offerDouble = offerDouble();
    if (!DailyServices::get().showRewards(std::move(req)))
        engine::logError("daily tasks: the reward pop-up \"mail_get\" could not be opened");
    // Removing the form may end its life, so the lines after this use no member and call only free
    // functions.
    ui().removePopUpFormByName(kFormName);
    fireDeferred("UpdateMapSaleProducts");
    fireDeferred("RefreshTaskUI");
    return true;
}

void UIFormDailyTask::showCurrentCompleteGain() {
    fw::UIBase* preview = child(this, getFormName(), "or22");
    // The sequence hides the preview at its end, so visibility tells whether it is still running.
    // Further taps during its 3.4 seconds (0.1 + 3 + 0.3) do not start a second one.
    if (!preview || preview->isVisible()) return;
    preview->runAction(engine::Sequence::create({engine::Show::create(), engine::FadeIn::create(0.1f),
                                                 engine::DelayTime::create(3.f), engine::FadeOut::create(0.3f),
                                                 engine::Hide::create()}));
}

bool UIFormDailyTask::beforeEnterGetJudge() {
    std::uniform_int_distribution<int> pick(1, 100);
    const int draw = pick(engine::RandomGenerator::getInstance().engine());
    // The tuned value is a share from 0 to 1: with 0.25 the draws 1 to 25 of 100 pass, with 0 none
    // does, with 1 all do.
    return draw <= 100.0 * UserBehaviorAnalyze::getInstance().getValueDouble(1);
}

void UIFormDailyTask::watchRowVideo(int g) {
    // Each group has its own placement, counted from kFirstVideoPlacement: 17, 18 and 19 for
    // groups 0, 1 and 2. With no video ready, a notice opens instead.
    DailyServices& s = DailyServices::get();
    if (s.rewardVideoReady()) s.showRewardVideo(kFirstVideoPlacement + g);
    else ui().popUpFormByName("tips_2", false);
}

void UIFormDailyTask::refreshTaskUI() {
    // The rows are drawn again in place: the list keeps its row nodes.
    for (size_t i = 0; i < rows_.size(); ++i) refreshItemGroup(rows_[i], rowGroups_[i]);
    bindGiftButton(claimedCount());
    fireDeferred("UpdateMapSaleProducts");
}

}  // namespace qel
