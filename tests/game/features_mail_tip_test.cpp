// The reward pop-up "mail_get" on the demo layouts: where its cells go, what they read, its coin counter
// at the balance before the grant, the collect button's first 0.3 s and the closing sequence; and the
// daily managers' mail collection through the real pop-up.
#include <cmath>

#include "features/MailSystem.h"
#include "features/UIFormMailTip.h"
#include "game/shared_forms_fixture.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "ui/SharedUI.h"

namespace gdtest {
namespace {

class MailTipTest : public SharedFormsTest {
protected:
    void SetUp() override {
        SharedFormsTest::SetUp();
        startGame();
    }
    // Opens "mail_get" as an opener does (the grant is the test's) and fills it.
    qel::UIFormMailTip* open(const RewardList& rewards, bool doubled = false, bool offer = false) {
        qel::UIFormMailTip* form =
            qel::UIFormMailTip::fromPopUp(fw::UIManager::getInstance().popUpFormByName("mail_get", false));
        if (form) form->initWithRewardData(rewards, doubled, offer, false);
        return form;
    }
    static std::vector<fw::UIBase*> cells(qel::UIFormMailTip* form) {
        std::vector<fw::UIBase*> out;
        if (fw::UIBase* holder = child(form, "or6"))
            for (engine::Node* n : holder->getChildren())
                if (auto* c = dynamic_cast<fw::UIBase*>(n)) out.push_back(c);
        return out;
    }
    static bool isOpen() { return fw::UIManager::getInstance().isPopUpFormExit("mail_get"); }
};

TEST_F(MailTipTest, CellsAreLaidOutByTheirCount) {
    const RewardInfo hammer(ITEM_PROP_HAMMER, 1);
    struct Case {
        const char* name;
        RewardList rewards;
        bool doubled;
        std::vector<engine::Vec2> at;
        float scale;
    };
    const float r = 140.f;
    auto polar = [r](int deg) {
        const double a = deg * M_PI / 180.0;
        return engine::Vec2(float(std::sin(a) * r), float(std::cos(a) * r));
    };
    const Case cases[] = {
        {"one reward", {hammer}, false, {{0, 0}}, 1.25f},
        {"one reward shown twice", {hammer}, true, {{0, 100}, {0, -100}}, 1.f},
        {"two rewards", {hammer, RewardInfo(ITEM_GOLD, 5)}, false, {{-100, 0}, {100, 0}}, 1.f},
        {"five rewards", RewardList(5, hammer), false, {polar(0), polar(72), polar(144), polar(216), polar(288)}, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qel::UIFormMailTip* form = open(c.rewards, c.doubled);
        ASSERT_NE(form, nullptr);
        const auto shown = cells(form);
        ASSERT_EQ(shown.size(), c.at.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_NEAR(shown[i]->getPosition().x, c.at[i].x, 0.01f) << i;
            EXPECT_NEAR(shown[i]->getPosition().y, c.at[i].y, 0.01f) << i;
            EXPECT_FLOAT_EQ(shown[i]->getScale(), c.scale);
        }
        EXPECT_EQ(visible(form, "tb24"), c.doubled);
        fw::UIManager::getInstance().removePopUpFormByName("mail_get");
        frame();
    }
}

// Another list replaces the shown cells: the old ones hide at once and go on the next tick, the new ones
// take the offsets of their own count; the flags stay.
TEST_F(MailTipTest, ExchangedListReplacesTheCells) {
    qel::UIFormMailTip* form = open({{ITEM_PROP_HAMMER, 1}, {ITEM_PROP_CROSS, 1}});
    ASSERT_NE(form, nullptr);
    const auto old = cells(form);
    ASSERT_EQ(old.size(), 2u);
    form->exchangeItemList({{ITEM_GOLD, 5}, {ITEM_GOLD, 6}, {ITEM_GOLD, 7}});
    for (fw::UIBase* c : old) EXPECT_FALSE(c->isVisible());
    frame();
    const auto now = cells(form);
    ASSERT_EQ(now.size(), 3u);
    EXPECT_NEAR(now[0]->getPosition().y, 100.f, 0.01f);  // radius 100, the first straight above
    EXPECT_EQ(text(now[2], "tb2"), "7");
    EXPECT_TRUE(form->hasItem());
    EXPECT_FALSE(form->hasCurrency());
}

TEST_F(MailTipTest, CountsReadAsTheirKind) {
    struct Case {
        RewardInfo reward;
        const char* label;
    };
    const Case cases[] = {{{ITEM_GOLD, 500}, "500"},
                          {{ITEM_SECONDARY_GOLD, 7}, "7"},
                          {{ITEM_PROP_HAMMER, 3}, "x3"},
                          {{ITEM_BOUNDLESS_POWER, 90}, "1.5h"},
                          {{ITEM_BOUNDLESS_POWER, 120}, "2h"},
                          {{ITEM_BOUNDLESS_POWER, 100}, "1.7h"},
                          {{ITEM_TURNTABLE_TICKET, 1}, "x1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        qel::UIFormMailTip* form = open({});
        ASSERT_NE(form, nullptr);
        fw::UIBase* cell = form->createItemList(c.reward);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(text(cell, "tb2"), c.label);
        // The picture: the item's reward icon, which a time-limited booster shows in its own form.
        fw::UIBase* holder = child(cell, "tb1");
        ASSERT_NE(holder, nullptr);
        EXPECT_NE(holder->getChildByName("itemAni"), nullptr);
        fw::UIManager::getInstance().removePopUpFormByName("mail_get");
        frame();
    }
    // A type without an item record gives a bare cell.
    qel::UIFormMailTip* form = open({});
    fw::UIBase* bare = form->createItemList(RewardInfo(static_cast<ItemType>(40), 2));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(child(bare, "tb1")->getChildByName("itemAni"), nullptr);
    EXPECT_EQ(text(bare, "tb2"), "x1");  // the layout's text stands
}

TEST_F(MailTipTest, WithoutCurrencyOrItemTheirPanelsHide) {
    struct Case {
        const char* name;
        RewardList rewards;
        size_t cells;
        bool item;
    };
    const Case cases[] = {{"empty", {}, 0, false},
                          {"all counts 0", {{ITEM_GOLD, 0}, {ITEM_PROP_CROSS, 0}}, 0, false},
                          {"only a wheel ticket", {{ITEM_TURNTABLE_TICKET, 2}}, 1, false},
                          {"unlimited energy", {{ITEM_BOUNDLESS_POWER, 30}}, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qel::UIFormMailTip* form = open(c.rewards);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(cells(form).size(), c.cells);
        EXPECT_EQ(form->moneyNode(), nullptr);
        EXPECT_FALSE(visible(form, "or28"));
        EXPECT_EQ(visible(form, "or25"), c.item);
        EXPECT_EQ(visible(form, "or29"), c.item);
        frames(20);
        tap(child(form, "bt5"));  // still closes
        frames(20);
        EXPECT_FALSE(isOpen());
    }
}

// The counter shows the balance from before the grant until the player collects; then it rolls up,
// and the home counter that an opener held back is let go too.
TEST_F(MailTipTest, CounterStartsBeforeTheGrantAndRollsUpOnCollect) {
    balances(1000, 250);
    MoneyShowNode* home = MoneyShowNode::create(0, 0, true);
    scene->addChild(home);
    home->setControlTag(MoneyShowNode::kMainMenuTag);
    frame();
    // The opener holds the home counter back, grants (its refresh events are on their way) and opens.
    MoneyShowNode::addControlRollTag(MoneyShowNode::kMainMenuTag);
    gd().setHaving(ITEM_GOLD, 200, false);
    gd().setHaving(ITEM_SECONDARY_GOLD, 50, false);
    ASSERT_EQ(gd().gold, 1200);
    qel::UIFormMailTip* form = open({{ITEM_GOLD, 200}, {ITEM_SECONDARY_GOLD, 50}});
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->moneyNode(), nullptr);
    EXPECT_TRUE(visible(form, "or28"));
    EXPECT_FALSE(visible(form, "or25"));
    fw::UIBase* counter = form->moneyNode()->getControl();
    frames(40);
    EXPECT_EQ(text(counter, "tb2"), "1000");
    EXPECT_EQ(text(counter, "tb10"), "250");
    EXPECT_EQ(text(home->getControl(), "tb2"), "1000");
    tap(child(form, "bt5"));
    EXPECT_FALSE(MoneyShowNode::isNotRefreshUIAtOnce(MoneyShowNode::kMainMenuTag));
    frames(10);
    EXPECT_NE(text(counter, "tb2"), "1000");  // rolling
    frames(24);  // the roll's end, while the form plays its out action
    ASSERT_TRUE(isOpen());
    EXPECT_EQ(text(counter, "tb2"), "1200");
    EXPECT_EQ(text(counter, "tb10"), "300");
    EXPECT_EQ(text(home->getControl(), "tb2"), "1200");
    frames(20);
    EXPECT_FALSE(isOpen());
}

// The collect button takes no touch for 0.3 s; after it the pop-up waits 0.5 s (with a currency) or 0.1 s
// before its out action closes it.
TEST_F(MailTipTest, CollectWaitsItsFirstTenthsThenClosesAfterItsDelay) {
    struct Case {
        RewardInfo reward;
        int tapAfterFrames;
        bool taken;
        int closeFrames;  // frames after the tap in which it is still up
    };
    const Case cases[] = {{{ITEM_GOLD, 10}, 17, false, 0},   // 0.28 s
                          {{ITEM_GOLD, 10}, 19, true, 29},   // 0.32 s; 0.5 s
                          {{ITEM_PROP_HAMMER, 1}, 19, true, 5}};  // 0.1 s
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tapAfterFrames);
        qel::UIFormMailTip* form = open({c.reward});
        ASSERT_NE(form, nullptr);
        fw::UIBase* collect = child(form, "bt5");
        frames(c.tapAfterFrames - 1);
        tap(collect);
        if (!c.taken) {
            EXPECT_TRUE(collect->isVisible());
            frames(60);
            EXPECT_TRUE(isOpen());
            fw::UIManager::getInstance().removePopUpFormByName("mail_get");
            frame();
            continue;
        }
        EXPECT_FALSE(collect->isVisible());
        frames(c.closeFrames);
        EXPECT_TRUE(isOpen());
        EXPECT_FLOAT_EQ(form->getOpacity(), 255.f);  // the out action has not started
        frames(20);  // the delay's end and the out action
        EXPECT_FALSE(isOpen());
    }
}

// A pop-up closed by the back key still lets the held home counter go.
TEST_F(MailTipTest, BackKeyCloseReleasesTheHeldCounter) {
    qel::CommonTools::get().initPopFormName();
    qel::UIFormMailTip* form = open({{ITEM_GOLD, 5}});
    ASSERT_NE(form, nullptr);
    MoneyShowNode::addControlRollTag(MoneyShowNode::kMainMenuTag);
    frames(20);
    EXPECT_TRUE(qel::CommonTools::get().funcForBack());
    frames(30);
    EXPECT_FALSE(isOpen());
    EXPECT_FALSE(MoneyShowNode::isNotRefreshUIAtOnce(MoneyShowNode::kMainMenuTag));
}

// Collecting a mail grants it and shows it in the real pop-up; the back key is blocked while it is up.
TEST_F(MailTipTest, MailCollectionOpensThePopUp) {
    MailSystem& mail = MailSystem::getInstance();
    mail.mails.push_back({MailSystem::MAIL_NEW_VERSION, {{ITEM_GOLD, 40}, {ITEM_PROP_COLOR, 2}}});
    const int gold = gd().gold;
    mail.pickupMail(0);
    EXPECT_EQ(gd().gold, gold + 40);
    qel::UIFormMailTip* form = fw::UIManager::getInstance().getPopUpForm<qel::UIFormMailTip>("mail_get");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(cells(form).size(), 2u);
    EXPECT_EQ(text(cells(form)[0], "tb2"), "40");
    EXPECT_EQ(text(cells(form)[1], "tb2"), "x2");
    EXPECT_TRUE(qel::CommonTools::get().backKeyBlocked);
    frames(20);
    tap(child(form, "bt5"));
    frames(45);
    EXPECT_FALSE(isOpen());
    EXPECT_FALSE(qel::CommonTools::get().backKeyBlocked);
}

// A "mail_get" without its form class never keeps the opener's back key blocked: it closes at once and
// the opener hears that it did not open.
TEST_F(MailTipTest, APopUpWithoutItsClassDoesNotHoldTheOpener) {
    fw::UIManager::getInstance().unregistUICustomControlCreateFunc("mail_get", "mail_get");
    MailSystem& mail = MailSystem::getInstance();
    mail.mails.push_back({MailSystem::MAIL_NEW_VERSION, {{ITEM_GOLD, 40}}});
    mail.pickupMail(0);
    EXPECT_FALSE(qel::CommonTools::get().backKeyBlocked);
    frames(3);
    EXPECT_FALSE(isOpen());
}

}  // namespace
}  // namespace gdtest
