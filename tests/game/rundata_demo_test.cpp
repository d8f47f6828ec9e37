// The demo editor data in the assets folder: it loads, every runtime table is filled, and every animation
// cell names a class of the demo scene configuration.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "data/rundata/RDComboData.h"
#include "data/rundata/RDEffectData.h"
#include "data/rundata/RDElementData.h"
#include "data/rundata/RDGeneralData.h"
#include "data/rundata/RDItemData.h"
#include "data/rundata/RDLoseVideoData.h"
#include "data/rundata/RDMapIconBtnData.h"
#include "data/rundata/RDPropData.h"
#include "data/rundata/RDShopData.h"
#include "data/rundata/RDStarAwardData.h"
#include "data/rundata/RunDataManager.h"

namespace {

using RDM = qel::RunDataManager;
const std::string kAssets = GD_ASSETS_DIR;

class DemoEditorData : public ::testing::Test {
protected:
    void SetUp() override {
        fw::EditorDataManager& edm = fw::EditorDataManager::getInstance();
        ASSERT_TRUE(edm.initGameDataWithFile(kAssets + "/gamedata.bin"));
        ASSERT_TRUE(edm.initSystemVariatesAndQuestVarWithFile(kAssets + "/Scene/questvar.bin"));
        ASSERT_TRUE(fw::SceneCommonDataManager::getInstance().initWithFile(kAssets + "/Scene/scene.config"));
        RDM::getInstance().clear();
        RDM::getInstance().initDatas();
    }
};

TEST_F(DemoEditorData, EveryRuntimeTableIsFilled) {
    const qel::General& g = *RDM::getInstance().getTable<qel::RDGeneralData>(RDM::GENERAL)->getGeneralData();
    EXPECT_EQ(g.levelCount, 39);
    EXPECT_FALSE(g.mapMusic.empty());
    EXPECT_TRUE(g.anim9.isValid());

    auto* props = RDM::getInstance().getTable<qel::RDPropData>(RDM::PROP);
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        const qel::Prop* p = props->getPropByType(k);
        EXPECT_TRUE(p->iconAnimation.isValid());
        EXPECT_FALSE(p->description.empty());
        EXPECT_EQ(p->goodsItem, k < 6 ? k + 1 : k + 5);
        EXPECT_GT(p->price1, 0);
    }
    auto* items = RDM::getInstance().getTable<qel::RDItemData>(RDM::ITEM);
    for (int i = 0; i < 17; ++i) EXPECT_FALSE(items->getItemByType(i)->name.empty()) << i;

    auto* elements = RDM::getInstance().getTable<qel::RDElementData>(RDM::ELEMENT);
    // every kind that the demo levels place on a board (a piece without its record is not created)
    for (int kind : {1,   2,   3,   4,   5,   6,   10,  13,  20,  22,  30,  40,  50,  65,  75,  80,  90,  92,
                     100, 110, 113, 120, 130, 150, 151, 160, 165, 170, 175, 190, 195, 200, 214, 230, 231, 280,
                     290, 297, 300, 305, 410, 420, 425, 430, 2900, 2903})
        EXPECT_NE(elements->getElementByType(kind), nullptr) << kind;
    EXPECT_EQ(elements->getElementByType(1)->name, "piece_red");

    auto* combos = RDM::getInstance().getTable<qel::RDComboData>(RDM::COMBO);
    for (const qel::Combo& c : combos->getCombos()) EXPECT_TRUE(c.animation.isValid());

    auto* effects = RDM::getInstance().getTable<qel::RDEffectData>(RDM::EFFECT);
    EXPECT_EQ(effects->getEffects().size(), 7u);
    for (int group : {0, 1, 2, 4, 5})
        for (int colour = 0; colour < 6; ++colour)
            EXPECT_TRUE(effects->getNewEffectByType(group, colour).animation.isValid()) << group << "/" << colour;
    EXPECT_TRUE(effects->getNewEffectByType(3, 0).animation.isValid());

    auto* shop = RDM::getInstance().getTable<qel::RDShopData>(RDM::SHOP);
    ASSERT_EQ(shop->getGoods().size(), 7u);
    for (size_t i = 0; i < shop->getGoods().size(); ++i) EXPECT_EQ(shop->getGoods()[i].value, 60 + static_cast<int>(i));

    auto* map = RDM::getInstance().getTable<qel::RDMapIconBtnData>(RDM::MAP_ICON_BTN);
    for (int kind = 0; kind <= 6; ++kind) EXPECT_NE(map->getIconBtnInfo(kind), nullptr) << kind;
    auto* stars = RDM::getInstance().getTable<qel::RDStarAwardData>(RDM::STAR_AWARD);
    EXPECT_GT(stars->getNeedStarCount(0), 0);
    // the box number stops at 4: the five boxes open within the stars of the demo levels
    int allBoxes = 0;
    for (int box = 0; box < 5; ++box) allBoxes += stars->getNeedStarCount(box);
    EXPECT_LE(allBoxes, 3 * g.levelCount);
    EXPECT_FALSE(stars->getRewards().empty());
    EXPECT_FALSE(RDM::getInstance().getTable<qel::RDLoseVideoData>(RDM::LOSE_VIDEO)->getItems().empty());

    fw::EditorDataManager& edm = fw::EditorDataManager::getInstance();
    EXPECT_EQ(edm.getString(8, 0, 0), "7,14,20");  // hard-mode levels
    EXPECT_GT(edm.getDataCountByType(39), 0);      // payment catalogue
    EXPECT_GT(edm.getDataCountByType(41), 0);      // missions
    EXPECT_EQ(edm.getDataCountByType(40), 4);      // mission rewards: three groups and the all-missions gift
    EXPECT_GT(edm.getSystemVariateCount(), 0);
    // the tables of the start-up's daily features
    EXPECT_EQ(edm.getDataCountByType(25), 28);  // monthly sign-in calendar, links into table 24
    EXPECT_EQ(edm.getDataCountByType(37), 7);   // seven-day sign-in
    EXPECT_EQ(edm.getDataCountByType(26), 3);   // road-gift stages
    EXPECT_EQ(edm.getElementCountByType(27), 16);  // costume 0
    EXPECT_GE(edm.getDataCountByType(32), 2);   // mail kinds
    for (int row = 0; row < 7; ++row) EXPECT_GT(edm.getLinkDataCount(37, row), 0) << row;
}

// Gameplay reports progress as (mission type, row of table 41): a mission counts only in the row that its
// type reports, and the collected pieces always go to the mission of group 0.
TEST_F(DemoEditorData, EveryDailyMissionSitsWhereItsProgressIsReported) {
    fw::EditorDataManager& edm = fw::EditorDataManager::getInstance();
    const int reportedRow[] = {0, 1, 2, 3, -1, 8, 9};  // by mission type; -1: not compared (collect)
    std::set<int> groups;
    ASSERT_GT(edm.getDataCountByType(41), 0);
    for (int r = 0; r < edm.getDataCountByType(41); ++r) {
        SCOPED_TRACE(r);
        const int type = edm.getValue<int>(41, r, 0);
        const int group = edm.getValue<int>(41, r, 5);
        ASSERT_TRUE(type >= 0 && type <= 6);
        groups.insert(group);
        if (type != 4) {
            EXPECT_EQ(r, reportedRow[type]);
            continue;
        }
        EXPECT_EQ(group, 0);
        ASSERT_EQ(edm.getLinkDataCount(41, r), 1);
        EXPECT_EQ(edm.getLinkDataType(41, r, 0), 0);
        EXPECT_GT(edm.getValue<int>(0, edm.getLinkDataIndex(41, r, 0), 6), 0);  // the piece kind to collect
    }
    EXPECT_EQ(groups, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(edm.getDataCountByType(40), 4);  // a reward list per group and the all-missions gift
}

TEST_F(DemoEditorData, AnimationCellsAndRewardLinksPointAtExistingRows) {
    fw::EditorDataManager& edm = fw::EditorDataManager::getInstance();
    const int classes = fw::SceneCommonDataManager::getInstance().getClassCount();
    ASSERT_GT(classes, 0);
    for (int t = 0; t < edm.getTableCount(); ++t) {
        const auto& kinds = edm.getGameDataTypes()[static_cast<size_t>(t)].columns;
        for (int r = 0; r < edm.getDataCountByType(t); ++r) {
            for (size_t c = 0; c < kinds.size(); ++c) {
                if (kinds[c] != 2 && kinds[c] != 3) continue;
                const std::vector<int>& cell = edm.getVector<int>(t, r, static_cast<int>(c));
                ASSERT_EQ(cell.size(), 2u);
                if (cell[0] == -1) continue;
                EXPECT_TRUE(cell[0] >= 0 && cell[0] < classes) << "table " << t << " row " << r << " column " << c;
            }
            for (int l = 0; l < edm.getLinkDataCount(t, r); ++l) {
                const int type = edm.getLinkDataType(t, r, l);
                const int index = edm.getLinkDataIndex(t, r, l);
                EXPECT_TRUE(index >= 0 && index < edm.getDataCountByType(type))
                    << "table " << t << " row " << r << " link " << l;
            }
        }
    }
}

}  // namespace
