// The star box on the home screen's side button, on the real store: the progress label and the red dot,
// stars still flying, opening a box (the next box, the stars kept, one drawn reward, all saved), the box
// index capped at 4, and the weighted draw as the editor's table reads it.
#include "data/rundata/RDStarAwardData.h"
#include "data/rundata/RunDataManager.h"
#include "game/shared_forms_fixture.h"
#include "map/IconBtnNode.h"
#include "map/StarAwardNode.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/SharedUI.h"

namespace gdtest {
namespace {

class StarAwardTest : public SharedFormsTest {
protected:
    void SetUp() override {
        SharedFormsTest::SetUp();
        startGame();
    }
    static void useBoxes(std::vector<int> needs, std::vector<qel::StarBoxReward> rewards) {
        auto* t = new qel::RDStarAwardData();
        t->setRows(std::move(needs), std::move(rewards));
        qel::RunDataManager::getInstance().setData(qel::RunDataManager::STAR_AWARD, t);
    }
    void box(int stars, int flying, int index) {
        gd().setNewSaveData(NEW_SAVE_STAR_NUM, stars);
        gd().setNewSaveData(NEW_SAVE_FLY_STAR_NUM, flying);
        gd().setNewSaveData(NEW_SAVE_STAR_BOX_LIMIT, index);
    }
    qel::StarAwardNode* node() {
        qel::StarAwardNode* n = qel::StarAwardNode::create();
        if (n) {
            n->setPosition(engine::Vec2(360, 640));
            scene->addChild(n);
        }
        return n;
    }
    static std::string label(qel::StarAwardNode* n) {
        fw::UIBase* c = n && n->icon() ? n->icon()->getControl() : nullptr;
        auto* l = c ? c->findChildByName<fw::UILabelBase>("node_list", "tb6") : nullptr;
        return l ? l->getString() : "<none>";
    }
    static bool dot(qel::StarAwardNode* n) {
        fw::UIBase* c = n && n->icon() ? n->icon()->getControl() : nullptr;
        fw::UIBase* t = c ? c->findChildByName("node_list", "or24") : nullptr;
        return t && t->isVisible();
    }
};

TEST_F(StarAwardTest, TheLabelTheDotAndOpeningABox) {
    useBoxes({10, 20, 30, 40, 50}, {{0, 50}, {1, 50}});
    struct Row {
        const char* run;
        int stars, flying, index;
        std::string label;
        bool openable;
        int starsAfter, indexAfter;
        std::string labelAfter;
    } rows[] = {
        {"a full box", 25, 0, 1, "20/20", true, 5, 2, "5/30"},
        {"stars still flying", 12, 3, 0, "9/10", false, 12, 0, "9/10"},
        {"the last box stays the last", 60, 0, 4, "50/50", true, 10, 4, "10/50"},
        {"a box beyond the table needs 50", 7, 0, 9, "7/50", false, 7, 9, "7/50"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.run);
        box(r.stars, r.flying, r.index);
        qel::StarAwardNode* n = node();
        ASSERT_NE(n, nullptr);
        ASSERT_NE(n->icon(), nullptr);
        EXPECT_EQ(label(n), r.label);
        EXPECT_EQ(dot(n), r.openable);
        EXPECT_EQ(qel::StarAwardNode::isGetEnable, r.openable);
        const int gold = gd().gold;
        const int hammers = gd().getProp(GAME_PROPS_HAMMER);
        if (r.openable) {
            gd().setNewSaveData(NEW_SAVE_FLY_STAR_NUM, 0);
            n->refreshStarBox();
        }
        tap(n->icon()->getControl()->findChildByName("node_list", "bt5"));
        frames(3);
        EXPECT_EQ(gd().getNewSaveData(NEW_SAVE_STAR_NUM), r.starsAfter);
        EXPECT_EQ(gd().getNewSaveData(NEW_SAVE_STAR_BOX_LIMIT), r.indexAfter);
        EXPECT_EQ(label(n), r.labelAfter);
        if (r.openable) {
            // One reward: 10 gold or one hammer, saved with the box.
            EXPECT_EQ((gd().gold - gold) / 10 + (gd().getProp(GAME_PROPS_HAMMER) - hammers), 1);
            EXPECT_EQ(disk()["StarBoxLimit"], "i:" + std::to_string(r.indexAfter));
            EXPECT_EQ(disk()["NowSaveStarNum"], "i:" + std::to_string(r.starsAfter));
            EXPECT_NE(fw::UIManager::getInstance().getPopUpForm<fw::UIBase>("mail_get"), nullptr);
        } else {
            EXPECT_EQ(gd().gold, gold);
        }
        fw::UIManager::getInstance().removeAllPopUpForm();
        n->removeFromParent();
        frames(2);
    }
}

// The draw takes the first row whose running weight sum reaches r (r = 0..99), as the table was tuned:
// 0 to 50 give the first row's item, 51 to 99 the second's; no row gives 0 (10 gold).
TEST_F(StarAwardTest, TheDrawByRunningWeight) {
    useBoxes({10}, {{0, 50}, {1, 50}});
    for (int r : {0, 1, 49, 50}) EXPECT_EQ(qel::StarAwardNode::drawItemType(r), 0) << r;
    for (int r : {51, 75, 99}) EXPECT_EQ(qel::StarAwardNode::drawItemType(r), 1) << r;
    useBoxes({10}, {});
    for (int r : {0, 50, 99}) EXPECT_EQ(qel::StarAwardNode::drawItemType(r), 0) << r;
    useBoxes({10}, {{5, 20}});  // weights below 100: a high draw reaches no row
    EXPECT_EQ(qel::StarAwardNode::drawItemType(10), 5);
    EXPECT_EQ(qel::StarAwardNode::drawItemType(60), 0);
}

}  // namespace
}  // namespace gdtest
