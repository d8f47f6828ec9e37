// The road gift's forms ("roadgift", "road_view", the chest "dailygift"), the item tip "tips_1", the
// wardrobe ("war_option") and the Christmas gift "war_gift" on the demo layouts, with taps through the
// director, purchases through the Java test double of the platform SDK, and a reward pop-up that records
// what it was asked to show. What is saved is read back from the settings store on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/extra_gifts_fixture.h"
#include "common/GameRandom.h"
#include "data/player/LevelManager.h"
#include "engine/base/MainThreadQueue.h"
#include "features/ClothesManager.h"
#include "features/DailyServices.h"
#include "features/RoadGiftForms.h"
#include "features/RoadGiftManager.h"
#include "features/UIFormDoubleTip.h"
#include "features/UIFormPropTip.h"
#include "features/WardrobeForms.h"
#include "game/shared_forms_fixture.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "support/UiDriver.h"

namespace gdtest {
namespace {

std::string pr(int payId, int status) { return "pr\t" + std::to_string(payId) + "\t" + std::to_string(status); }

// The reward pop-up and the videos as the forms see them: requests are recorded; the pop-up opens; a
// video is ready only when told.
struct RecordingRewards : qel::DailyServices {
    std::vector<qel::RewardPopUpRequest> shown;
    bool videoReady = false;
    bool opens = true;
    bool showRewards(qel::RewardPopUpRequest r) override {
        if (!opens) return false;
        shown.push_back(std::move(r));
        return true;
    }
    bool rewardVideoReady() override { return videoReady; }
};

class RoadGiftFormsTest : public SharedFormsTest {
protected:
    void SetUp() override {
        SharedFormsTest::SetUp();
        qel::DailyServices::install(&rewards);
        // Reward rows of table 15: 0 gold 100, 1 hammer 2, 2 gold 300, 3 cross 1, 4 unlimited energy 60.
        for (auto [type, n] : std::vector<std::pair<int, int>>{{0, 100}, {1, 2}, {0, 300}, {2, 1}, {14, 60}}) {
            auto& r = tables->addRow(15);
            MemoryEditorTables::setValue(r, 1, type);
            MemoryEditorTables::setValue(r, 2, n);
        }
        // The stages: 0 gold 100 and a cross, 1 gold 300 and a time-limited hammer, 2 an hour of lives.
        tables->addRow(26).links = {{15, 0, 0, 0}, {15, 3, 0, 0}};
        tables->addRow(26).links = {{15, 2, 0, 0}, {15, 1, 1, 0}};
        tables->addRow(26).links = {{15, 4, 0, 0}};
        // Costumes 0 and 1.
        for (int id = 0; id < 2; ++id) {
            auto& r = tables->addRow(27);
            MemoryEditorTables::setValue(r, 0, id);
            MemoryEditorTables::setText(r, 1, id ? "Christmas outfit" : "Explorer");
            MemoryEditorTables::setText(r, 2, id ? "Warm." : "The first outfit.");
            MemoryEditorTables::setText(r, 13, id ? "Comes with the Christmas pack." : "");
        }
        addProduct(qel::UIFormChristmasGift::kPayId, "2.99", false, -1, "christmas_gift", {{ITEM_GOLD, 2000}});
        startGame();
        RoadGiftManager::resetInstanceForTests();
        RoadGiftManager::getInstance().load();
        ClothesManager::resetInstanceForTests();
        ClothesManager::getInstance().load();
        tavo::takeCalls();
    }
    void TearDown() override {
        qel::DailyServices::install(nullptr);
        gamerand::setOverride({});
        SharedFormsTest::TearDown();
    }
    template <class T>
    static T* open(const std::string& name) {
        return uiOpen<T>(name);
    }
    static bool isOpen(const std::string& name) { return fw::UIManager::getInstance().isPopUpFormExit(name); }
    static int actionOf(fw::UIBase* holder) {
        fw::AniPlayer* p = qel::CommonTools::getAnimation(holder);
        return p && p->getPlayer() ? p->getPlayer()->getActionID() : -100;
    }
    static void extraGifts(const std::vector<std::vector<int>>& rows) { loadExtraGifts(rows); }
    // Opens the chest of a stage and lets it play out.
    qel::UIFormDailyGift* openChest(int stage) {
        auto* chest = open<qel::UIFormDailyGift>("dailygift");
        if (!chest) return nullptr;
        chest->initUI(static_cast<RoadGiftManager::RoadLevelGiftType>(stage));
        return chest;
    }
    int have(ItemType type) {
        return type == ITEM_GOLD ? gd().gold : gd().getProp(static_cast<GamePropsType>(propKindOfItemType(type)));
    }
    std::map<int, int> stock() {
        return {{ITEM_GOLD, have(ITEM_GOLD)}, {ITEM_PROP_HAMMER, have(ITEM_PROP_HAMMER)}, {ITEM_PROP_CROSS, have(ITEM_PROP_CROSS)}};
    }

    RecordingRewards rewards;
};

// ---- the chest -----------------------------------------------------------------------------------

TEST_F(RoadGiftFormsTest, TheChestOfAStageGrantsItsRewardsThenShowsThem) {
    struct Case {
        int stage;
        int closedAction, openAction;
        RewardList granted;
        bool offersDouble;  // at level 31, no double yet today
    };
    const std::vector<Case> cases = {
        {0, 3, 0, {{ITEM_GOLD, 100, false}, {ITEM_PROP_CROSS, 1, false}}, true},
        {1, 4, 1, {{ITEM_GOLD, 300, false}, {ITEM_PROP_HAMMER, 2, true}}, true},
        {2, 5, 2, {{ITEM_BOUNDLESS_POWER, 60, false}}, false},  // stage 2 never doubles
    };
    LevelManager::getInstance()->currentLevel = 31;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        rewards.shown.clear();
        gd().lastDoubleTime = 0;
        const int gold = gd().gold;
        qel::UIFormDailyGift* chest = openChest(c.stage);
        ASSERT_NE(chest, nullptr);
        fw::UIBase* holder = child(chest, "or3");
        EXPECT_EQ(actionOf(holder), c.closedAction);
        fw::UIBase* button = child(chest, "bt1");
        uiTap(button);
        uiTap(button);  // a second tap opens nothing more
        EXPECT_FALSE(button->isVisible());
        ASSERT_FALSE(holder->getChildren().empty());
        auto* opening = dynamic_cast<fw::AniPlayer*>(holder->getChildren().back());
        ASSERT_NE(opening, nullptr);
        EXPECT_EQ(opening->getPlayer()->getActionID(), c.openAction);
        EXPECT_TRUE(rewards.shown.empty());  // the chest plays first
        uiFrames(120);
        ASSERT_EQ(rewards.shown.size(), 1u);
        EXPECT_EQ(rewards.shown[0].rewards, c.granted);
        EXPECT_EQ(rewards.shown[0].offerDouble, c.offersDouble);
        int goldGranted = 0;
        for (const RewardInfo& r : c.granted) goldGranted += r.type == ITEM_GOLD ? r.count : 0;
        EXPECT_EQ(gd().gold, gold + goldGranted);
        EXPECT_FALSE(isOpen("dailygift"));
        EXPECT_FALSE(qel::CommonTools::get().backKeyBlocked);
    }
    // Below level 31 the chest never offers the double.
    LevelManager::getInstance()->currentLevel = 30;
    rewards.shown.clear();
    openChest(0);
    uiTap(child(fw::UIManager::getInstance().getPopUpForm<qel::UIFormDailyGift>("dailygift"), "bt1"));
    uiFrames(120);
    ASSERT_EQ(rewards.shown.size(), 1u);
    EXPECT_FALSE(rewards.shown[0].offerDouble);
}

// When "mail_get" cannot open, the chest's rewards stay granted, the form closes and the back key is not
// left blocked by the opening chest.
TEST_F(RoadGiftFormsTest, AChestWhosePopUpCannotOpenStillGrantsAndFreesTheBackKey) {
    rewards.opens = false;
    const int gold = gd().gold;
    qel::UIFormDailyGift* chest = openChest(0);
    ASSERT_NE(chest, nullptr);
    uiTap(child(chest, "bt1"));
    EXPECT_TRUE(qel::CommonTools::get().backKeyBlocked);  // the chest opens
    uiFrames(120);
    EXPECT_EQ(gd().gold, gold + 100);
    EXPECT_FALSE(isOpen("dailygift"));
    EXPECT_FALSE(qel::CommonTools::get().backKeyBlocked);
}

// The chest of no stage draws one event extra gift by weight. A table whose weights are all 0 draws
// nothing: no grant, no pop-up, and the form closes (the draw once divided by a sum of 0).
TEST_F(RoadGiftFormsTest, TheChestOfNoStageDrawsAWeightedExtraGift) {
    struct Case {
        std::vector<std::vector<int>> gifts;  // count, weight, item type
        bool grants;
    };
    const std::vector<Case> cases = {
        {{{100, 0, 0}, {2, 0, 1}}, false},
        {{{100, 0, 0}, {2, 5, 1}}, true},
        {{{100, 3, 0}, {2, 7, 1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gifts[0][1]);
        extraGifts(c.gifts);
        // The draw on a fixed seed, and the same draw through the chest.
        gamerand::seed(7);
        RewardInfo expected;
        ASSERT_EQ(RoadGiftManager::getInstance().drawExtraGift(expected), c.grants);
        gamerand::seed(7);
        rewards.shown.clear();
        const auto before = stock();
        qel::UIFormDailyGift* chest = openChest(7);  // no meaning: the chest of no stage
        ASSERT_NE(chest, nullptr);
        EXPECT_EQ(chest->stage(), RoadGiftManager::ROAD_GIFT_NONE);
        EXPECT_EQ(actionOf(child(chest, "or3")), 1);
        uiTap(child(chest, "bt1"));
        uiFrames(120);
        EXPECT_FALSE(isOpen("dailygift"));
        const auto after = stock();
        if (!c.grants) {
            EXPECT_TRUE(rewards.shown.empty());
            EXPECT_EQ(after, before);
            continue;
        }
        ASSERT_EQ(rewards.shown.size(), 1u);
        EXPECT_EQ(rewards.shown[0].rewards, RewardList{expected});
        EXPECT_FALSE(rewards.shown[0].offerDouble);
        EXPECT_EQ(after.at(expected.type), before.at(expected.type) + expected.count);
        if (c.gifts[0][1] == 0) {
            EXPECT_EQ(expected.type, ITEM_PROP_HAMMER);  // weight 0 never wins
        }
    }
    // Weights 3 and 7: three tenths and seven tenths of the draws.
    gamerand::seed(11);
    int first = 0;
    for (int i = 0; i < 4000; ++i) {
        RewardInfo r;
        ASSERT_TRUE(RoadGiftManager::getInstance().drawExtraGift(r));
        first += r.type == ITEM_GOLD ? 1 : 0;
    }
    EXPECT_NEAR(first / 4000.0, 0.3, 0.03);
}

// ---- the announcement and the view ---------------------------------------------------------------

TEST_F(RoadGiftFormsTest, TheAnnouncementShowsTheStagesAndLeavesTheChainClock) {
    RoadGiftManager& road = RoadGiftManager::getInstance();
    road.startLevel = 120;
    road.startTime = static_cast<int32_t>(now) - 3600;
    road.stages = {{122, true}, {126, true}, {132, true}};
    road.save();
    auto* form = open<qel::UIFormRoadGift>("roadgift");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(text(form, "tb6"), "122");
    EXPECT_EQ(text(form, "tb7"), "126");
    EXPECT_EQ(text(form, "tb8"), "132");
    // Showing the announcement does not restart the two days of the chain.
    EXPECT_EQ(road.startTime, static_cast<int32_t>(now) - 3600);
    EXPECT_EQ(disk()["RoadLevelGiftTimestamp"], "i:" + std::to_string(static_cast<int32_t>(now) - 3600));
}

TEST_F(RoadGiftFormsTest, TheViewSlidesThroughTheStagesAndCountsDown) {
    RoadGiftManager& road = RoadGiftManager::getInstance();
    road.startTime = static_cast<int32_t>(now) - 3600;
    road.stages = {{122, true}, {126, true}, {132, true}};
    auto* view = open<qel::UIFormRoadGiftShow>("road_view");
    ASSERT_NE(view, nullptr);
    view->initWithStage(RoadGiftManager::ROAD_GIFT_STAGE_1);
    EXPECT_EQ(text(view, "tb2"), "Pass Level 126 to Claim This Reward!");
    EXPECT_EQ(text(view, "tb3"), "x300");
    EXPECT_EQ(text(view, "tb4"), "x2");
    EXPECT_EQ(actionOf(child(view, "or8")), 1);
    uiFrames(70);
    EXPECT_EQ(view->countdownText(), "470000");  // 47 h 00 min 00 s, one digit each
    // "bt3" goes to the next stage, "bt2" to the previous one, wrapping around.
    uiTap(child(view, "bt3"));
    uiFrames(30);
    EXPECT_EQ(view->shownStage(), 2);
    EXPECT_EQ(text(view, "tb2"), "Pass Level 126 to Claim This Reward!");  // one reward: the view stays
    uiTap(child(view, "bt3"));
    uiFrames(30);
    EXPECT_EQ(view->shownStage(), 0);
    EXPECT_EQ(text(view, "tb2"), "Pass Level 122 to Claim This Reward!");
    EXPECT_EQ(actionOf(child(view, "or8")), 8);
    uiTap(child(view, "bt2"));
    uiFrames(30);
    EXPECT_EQ(view->shownStage(), 2);
    // A tick of a stage's box shows that stage.
    uiTap(child(view, "bt5"));
    EXPECT_EQ(view->shownStage(), 1);
    EXPECT_TRUE(view->isTouchEnable());
}

// The world map as the falling chests see it: a node with a button per level; a scroll ends on the
// next tick; the chest images shown are recorded.
struct FakeRoadMap : RoadGiftMap {
    engine::RefPtr<engine::Node> node;
    std::map<int, engine::Node*> buttons;
    std::vector<std::string> log;
    engine::Node* mapNode() override { return node.get(); }
    void scrollToLevel(int level, std::function<void()> done) override {
        log.push_back("scroll " + std::to_string(level));
        engine::MainThreadQueue::getInstance().post(std::move(done));
    }
    engine::Node* levelButton(int level) override {
        auto it = buttons.find(level);
        return it == buttons.end() ? nullptr : it->second;
    }
    void showChest(int level) override { log.push_back("chest " + std::to_string(level)); }
};

// The chests fall on the three stage buttons in turn, the map scrolling to each first, then back to the
// highest unlocked level; a stage without a button is passed over, so the home screen is unblocked.
TEST_F(RoadGiftFormsTest, TheChestsFallOnTheStageButtonsInTurn) {
    RoadGiftManager& road = RoadGiftManager::getInstance();
    road.stages = {{122, true}, {126, true}, {132, true}};
    LevelManager::getInstance()->currentLevel = 120;
    auto map = std::make_shared<FakeRoadMap>();
    map->node = engine::Node::create();
    scene->addChild(map->node.get());
    for (int level : {122, 126, 132}) {
        engine::Node* b = engine::Node::create();
        b->setPosition(static_cast<float>(level), 300.f);
        map->node->addChild(b);
        map->buttons[level] = b;
    }
    std::vector<std::string> calls;
    road.showRoadGift(map, [&] { calls.push_back("before"); }, [&] { calls.push_back("cleared"); },
                      [&] { calls.push_back("after"); });
    EXPECT_EQ(calls, std::vector<std::string>{"before"});
    uiFrames(2);
    // A chest falls on the first stage's button, with the action of stage 0.
    fw::AniPlayer* chest = nullptr;
    for (engine::Node* c : map->node->getChildren())
        if (auto* p = dynamic_cast<fw::AniPlayer*>(c)) chest = p;
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->getPlayer()->getActionID(), 10);
    EXPECT_EQ(chest->getPosition(), engine::Vec2(122, 300));
    uiFrames(400);
    EXPECT_EQ(map->log, (std::vector<std::string>{"scroll 122", "chest 122", "scroll 126", "chest 126", "scroll 132",
                                                  "chest 132", "scroll 120"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"before", "cleared", "after"}));
    for (engine::Node* c : map->node->getChildren()) EXPECT_EQ(dynamic_cast<fw::AniPlayer*>(c), nullptr);

    // Without the second stage's button its chest is passed over.
    map->buttons.erase(126);
    map->log.clear();
    calls.clear();
    road.showRoadGift(map, nullptr, nullptr, [&] { calls.push_back("after"); });
    uiFrames(400);
    EXPECT_EQ(map->log, (std::vector<std::string>{"scroll 122", "chest 122", "scroll 126", "scroll 132", "chest 132",
                                                  "scroll 120"}));
    EXPECT_EQ(calls, std::vector<std::string>{"after"});
    road.showRoadGift(nullptr, [&] { calls.push_back("before"); }, nullptr, nullptr);  // no map: nothing
    EXPECT_EQ(calls, std::vector<std::string>{"after"});
}

// ---- the item tip --------------------------------------------------------------------------------

// The tip grants once, whatever the taps, and its coin shower flies no more icons than a reward flight
// (a count of 5000 once built 5000 coin animations at a time).
TEST_F(RoadGiftFormsTest, TheItemTipGrantsOnceWithACappedShower) {
    struct Case {
        ItemType item;
        int count;
        int icons;
    };
    for (const Case& c : std::vector<Case>{{ITEM_GOLD, 10, 8}, {ITEM_GOLD, 11, 10}, {ITEM_PROP_HAMMER, 5000, 10}}) {
        SCOPED_TRACE(c.count);
        const auto before = stock();
        auto* tip = open<qel::UIFormPropTip>("tips_1");
        ASSERT_NE(tip, nullptr);
        tip->initWithCoinAction(c.item, c.count, true);
        ASSERT_TRUE(tip->coinPresentation());
        fw::UIBase* collect = child(tip, "bt2");
        uiTap(collect);
        EXPECT_EQ(stock().at(c.item), before.at(c.item) + c.count);  // granted at the press
        EXPECT_EQ(tip->flyingIcons(), c.icons);
        uiTap(collect);
        uiFrames(200);
        EXPECT_EQ(stock().at(c.item), before.at(c.item) + c.count);
        EXPECT_FALSE(isOpen("tips_1"));
    }
}

TEST_F(RoadGiftFormsTest, TheItemTipOffersTheDoubleWhenAVideoIsReady) {
    rewards.videoReady = true;
    gd().lastDoubleTime = static_cast<int32_t>(now) - 119;
    auto* early = open<qel::UIFormPropTip>("tips_1");
    ASSERT_NE(early, nullptr);
    early->initWithTypeAndCount(ITEM_PROP_HAMMER, 2, true, qel::FROM_UI_NONE, nullptr);
    EXPECT_FALSE(early->doubleOffer());  // 119 s after the last double
    fw::UIManager::getInstance().removePopUpFormByName("tips_1");
    uiFrames(2);

    gd().lastDoubleTime = static_cast<int32_t>(now) - 120;
    int done = 0;
    auto* tip = open<qel::UIFormPropTip>("tips_1");
    ASSERT_NE(tip, nullptr);
    tip->initWithTypeAndCount(ITEM_PROP_HAMMER, 2, true, qel::FROM_UI_NONE, [&] { ++done; });
    EXPECT_TRUE(tip->doubleOffer());
    const int hammers = have(ITEM_PROP_HAMMER);
    uiTap(child(tip, "bt2"));
    uiFrames(150);
    EXPECT_EQ(have(ITEM_PROP_HAMMER), hammers + 2);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(isOpen(qel::UIFormDoubleTip::kFormName));
    EXPECT_FALSE(isOpen("tips_1"));
    EXPECT_EQ(gd().lastDoubleTime, static_cast<int32_t>(now));
}

// ---- the wardrobe --------------------------------------------------------------------------------

TEST_F(RoadGiftFormsTest, TheWardrobeSelectsWearsAndSavesACostume) {
    ClothesManager& clothes = ClothesManager::getInstance();
    ASSERT_EQ(clothes.clothes.size(), 2u);
    open<qel::UIFormWardrobe>("wardrobe");
    auto* option = open<qel::UIFormClothSelectOption>("war_option");
    ASSERT_NE(option, nullptr);
    ASSERT_EQ(option->entries().size(), 2u);
    EXPECT_EQ(option->order(), (std::vector<int>{0, 1}));
    EXPECT_EQ(text(option, "tb2"), "Explorer");
    // The locked Christmas outfit: its buy button shows, the wear button does not.
    uiTap(child(option->entries()[1], "bt1"));
    EXPECT_FALSE(option->isTouchEnable());
    EXPECT_TRUE(qel::CommonTools::get().backKeyBlocked);  // the curtain plays
    uiFrames(130);
    EXPECT_FALSE(qel::CommonTools::get().backKeyBlocked);
    EXPECT_TRUE(option->isTouchEnable());
    EXPECT_EQ(option->selectedPosition(), 1);
    EXPECT_EQ(text(option, "tb2"), "Christmas outfit");
    EXPECT_TRUE(visible(option, "bt4"));
    EXPECT_FALSE(visible(option, "bt3"));
    EXPECT_EQ(clothes.previewCloth, 1);
    fw::UIManager::getInstance().removePopUpFormByName("war_option");
    uiFrames(2);

    // Unlocked, it is worn with "bt3", and the costume worn is saved.
    clothes.unlockCloth(1);
    option = open<qel::UIFormClothSelectOption>("war_option");
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->order(), (std::vector<int>{0, 1}));
    EXPECT_EQ(option->selectedPosition(), 1);  // the preview wins
    uiFrames(2);
    EXPECT_TRUE(visible(option, "bt3"));
    uiTap(child(option, "bt3"));
    EXPECT_EQ(clothes.currentCloth, 1);
    EXPECT_EQ(disk()["UserCurrClothID"], "i:1");
    EXPECT_EQ(disk()["UserClothesUnlock"], "s:true,true,");
    uiFrames(2);
    EXPECT_TRUE(visible(option->entries()[1], "or4"));   // worn
    EXPECT_FALSE(visible(option->entries()[0], "or4"));
}

// ---- the Christmas gift --------------------------------------------------------------------------

// The purchase makes costume 1 the player's and saves it in the purchase handler: opened outside the
// wardrobe, "tips_3" shows and, once it closes, "war_conf" offers to wear it.
TEST_F(RoadGiftFormsTest, TheChristmasPurchaseUnlocksTheCostumeBeforeTheNotice) {
    auto* gift = open<qel::UIFormChristmasGift>("war_gift");
    ASSERT_NE(gift, nullptr);
    EXPECT_TRUE(gift->openedOutsideWardrobe);
    EXPECT_EQ(text(gift, "or6"), "$ 2.99");  // the catalogue's price
    uiTap(child(gift, "bt3"));
    const std::string calls = tavo::takeCalls();
    EXPECT_NE(calls.find("110"), std::string::npos) << calls;
    fireSdk(pr(qel::UIFormChristmasGift::kPayId, 0));
    uiFrames(3);
    EXPECT_EQ(disk()["UserClothesUnlock"], "s:true,true,");
    EXPECT_TRUE(isOpen("tips_3"));
    EXPECT_FALSE(isOpen("war_conf"));
    uiFrames(40);
    EXPECT_FALSE(isOpen("war_gift"));
    fw::UIManager::getInstance().removePopUpFormByName("tips_3");
    uiFrames(3);
    auto* tip = fw::UIManager::getInstance().getPopUpForm<qel::UIFormClothGetTip>("war_conf");
    ASSERT_NE(tip, nullptr);
    uiFrames(40);
    uiTap(child(tip, "bt2"));
    uiFrames(130);
    EXPECT_EQ(disk()["UserCurrClothID"], "i:1");
    EXPECT_TRUE(isOpen("wardrobe"));
    EXPECT_TRUE(isOpen("war_option"));
    EXPECT_FALSE(qel::CommonTools::get().backKeyBlocked);
}

// Without "tips_3" (no pop-up can open) the paid costume is still the player's and saved.
TEST_F(RoadGiftFormsTest, TheChristmasPurchaseLastsWithoutTheNotice) {
    auto* gift = open<qel::UIFormChristmasGift>("war_gift");
    ASSERT_NE(gift, nullptr);
    uiTap(child(gift, "bt3"));
    tavo::takeCalls();
    fw::UIManager::getInstance().initUISystem(nullptr);  // from now on no pop-up opens
    fireSdk(pr(qel::UIFormChristmasGift::kPayId, 0));
    uiFrames(3);
    EXPECT_EQ(disk()["UserClothesUnlock"], "s:true,true,");
    ClothesManager::resetInstanceForTests();
    ClothesManager::getInstance().load();
    EXPECT_EQ(ClothesManager::getInstance().unlocked, (std::vector<bool>{true, true}));
}

// Opened by the wardrobe's buy button, the purchase wears the costume at once and closes "war_option".
TEST_F(RoadGiftFormsTest, TheChristmasPurchaseFromTheWardrobeWearsTheCostume) {
    open<qel::UIFormWardrobe>("wardrobe");
    auto* option = open<qel::UIFormClothSelectOption>("war_option");
    ASSERT_NE(option, nullptr);
    uiTap(child(option->entries()[1], "bt1"));
    uiFrames(130);
    uiTap(child(option, "bt4"));
    auto* gift = fw::UIManager::getInstance().getPopUpForm<qel::UIFormChristmasGift>("war_gift");
    ASSERT_NE(gift, nullptr);
    EXPECT_FALSE(gift->openedOutsideWardrobe);
    uiFrames(40);
    gift->payCallback(qel::UIFormChristmasGift::kPayId);
    uiFrames(40);
    EXPECT_EQ(disk()["UserCurrClothID"], "i:1");
    EXPECT_EQ(disk()["UserClothesUnlock"], "s:true,true,");
    EXPECT_FALSE(isOpen("war_option"));
    EXPECT_FALSE(isOpen("war_gift"));
    EXPECT_FALSE(isOpen("war_conf"));
}

}  // namespace
}  // namespace gdtest
