// Road gifts on the real settings store with a fixed clock: the stored state, the chain cycles, the
// save through the player's save groups, the stage rewards and the extra-gift draw.
#include "extra_gifts_fixture.h"
#include "data/rundata/RDEventExtraGiftData.h"
#include "data/rundata/RunDataManager.h"
#include "features_fixture.h"
#include "qelCore/component/editorData/EditorDataManager.h"

namespace gdtest {
namespace {

using R = RoadGiftManager;

class RoadGiftTest : public FeaturesTest {
public:
    void SetUp() override {
        FeaturesTest::SetUp();
        for (auto [type, n] : std::vector<std::pair<int, int>>{{0, 100}, {1, 2}, {14, 30}}) {
            auto& r = tables->addRow(15);
            MemoryEditorTables::setValue(r, 1, type);
            MemoryEditorTables::setValue(r, 2, n);
        }
        tables->addRow(26).links = {{15, 0, 0, 0}};
        tables->addRow(26).links = {{15, 0, 0, 0}, {15, 1, 1, 0}};
        tables->addRow(26).links = {{15, 2, 1, 0}};
    }
    R& startWith(int highest) {
        newRun();
        LevelManager::getInstance()->currentLevel = highest;
        R& r = R::getInstance();
        r.load();
        return r;
    }
};

TEST_F(RoadGiftTest, AFreshInstallStoresAClosedChain) {
    R& r = startWith(1);
    EXPECT_FALSE(r.isRoadGiftOpen());
    EXPECT_EQ(disk()["StartLevel_Today"], "i:-1");
    EXPECT_EQ(disk()["RoadLevelGiftLevelNumber"], "s:0,0,0,");
    EXPECT_EQ(disk()["RoadLevelGiftGetFlag"], "s:false,false,false,");
    EXPECT_EQ(disk()["RoadLevelGiftTimestamp"], "i:0");
    EXPECT_EQ(r.getStageRewards(1), (RewardList{{ITEM_GOLD, 100, false}, {ITEM_PROP_HAMMER, 2, true}}));
    EXPECT_EQ(r.getStageRewards(2), (RewardList{{ITEM_BOUNDLESS_POWER, 30, false}}));
    EXPECT_TRUE(r.getStageRewards(3).empty());
    EXPECT_TRUE(r.getStageRewards(-1).empty());
    EXPECT_FALSE(r.hasCanGetGift());
}

TEST_F(RoadGiftTest, ChainCyclesAndTheirLimits) {
    levelCount = 118;
    R& r = startWith(105);
    EXPECT_FALSE(r.refreshEveryCycle());  // L = 105
    LevelManager::getInstance()->currentLevel = 107;
    EXPECT_FALSE(r.refreshEveryCycle());  // 107 > 118 - 12
    levelCount = 200;
    LevelManager::resetInstanceForTests();
    LevelManager::getInstance()->currentLevel = 120;
    ASSERT_TRUE(r.refreshEveryCycle());
    EXPECT_EQ(r.startLevel, 120);
    EXPECT_EQ(r.startTime, static_cast<int32_t>(kMarch5));
    EXPECT_EQ(disk()["RoadLevelGiftLevelNumber"], "s:122,126,132,");
    EXPECT_EQ(disk()["RoadLevelGiftGetFlag"], "s:true,true,true,");
    EXPECT_TRUE(r.hasCanGetGift());

    // The chain lasts 172800 s; the next one may start 518400 s after this one.
    now = kMarch5 + 172800;
    EXPECT_FALSE(r.checkIsTimeOver());
    now = kMarch5 + 172801;
    EXPECT_TRUE(r.checkIsTimeOver());
    EXPECT_FALSE(r.hasCanGetGift());
    now = kMarch5 + 345601;
    EXPECT_TRUE(r.isFourDaysOverSinceStart());
    now = kMarch5 + 518400;
    EXPECT_FALSE(r.refreshEveryCycle());
    now = kMarch5 + 518401;
    EXPECT_TRUE(r.refreshEveryCycle());
}

// A stage reached but not handed out before the game closed is still claimable at the next start (the
// start-up once cleared every reached stage, so the chest was lost).
TEST_F(RoadGiftTest, AStartUpDuringAChainKeepsReachedUnclaimedStages) {
    levelCount = 200;
    startWith(120).refreshEveryCycle();
    now = kMarch5 + 3600;
    R& r = startWith(126);
    EXPECT_TRUE(r.stages[0].claimable);
    EXPECT_TRUE(r.stages[1].claimable);
    EXPECT_TRUE(r.stages[2].claimable);
    EXPECT_EQ(disk()["RoadLevelGiftGetFlag"], "s:true,true,true,");
    // The player's save group 7 and the whole save write the chain.
    r.stages[0].claimable = false;  // handed out
    r.stages[1].claimable = false;
    GameData::getInstance()->save(GAME_DATA_SAVE_ROAD_GIFT);
    EXPECT_EQ(disk()["RoadLevelGiftGetFlag"], "s:false,false,true,");
    EXPECT_FALSE(startWith(126).stages[0].claimable);
    EXPECT_TRUE(R::getInstance().stages[2].claimable);
    R::getInstance().stages[2].claimable = false;
    GameData::getInstance()->saveAll();
    EXPECT_EQ(disk()["RoadLevelGiftGetFlag"], "s:false,false,false,");

    // After the chain's two days the start-up clears and stores every flag.
    startWith(120).refreshEveryCycle();
    now = kMarch5 + 3 * kDay;
    startWith(100);
    EXPECT_EQ(disk()["RoadLevelGiftGetFlag"], "s:false,false,false,");
}

TEST_F(RoadGiftTest, DamagedStoredTextsFillWhatTheyCan) {
    store().setStringForKey("RoadLevelGiftLevelNumber", "7,x");
    store().setStringForKey("RoadLevelGiftGetFlag", "1,0,yes,true,true");
    store().setIntegerForKey("RoadLevelGiftTimestamp", INT32_MIN);
    ASSERT_TRUE(store().flush());
    R& r = startWith(1);  // the chain is long over
    EXPECT_EQ(r.stages[0].level, 7);
    EXPECT_EQ(r.stages[1].level, 0);
    EXPECT_EQ(r.stages[2].level, 0);
    EXPECT_EQ(r.flagsText(), "false,false,false,");
    // The flags of a list: false for "0" and "false", true for anything else; extra pieces ignored.
    std::vector<R::RoadLevelGiftInfo> stages(3);
    R::readStages("120,124,abc,99,", "1,0,yes,true,", stages);
    EXPECT_EQ(stages[0].level, 120);
    EXPECT_EQ(stages[2].level, 0);
    EXPECT_TRUE(stages[0].claimable);
    EXPECT_FALSE(stages[1].claimable);
    EXPECT_TRUE(stages[2].claimable);
}

TEST_F(RoadGiftTest, TheExtraGiftDrawFollowsTheWeights) {
    // Event extra gifts built with the data writer.
    auto load = [](const std::vector<std::vector<int>>& rows) { loadExtraGifts(rows); };
    RewardInfo got;
    // No positive weight: nothing is drawn (and nothing divides by zero).
    load({{100, 0, 0}, {5, -3, 1}});
    EXPECT_FALSE(R::getInstance().drawExtraGift(got));
    load({});
    EXPECT_FALSE(R::getInstance().drawExtraGift(got));

    // Weights 0, 1 and 3: the first never, the others a quarter and three quarters of the draws.
    load({{100, 0, 0}, {1, 1, 1}, {30, 3, 14}});
    std::map<int, int> drawn;
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(R::getInstance().drawExtraGift(got));
        EXPECT_FALSE(got.flag);
        ++drawn[got.type];
    }
    EXPECT_EQ(drawn.count(ITEM_GOLD), 0u);
    EXPECT_NEAR(drawn[ITEM_PROP_HAMMER], n / 4, n / 20);
    EXPECT_NEAR(drawn[ITEM_BOUNDLESS_POWER], 3 * n / 4, n / 20);
    // A huge weight costs no memory.
    load({{1, INT32_MAX, 1}, {1, INT32_MAX, 2}});
    EXPECT_TRUE(R::getInstance().drawExtraGift(got));
    qel::RunDataManager::getInstance().clear();
}

}  // namespace
}  // namespace gdtest
