// The daily sign-in form "qiandao", the second sign-in layout and the daily task form "daily_task" on the
// demo layouts, with taps through the director, the real settings store and behaviour store on a fixed
// clock, and a reward pop-up that records what it was asked to show. Every grant is read back from the
// save by a new run.
#include <cstdio>
#include <string>
#include <vector>

#include "app/RuntimeConfigManager.h"
#include "app/UISystem.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/window/InputEvent.h"
#include "features/DailyServices.h"
#include "features/UIFormDoubleTip.h"
#include "features/UIFormMailTip.h"
#include "game/demo_ui.h"
#include "ui/VideoOffers.h"
#include "features/DailySignInForms.h"
#include "features/UIFormDailyTask.h"
#include "features_fixture.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "qelCore/ui/widgets/UIListView.h"
#include "support/UiDriver.h"

namespace gdtest {
namespace {

// The reward pop-up and the videos as the daily forms see them: requests are recorded; the pop-up opens
// unless told otherwise; a video is ready only when told.
struct RecordingDailyServices : qel::DailyServices {
    std::vector<qel::RewardPopUpRequest> shown;
    bool opens = true;
    bool videoReady = false;
    std::vector<int> videos;
    bool showRewards(qel::RewardPopUpRequest r) override {
        if (!opens) return false;
        shown.push_back(std::move(r));
        return true;
    }
    bool rewardVideoReady() override { return videoReady; }
    void showRewardVideo(int placement) override { videos.push_back(placement); }
};

// The payments' side of the doubling offer: its event is the UI manager's, its video button is a bare
// node whose action the test presses, every watched video answers the offer's placement.
struct PressableVideoOffers : qel::VideoOffers {
    std::function<void()> press;
    std::vector<int> shown;
    void registerVideoReward(const std::string& event, engine::Node* owner, std::function<void()> fn) override {
        fw::UIManager::getInstance().registerUIRefreshFunctionWithName(event, dynamic_cast<fw::UIBase*>(owner),
                                                                       std::move(fn));
    }
    bool isVideoResultFor(int) override { return true; }
    engine::Node* createVideoButton(std::function<void()> action) override {
        press = std::move(action);
        return engine::Node::create();
    }
    void showRewardVideo(const std::string&, int placement) override { shown.push_back(placement); }
};

using qel::UIFormDailySignIn;
using qel::UIFormDailyTask;

class DailyFormsTest : public FeaturesTest {
public:
    void SetUp() override {
        FeaturesTest::SetUp();
        engine::FileUtils::getInstance().addSearchPath(GD_ASSETS_DIR);
        fw::GlobleConfig::getInstance().usePackedImages = true;
        ASSERT_TRUE(fw::SceneCommonDataManager::getInstance().initWithFile("Scene/scene.config"));
        auto& actions = fw::TavoActionDataManager::getInstance();
        if (actions.getControlActionCount() == 0) {
            ASSERT_TRUE(actions.initWithFile("gameaction.bin"));
        }
        fw::TavoActionCreater::getInstance().init();
        engine::Director::getInstance().reset();
        ASSERT_NO_FATAL_FAILURE(demoui::startForms());
        qel::RuntimeConfigManager::registerUI<qel::UIFormDailySignIn7Days>("qiandao_7");
        qel::DailyServices::install(&services);
        qel::CommonTools::get().initPopFormName();
        addTables();
    }
    void TearDown() override {
        qel::DailyServices::install(nullptr);
        fw::UIManager::getInstance().resetForTests();
        engine::Director::getInstance().reset();
        FeaturesTest::TearDown();
    }

    // Reward rows of table 15: 0 gold 50, 1 hammer 1, 2 gold 80, 3 unlimited energy 60 min, 4 gold 30,
    // 5 cross 2. The run: day 1 gold 50, day 2 a time-limited hammer, days 3-6 gold 80, day 7 gold 50 and
    // energy. Tasks: group 0 "pass a level" (1), group 1 "play levels" (3), group 2 "watch a video" (row 9,
    // 1); rows 2-8 belong to a group the form does not show. Lists of table 40: group 0 gold 10 plus a
    // time-limited hammer, group 1 gold 20, group 2 gold 30 plus 2 crosses; the all-tasks gift gold 30 and
    // 60 min of energy.
    void addTables() {
        for (auto [type, n] : std::vector<std::pair<int, int>>{{0, 50}, {1, 1}, {0, 80}, {14, 60}, {0, 30}, {2, 2}}) {
            auto& r = tables->addRow(15);
            MemoryEditorTables::setValue(r, 1, type);
            MemoryEditorTables::setValue(r, 2, n);
        }
        for (int d = 0; d < 7; ++d) {
            auto& r = tables->addRow(37);
            if (d == 0) r.links = {{15, 0, 0, 0}};
            else if (d == 1) r.links = {{15, 1, 1, 0}};
            else if (d < 6) r.links = {{15, 2, 0, 0}};
            else r.links = {{15, 0, 0, 0}, {15, 3, 0, 0}};
        }
        for (int row = 0; row < 10; ++row) {
            auto& r = tables->addRow(MissionSystem::kMissionTable);
            const int group = row == 0 ? 0 : row == 1 ? 1 : row == 9 ? 2 : 7;
            const int type = row == 0 ? 0 : row == 1 ? 1 : row == 9 ? 6 : 2;
            MemoryEditorTables::setValue(r, 0, type);
            MemoryEditorTables::setPair(r, 1, -1, -1);
            MemoryEditorTables::setText(r, 2, "task " + std::to_string(row));
            MemoryEditorTables::setText(r, 3, "Task text " + std::to_string(row));
            MemoryEditorTables::setValue(r, 4, row == 1 ? 3 : 1);
            MemoryEditorTables::setValue(r, 5, group);
        }
        const std::vector<std::pair<std::pair<int, int>, std::vector<MemoryEditorTables::Link>>> lists = {
            {{0, 10}, {{15, 1, 1, 0}}}, {{0, 20}, {}}, {{0, 30}, {{15, 5, 0, 0}}}, {{0, 0}, {{15, 4, 0, 0}, {15, 3, 0, 0}}}};
        for (const auto& [cells, links] : lists) {
            auto& r = tables->addRow(MissionSystem::kRewardListTable);
            MemoryEditorTables::setValue(r, 0, cells.first);
            MemoryEditorTables::setValue(r, 1, cells.second);
            r.links = links;
        }
    }

    // A start of the game on 5 March + day: the stores, the sign-in run and today's tasks, then the UI.
    void startOn(int day, bool withStore = true) {
        now = kMarch5 + static_cast<double>(day) * kDay;
        ASSERT_NO_FATAL_FAILURE(demoui::startForms());
        qel::RuntimeConfigManager::registerUI<qel::UIFormDailySignIn7Days>("qiandao_7");
        engine::Director::getInstance().reset();
        newRun();
        if (withStore) startStore();
        GameData::getInstance()->load();
        SignInManager::getInstance().load();
        MissionSystem::getInstance().load();
        services.shown.clear();
        scene = engine::Scene::create();
        fw::UIManager::getInstance().initUISystem(scene);
        engine::Director::getInstance().runWithScene(scene);
        frames(1);
    }
    // The save as a new run reads it: the player data after its load.
    GameData& savedPlayer() {
        qel::UserBehaviorAnalyze::getInstance().releaseBehaviorData();
        restart();
        GameData::getInstance()->load();
        return *GameData::getInstance();
    }

    static void frames(int n) { gdtest::uiFrames(n); }
    template <class T>
    T* open(const std::string& name) {
        return gdtest::uiOpen<T>(name);
    }
    static bool isOpen(const std::string& name) {
        for (auto& f : fw::UIManager::getInstance().popUpFormStack)
            if (f->getFormName() == name) return true;
        return false;
    }
    // Touches on the widget's centre; with `times` 2 both taps land in the same frame.
    static void tap(fw::UIBase* e, int times = 1) {
        ASSERT_NE(e, nullptr);
        const engine::Rect r = e->getTouchRectInWorldTransform();
        const engine::Vec2 c(r.getMidX(), r.getMidY());
        auto& d = engine::Director::getInstance();
        for (int i = 0; i < times; ++i) {
            d.dispatchInput(engine::InputEvent::touch(engine::InputEvent::Kind::TouchBegan, 0, c));
            d.dispatchInput(engine::InputEvent::touch(engine::InputEvent::Kind::TouchEnded, 0, c));
        }
        frames(1);
    }
    static void fire(const std::string& event) { fw::UIManager::getInstance().callUIRefreshFunctionsWithName(event, false); }

    // ---- "qiandao" ----
    static fw::UIBase* cell(fw::UIBase* form, int day) {
        fw::UIBase* holder = form->findChildByName("qiandao", "or" + std::to_string(24 + day));
        if (!holder) return nullptr;
        for (engine::Node* c : holder->getChildren())
            if (auto* n = dynamic_cast<qel::SignInItemNode*>(c)) return n->getControl();
        return nullptr;
    }
    static bool cellShows(fw::UIBase* form, int day, const char* element) {
        fw::UIBase* c = cell(form, day);
        fw::UIBase* e = c ? c->findChildByName("qiandao", element) : nullptr;
        return e && e->isVisible();
    }
    static int cellAction(fw::UIBase* form, int day) {
        fw::UIBase* c = cell(form, day);
        fw::AniPlayer* a = qel::CommonTools::getAnimation(c ? c->findChildByName("qiandao", "or9") : nullptr);
        return a && a->getPlayer() ? a->getPlayer()->getActionID() : -1;
    }
    static fw::UIButton* collectButton(fw::UIBase* form) {
        fw::UIBase* place = form->findChildByName("qiandao", "or31");
        if (!place) return nullptr;
        for (engine::Node* c : place->getChildren())
            if (auto* b = dynamic_cast<fw::UIButton*>(c)) return b;
        return nullptr;
    }
    int gold() const { return GameData::getInstance()->gold; }

    // ---- "daily_task" ----
    static fw::UIBase* row(UIFormDailyTask* form, int g) {
        const auto& rows = form->getRows();
        return g < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(g)] : nullptr;
    }
    static fw::UIBase* inRow(UIFormDailyTask* form, int g, const char* element) {
        fw::UIBase* r = row(form, g);
        return r ? r->findChildByName("task_list", element) : nullptr;
    }
    static bool rowShows(UIFormDailyTask* form, int g, const char* element) {
        fw::UIBase* e = inRow(form, g, element);
        return e && e->isVisible();
    }
    static std::string rowText(UIFormDailyTask* form, int g, const char* element) {
        auto* l = dynamic_cast<fw::UILabelBase*>(inRow(form, g, element));
        return l ? l->getString() : "(none)";
    }
    // Finishes a task as play would.
    static void finish(int group) {
        MissionSystem& ms = MissionSystem::getInstance();
        const auto m = ms.getMissionByGroupIndes(group);
        ms.refreshMissionFinish(static_cast<MissionSystem::MissionType>(m.config.type), group, m.config.target);
    }

    RecordingDailyServices services;
    engine::Scene* scene = nullptr;
};

const RewardList kDayRewards[7] = {{{ITEM_GOLD, 50, false}},
                                   {{ITEM_PROP_HAMMER, 1, true}},
                                   {{ITEM_GOLD, 80, false}},
                                   {{ITEM_GOLD, 80, false}},
                                   {{ITEM_GOLD, 80, false}},
                                   {{ITEM_GOLD, 80, false}},
                                   {{ITEM_GOLD, 50, false}, {ITEM_BOUNDLESS_POWER, 60, false}}};

// A week of daily collections: each day's cell looks, the button's grant, the pop-up's list with the
// doubling offer, the next-day mark after the collection, and the form closing with the pop-up.
TEST_F(DailyFormsTest, SignInWeekCollectsEachDayOnceWithItsLooks) {
    int expectedGold = 0;
    for (int day = 0; day < 7; ++day) {
        SCOPED_TRACE("day " + std::to_string(day + 1));
        startOn(day);
        auto* form = open<UIFormDailySignIn>("qiandao");
        ASSERT_NE(form, nullptr);
        for (int d = 0; d < 6; ++d) {
            EXPECT_EQ(cellShows(form, d, "or13"), d < day) << d;
            EXPECT_EQ(cellShows(form, d, "or10"), d == day) << d;
            EXPECT_EQ(cellAction(form, d), 66 + 2 * d + (d == day ? 1 : 0)) << d;
        }
        EXPECT_EQ(cellShows(form, 6, "or18"), day == 6);
        EXPECT_TRUE(qel::UserBehaviorAnalyze::getInstance().getBehaviorData()->traitBool(
            qel::RDGameTrait::SevenDaySignShownToday));
        tap(collectButton(form));
        frames(2);
        ASSERT_EQ(services.shown.size(), 1u);
        EXPECT_EQ(services.shown[0].rewards, kDayRewards[day]);
        EXPECT_TRUE(services.shown[0].offerDouble);
        for (const RewardInfo& r : kDayRewards[day]) expectedGold += r.type == ITEM_GOLD ? r.count : 0;
        EXPECT_EQ(gold(), expectedGold);
        EXPECT_EQ(SignInManager::getInstance().sevenDayProgress, day + 1);
        if (day == 1) { EXPECT_EQ(GameData::getInstance()->getTimeLimitPropByType(GAME_PROPS_HAMMER).size(), 1u); }
        // The refresh marks today's cell collected and tomorrow's as next.
        if (day < 6) { EXPECT_TRUE(cellShows(form, day, "or13")); }
        if (day < 5) { EXPECT_TRUE(cellShows(form, day + 1, "tb4")); }
        if (day == 5) { EXPECT_TRUE(cellShows(form, 6, "tb5")); }
        EXPECT_FALSE(form->isTouchEnable());
        // The pop-up leaves: the sign-in form goes with it.
        services.shown[0].onClosed();
        frames(40);
        EXPECT_FALSE(isOpen("qiandao"));
    }
    GameData& saved = savedPlayer();
    EXPECT_EQ(saved.gold, expectedGold);
    EXPECT_TRUE(saved.isBoundlessPower);
    EXPECT_EQ(store().getIntegerForKey("CurSignIn7DaysProgress", 0), 7);
}

// However the collection is reached, a day grants once: the video's double after the button, the button
// after the video, two taps in one frame, a form opened again, no behaviour store, the clock moved back.
TEST_F(DailyFormsTest, SignInCollectPathsGrantOncePerDay) {
    struct Case {
        const char* name;
        bool withStore;
        std::function<void(DailyFormsTest&)> act;
        int gold;  // read back from the save
        int progress;
    };
    auto openForm = [](DailyFormsTest& t) { return t.open<UIFormDailySignIn>("qiandao"); };
    const std::vector<Case> cases = {
        {"a video result after the button", true,
         [&](DailyFormsTest& t) {
             auto* f = openForm(t);
             tap(collectButton(f));
             fire(UIFormDailySignIn::kVideoEvent);
             frames(2);
         },
         50, 1},
        {"the video first, then the button", true,
         [&](DailyFormsTest& t) {
             auto* f = openForm(t);
             fire(UIFormDailySignIn::kVideoEvent);
             tap(collectButton(f));
             frames(2);
         },
         100, 1},
        {"two taps in one frame", true,
         [&](DailyFormsTest& t) {
             auto* f = openForm(t);
             tap(collectButton(f), 2);
             frames(2);
         },
         50, 1},
        {"a form opened again", true,
         [&](DailyFormsTest& t) {
             auto* f = openForm(t);
             tap(collectButton(f));
             fw::UIManager::getInstance().removePopUpFormByName("qiandao");
             frames(30);
             auto* again = openForm(t);
             EXPECT_EQ(collectButton(again), nullptr);
             fire(UIFormDailySignIn::kVideoEvent);
             EXPECT_TRUE(again->saveData(1) == false);
             frames(2);
         },
         50, 1},
        {"no behaviour store, a new start the same day", false,
         [&](DailyFormsTest& t) {
             tap(collectButton(openForm(t)));
             t.startOn(0, false);
             auto* again = openForm(t);
             EXPECT_EQ(collectButton(again), nullptr);
             fire(UIFormDailySignIn::kVideoEvent);
             frames(2);
         },
         50, 1},
        {"the clock moved back after a collection", true,
         [&](DailyFormsTest& t) {
             tap(collectButton(openForm(t)));
             t.startOn(-2);
             auto* again = openForm(t);
             EXPECT_EQ(collectButton(again), nullptr);
             fire(UIFormDailySignIn::kVideoEvent);
             frames(2);
         },
         50, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case from a fresh save.
        store().setFilePath(tmp.path() + "w/case" + std::to_string(++n) + ".txt");
        qel::UserBehaviorAnalyze::getInstance().releaseBehaviorData();
        fw::SQLInstance::getInstance().release();
        std::remove(db().c_str());
        startOn(0, c.withStore);
        c.act(*this);
        EXPECT_EQ(SignInManager::getInstance().sevenDayProgress, c.progress);
        EXPECT_EQ(savedPlayer().gold, c.gold);
        EXPECT_EQ(store().getIntegerForKey("CurSignIn7DaysProgress", 0), c.progress);
    }
}

// When "mail_get" cannot open, the goods stay granted and the form takes touches again: its close button
// and the back key still close it.
TEST_F(DailyFormsTest, SignInWithoutThePopUpLeavesTheFormUsable) {
    startOn(0);
    services.opens = false;
    auto* form = open<UIFormDailySignIn>("qiandao");
    ASSERT_NE(form, nullptr);
    tap(collectButton(form));
    frames(2);
    EXPECT_EQ(gold(), 50);
    EXPECT_EQ(SignInManager::getInstance().sevenDayProgress, 1);
    EXPECT_TRUE(form->isTouchEnable());
    EXPECT_FALSE(qel::CommonTools::get().backKeyBlocked);
    now += 5;  // past the back key's one-second pause
    EXPECT_TRUE(qel::CommonTools::get().funcForBack());
    frames(40);
    EXPECT_FALSE(isOpen("qiandao"));
    EXPECT_EQ(savedPlayer().gold, 50);
}

// The second sign-in layout: the collected days' looks, a collection by its button with the collecting
// animation, the video's double refused afterwards, and the form closing after the pop-up opened.
TEST_F(DailyFormsTest, SevenDayLayoutCollectsOnceAndCloses) {
    startOn(0);
    tap(collectButton(open<UIFormDailySignIn>("qiandao")));  // day 1 collected
    services.shown[0].onClosed();
    frames(40);
    startOn(1);
    auto* form = open<qel::UIFormDailySignIn7Days>("qiandao_7");
    ASSERT_NE(form, nullptr);
    auto shows = [&](const char* e) {
        fw::UIBase* w = form->findChildByName("qiandao_7", e);
        return w && w->isVisible();
    };
    EXPECT_FALSE(shows("or15"));  // day 1 collected: its marker goes
    EXPECT_TRUE(shows("or16"));
    EXPECT_TRUE(shows("or38"));
    EXPECT_FALSE(shows("or22"));
    EXPECT_TRUE(shows("bt2"));
    EXPECT_FALSE(shows("bt4"));
    tap(form->findChildByName("qiandao_7", "bt2"), 2);
    fire(UIFormDailySignIn::kVideoEvent);
    frames(120);  // the collecting animation ends, the pop-up opens
    EXPECT_EQ(SignInManager::getInstance().sevenDayProgress, 2);
    ASSERT_EQ(services.shown.size(), 1u);
    EXPECT_EQ(services.shown[0].rewards, kDayRewards[1]);
    EXPECT_FALSE(isOpen("qiandao_7"));
    EXPECT_EQ(savedPlayer().getTimeLimitPropByType(GAME_PROPS_HAMMER).size(), 1u);
}

// With the real reward pop-up: the sign-in's granted list is shown, collecting it offers the double (a
// video is ready), the sign-in form goes with the pop-up, and the offer doubles the list once.
TEST_F(DailyFormsTest, SignInRewardPopUpOffersTheDoubleOnce) {
    PressableVideoOffers offers;
    qel::VideoOffers::install(&offers);
    qel::DailyServices::install(nullptr);
    startOn(6);  // a fresh run: day 1 (gold 50)
    platform.readyAds = std::set<std::string>{"freevideo"};
    tap(collectButton(open<UIFormDailySignIn>("qiandao")));
    frames(40);
    auto* tip = fw::UIManager::getInstance().getPopUpForm<qel::UIFormMailTip>("mail_get");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->cellOffsets().size(), 1u);
    EXPECT_EQ(gold(), 50);
    tap(tip->findChildByName("mail_get", "bt5"));
    frames(90);
    EXPECT_FALSE(isOpen("qiandao"));
    EXPECT_TRUE(isOpen("ad_double"));
    ASSERT_TRUE(offers.press);
    offers.press();
    EXPECT_EQ(offers.shown, (std::vector<int>{1}));
    fire("RewardAD_DoubleAD");
    fire("RewardAD_DoubleAD");
    frames(40);
    EXPECT_EQ(gold(), 100);
    EXPECT_TRUE(isOpen("mail_get"));
    qel::VideoOffers::install(nullptr);
    EXPECT_EQ(savedPlayer().gold, 100);
}

// ---- daily tasks ----------------------------------------------------------------------------------

// The rows show text, progress and the claim as the tasks stand; a claim grants the row's whole list,
// shows exactly that list, marks the row claimed and lowers the unclaimed count by one, also for two taps
// in one frame.
TEST_F(DailyFormsTest, TaskRowsShowProgressAndAClaimGrantsTheWholeListOnce) {
    startOn(0);
    MissionSystem& ms = MissionSystem::getInstance();
    finish(0);
    ms.refreshMissionFinish(MissionSystem::MISSION_PLAY_LEVEL, 1, 1);
    store().setIntegerForKey("hasCompleteTaskNum", 1);
    auto* form = open<UIFormDailyTask>("daily_task");
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->getRows().size(), 3u);
    EXPECT_TRUE(store().getBoolForKey("isAlredyShowHand", false));
    EXPECT_EQ(rowText(form, 0, "tb5"), "Task text 0");
    EXPECT_EQ(rowText(form, 1, "tb6"), "1/3");
    EXPECT_EQ(rowText(form, 0, "tb7"), "10");
    EXPECT_TRUE(rowShows(form, 0, "bt1"));
    EXPECT_FALSE(rowShows(form, 0, "or5"));
    EXPECT_FALSE(rowShows(form, 1, "bt1"));
    EXPECT_TRUE(rowShows(form, 1, "or5"));

    tap(inRow(form, 0, "bt1"), 2);
    frames(3);
    ASSERT_EQ(services.shown.size(), 1u);
    const RewardList list0 = {{ITEM_GOLD, 10, false}, {ITEM_PROP_HAMMER, 1, true}};
    EXPECT_EQ(services.shown[0].rewards, list0);
    EXPECT_FALSE(services.shown[0].offerDouble);  // no remote share: never offered
    EXPECT_EQ(gold(), 10);
    EXPECT_TRUE(ms.getMissionByGroupIndes(0).rewardTaken);
    EXPECT_EQ(store().getIntegerForKey("hasCompleteTaskNum", 9), 0);
    EXPECT_TRUE(rowShows(form, 0, "or9"));
    EXPECT_FALSE(rowShows(form, 0, "or2"));
    // The queued claim of a taken row grants nothing.
    EXPECT_FALSE(form->claim(0));
    GameData& saved = savedPlayer();
    EXPECT_EQ(saved.gold, 10);
    EXPECT_EQ(saved.getTimeLimitPropByType(GAME_PROPS_HAMMER).size(), 1u);
    EXPECT_EQ(saved.hasCompleteTaskNum, 0);
    MissionSystem::getInstance().load();
    EXPECT_TRUE(MissionSystem::getInstance().getMissionByGroupIndes(0).rewardTaken);
}

// With all three claimed the gift grants list 3 once, closes the form and ends the day's tasks; a second
// tap in the same frame and a form opened again grant nothing more. Before that the gift only previews.
TEST_F(DailyFormsTest, AllTasksGiftGrantsOnceAndClosesTheForm) {
    startOn(0);
    MissionSystem& ms = MissionSystem::getInstance();
    auto* form = open<UIFormDailyTask>("daily_task");
    ASSERT_NE(form, nullptr);
    fw::UIBase* preview = form->findChildByName("daily_task", "or22");
    ASSERT_NE(preview, nullptr);
    tap(form->findChildByName("daily_task", "bt5"));
    EXPECT_TRUE(preview->isVisible());
    frames(4 * 60);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(services.shown.size(), 0u);

    store().setIntegerForKey("hasCompleteTaskNum", 3);
    for (int g = 0; g < 3; ++g) {
        finish(g);
        ASSERT_TRUE(form->claim(g));
    }
    frames(2);
    EXPECT_EQ(gold(), 60);
    EXPECT_TRUE(ms.bigGiftFlag);
    EXPECT_EQ(store().getIntegerForKey("hasCompleteTaskNum", 9), -1);
    services.shown.clear();
    tap(form->findChildByName("daily_task", "bt5"), 2);
    frames(30);
    ASSERT_EQ(services.shown.size(), 1u);
    const RewardList gift = {{ITEM_GOLD, 30, false}, {ITEM_BOUNDLESS_POWER, 60, false}};
    EXPECT_EQ(services.shown[0].rewards, gift);
    EXPECT_EQ(gold(), 90);
    EXPECT_FALSE(isOpen("daily_task"));
    EXPECT_TRUE(store().getBoolForKey("isCompleteTaskoday", false));
    EXPECT_FALSE(ms.bigGiftFlag);
    EXPECT_FALSE(ms.missionsOpen);

    auto* again = open<UIFormDailyTask>("daily_task");
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->takeAllTasksGift());
    tap(again->findChildByName("daily_task", "bt5"));
    frames(2);
    EXPECT_EQ(services.shown.size(), 1u);
    GameData& saved = savedPlayer();
    EXPECT_EQ(saved.gold, 90);
    EXPECT_TRUE(saved.isBoundlessPower);
}

// A row's video starts the placement of its row when one is ready (nothing otherwise); the video's
// result adds to the watch-video task and the open form shows the new progress with its claim.
TEST_F(DailyFormsTest, RowVideoStartsItsPlacementAndItsResultShows) {
    startOn(0);
    MissionSystem& ms = MissionSystem::getInstance();
    ms.missionsOpen = true;
    ms.canCollect = true;
    auto* form = open<UIFormDailyTask>("daily_task");
    ASSERT_NE(form, nullptr);
    tap(inRow(form, 2, "bt2"));
    EXPECT_TRUE(services.videos.empty());
    services.videoReady = true;
    tap(inRow(form, 1, "bt2"));
    tap(inRow(form, 2, "bt2"));
    EXPECT_EQ(services.videos, (std::vector<int>{18, 19}));
    EXPECT_EQ(rowText(form, 2, "tb6"), "0/1");
    // What the video result does for these placements.
    ms.changeMissionTypeFinish(MissionSystem::MISSION_WATCH_VIDEO, MissionSystem::MISSION_INDEX_VIDEO, 1);
    fire("UpdateDailyTaskUI");
    EXPECT_EQ(rowText(form, 2, "tb6"), "1/1");
    EXPECT_TRUE(rowShows(form, 2, "bt1"));
    EXPECT_TRUE(rowShows(form, 2, "bt2"));  // the row's task is not replaced and the button stays
    tap(inRow(form, 2, "bt1"));
    frames(2);
    ASSERT_EQ(services.shown.size(), 1u);
    EXPECT_EQ(services.shown[0].rewards, (RewardList{{ITEM_GOLD, 30, false}, {ITEM_PROP_CROSS, 2, false}}));
    GameData& saved = savedPlayer();
    EXPECT_EQ(saved.gold, 30);
    EXPECT_EQ(saved.getProp(GAME_PROPS_CROSS), 2);
}

// A claim's pop-up offers the double by the remote share of claims and only two minutes after the last
// doubling; the share's draw is the engine's random engine.
TEST_F(DailyFormsTest, TaskClaimOffersTheDoubleByShareAndPause) {
    struct Case {
        double share;
        int secondsSinceDouble;
        bool offered;
    };
    const Case cases[] = {{1.0, 200, true}, {1.0, 60, false}, {1.0, 120, true}, {1.0, 119, false}, {0.0, 200, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.share) + " " + std::to_string(c.secondsSinceDouble));
        store().setFilePath(tmp.path() + "w/share" + std::to_string(c.secondsSinceDouble) + std::to_string(c.share) + ".txt");
        startOn(0);
        sdk.doubles["task_showvideo_percent"] = c.share;
        GameData::getInstance()->lastDoubleTime = static_cast<int32_t>(now) - c.secondsSinceDouble;
        auto* form = open<UIFormDailyTask>("daily_task");
        ASSERT_NE(form, nullptr);
        finish(1);
        ASSERT_TRUE(form->claim(1));
        ASSERT_EQ(services.shown.size(), 1u);
        EXPECT_EQ(services.shown[0].offerDouble, c.offered);
    }
}

}  // namespace
}  // namespace gdtest
