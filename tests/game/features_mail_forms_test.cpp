// The mailbox, the new-version gift, the redeem code and the returning-player gifts on the demo
// layouts, with taps through the director, the real settings store, the behaviour store's SQLite file
// (read back with the SQLite library), a loopback game server and the payments' notification rewards.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/RuntimeConfigManager.h"
#include "app/UISystem.h"
#include "data/analytics/ServerSettings.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/network/HttpClient.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListView.h"
#include "engine/window/InputEvent.h"
#include "features/FeatureServices.h"
#include "features/GiftForms.h"
#include "features/UIFormCDkey.h"
#include "features/UIFormMailbox.h"
#include "data/player/SaveText.h"
#include "features_fixture.h"
#include "game/demo_ui.h"
#include "online/Network.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/i18n/MultiLanguageManager.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UIInputWidgets.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "qelCore/ui/widgets/UIListView.h"
#include "shop/PaymentLogic.h"
#include "support/HttpTestServer.h"
#include "support/UiDriver.h"
#include "ui/SharedUI.h"

namespace gdtest {
namespace {

using M = MailSystem;

// The real reward icons, or none at all (a flight then has nothing to fly).
class IconHost : public qel::UIHost {
public:
    bool noIcons = false;
    engine::Node* makeIcon(ItemType type, bool second) override {
        return noIcons ? nullptr : qel::UIHost::makeIcon(type, second);
    }
};

class MailFormsTest : public FeaturesTest {
public:
    void SetUp() override {
        FeaturesTest::SetUp();
        engine::FileUtils::getInstance().addSearchPath(GD_ASSETS_DIR);
        // Reward rows: 0 gold 100, 1 hammer 2, 2 gold 1500, 3 unlimited energy 1440 min.
        for (auto [type, n] : std::vector<std::pair<int, int>>{{0, 100}, {1, 2}, {0, 1500}, {14, 1440}}) {
            auto& r = tables->addRow(15);
            MemoryEditorTables::setValue(r, 1, type);
            MemoryEditorTables::setValue(r, 2, n);
        }
        auto kind = [this](int k, const char* title, std::vector<int> rewardRows) {
            auto& row = tables->addRow(32);
            MemoryEditorTables::setValue(row, 0, k);
            MemoryEditorTables::setText(row, 2, title);
            for (int r : rewardRows) row.links.push_back({15, r, 0, 0});
        };
        kind(0, "Welcome back!", {0, 1});
        kind(1, "Thanks for updating!", {2, 3});
        kind(3, "Gift code", {});

        auto& d = engine::Director::getInstance();
        d.reset();
        fw::MultiLanguageManager::getInstance().changeLanguageByTag("en");
        ASSERT_NO_FATAL_FAILURE(demoui::startForms());
        // The layouts' open and close actions.
        auto& actions = fw::TavoActionDataManager::getInstance();
        if (actions.getControlActionCount() == 0 && actions.initWithFile("gameaction.bin"))
            fw::TavoActionCreater::getInstance().init();
        qel::installFeatureServices();
        qel::CommonTools::get().setHost(&host);
        scene = engine::Scene::create();
        fw::UIManager::getInstance().initUISystem(scene);
        d.runWithScene(scene);
        d.tick(1.f / 60);

        engine::HttpClient::destroyInstance();
        store().setStringForKey(qel::ServerSettings::kGameServerUrlKey, server.baseUrl());
        sdk.config = {{1, "app1"}, {11, "dev 9"}};
        Network::getInstance().initConfig();
        startStore();
        M::getInstance().load();
    }
    void TearDown() override {
        settle();
        FeatureServices::set(nullptr);
        qel::CommonTools::get().setHost(nullptr);
        fw::UIManager::getInstance().resetForTests();
        engine::Director::getInstance().reset();
        engine::HttpClient::destroyInstance();
        FeaturesTest::TearDown();
    }

    static void frames(int n) { gdtest::uiFrames(n); }
    // Lets every request finish and its reply reach the GL thread.
    void settle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (engine::HttpClient::getInstance()->getPendingCount() > 0 && std::chrono::steady_clock::now() < end) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        frames(2);
    }
    template <class T>
    T* open(const std::string& name) {
        return gdtest::uiOpen<T>(name);
    }
    static bool isOpen(const std::string& name) {
        return fw::UIManager::getInstance().getPopUpForm<fw::UIBase>(name) != nullptr;
    }
    static void tapAt(fw::UIBase* e) {
        ASSERT_NE(e, nullptr);
        gdtest::uiTap(e);
    }
    static void tap(fw::UIBase* form, const std::string& element) {
        tapAt(form->findChildByName(form->getFormName(), element));
    }
    static bool visible(fw::UIBase* form, const std::string& element) {
        fw::UIBase* e = form->findChildByName(form->getFormName(), element);
        return e && e->isVisible();
    }
    // The pooled row node bound to a row, and its row control.
    static fw::UIBase* row(qel::UIFormMailbox* box, int r) {
        auto* list = box->findChildByName<fw::UIListView>("mail_box", "tb1");
        return list ? dynamic_cast<fw::UIBase*>(list->getItemByIndexInPoolMode(r)) : nullptr;
    }
    // The mails as the database holds them: kind and the types and counts of each.
    std::vector<std::string> stored() {
        const Rows rows = readTable(db(), "UserMailBox");
        std::vector<std::string> out;
        for (int i = 0;; ++i) {
            auto kind = rows.find({std::to_string(i), "0"});
            if (kind == rows.end()) return out;
            out.push_back(kind->second + ":" + rows.at({std::to_string(i), "1"}) + "/" + rows.at({std::to_string(i), "2"}));
        }
    }

    HttpTestServer server;
    IconHost host;
    engine::Scene* scene = nullptr;
};

// ---- the mailbox -------------------------------------------------------------------------------------

// The rows are the mails of the database's table; a row's take grants its mail once and the form
// rebuilds from what is left; take all grants the rest at once, and the table is empty after.
TEST_F(MailFormsTest, TheMailboxListsTheStoredMailsAndCollectsEachOnce) {
    M::getInstance().sendMail(M::MAIL_RETURN_GIFT);
    M::getInstance().sendMail(M::MAIL_NEW_VERSION);
    M::getInstance().sendMail(M::UserMail{M::MAIL_CDKEY, {{ITEM_PROP_CROSS, 3, false}}});
    // A new run reads them from the database.
    newRun();
    startStore();
    M::getInstance().load();
    ASSERT_EQ(M::getInstance().mails.size(), 3u);

    auto* box = open<qel::UIFormMailbox>("mail_box");
    ASSERT_NE(box, nullptr);
    auto* list = box->findChildByName<fw::UIListView>("mail_box", "tb1");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getPoolItemNodeCount(), 4);
    EXPECT_TRUE(visible(box, "bt2"));
    EXPECT_FALSE(visible(box, "or9"));
    fw::UIBase* second = row(box, 1);
    ASSERT_NE(second, nullptr);
    auto* title = second->findChildByName<fw::UILabelBase>("mail_list", "tb1");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "Thanks for updating!");

    tapAt(second->findChildByName("mail_list", "bt1"));
    EXPECT_EQ(GameData::getInstance()->gold, 1500);
    EXPECT_EQ(qel::SharedUI::shownRewards(), (RewardList{{ITEM_GOLD, 1500, false}, {ITEM_BOUNDLESS_POWER, 1440, false}}));
    EXPECT_TRUE(isOpen("mail_get"));
    frames(2);
    EXPECT_EQ(box->mailCount(), 2);
    EXPECT_EQ(stored(), (std::vector<std::string>{"0:0,1,/100,2,", "3:2,/3,"}));
    // The same row node now shows the next mail; its take collects that one, not the taken one again.
    fw::UIManager::getInstance().removePopUpFormByName("mail_get");
    frames(40);

    tap(box, "bt2");
    EXPECT_EQ(GameData::getInstance()->gold, 1600);
    EXPECT_EQ(GameData::getInstance()->getProp(GAME_PROPS_HAMMER), 2);
    EXPECT_EQ(GameData::getInstance()->getProp(GAME_PROPS_CROSS), 3);
    EXPECT_TRUE(isOpen("tips_7"));
    frames(2);
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(readTable(db(), "UserMailBox").empty());
    EXPECT_EQ(box->mailCount(), 0);
    EXPECT_TRUE(visible(box, "or9"));
    EXPECT_FALSE(visible(box, "or7"));
    EXPECT_FALSE(visible(box, "bt2"));
    // Taking all again on the empty box grants nothing more.
    tap(box, "bt2");
    EXPECT_EQ(GameData::getInstance()->gold, 1600);

    // The goods reach the disk: a new run has them and no mail.
    newRun();
    GameData::getInstance()->load();
    startStore();
    M::getInstance().load();
    EXPECT_EQ(GameData::getInstance()->gold, 1600);
    EXPECT_TRUE(M::getInstance().mails.empty());
}

// Ten mails share six row nodes; rows past the last mail are hidden; a count of four digits widens its cell.
TEST_F(MailFormsTest, RowsArePooledAndCellsShowTheirCounts) {
    EXPECT_EQ(qel::UIFormMailbox::countText({ITEM_BOUNDLESS_POWER, 1440}), "24h");
    EXPECT_EQ(qel::UIFormMailbox::countText({ITEM_BOUNDLESS_POWER, 90}), "1.5h");
    EXPECT_EQ(qel::UIFormMailbox::countText({ITEM_BOUNDLESS_POWER, 0}), "0h");
    EXPECT_EQ(qel::UIFormMailbox::countText({ITEM_GOLD, 999}), "999");

    M::getInstance().sendMail(M::UserMail{M::MAIL_CDKEY, {{ITEM_GOLD, 1500, false}, {ITEM_GOLD, 999, false}}});
    auto* box = open<qel::UIFormMailbox>("mail_box");
    ASSERT_NE(box, nullptr);
    fw::UIBase* first = row(box, 0);
    ASSERT_NE(first, nullptr);
    fw::UIBase* goods = first->findChildByName("mail_list", "tb3");
    ASSERT_NE(goods, nullptr);
    auto* strip = dynamic_cast<engine::ui::ListView*>(goods->getChildByName("listview"));
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->getItems().size(), 2u);
    const float wide = strip->getItems()[0]->getContentSize().width, plain = strip->getItems()[1]->getContentSize().width;
    EXPECT_FLOAT_EQ(wide - plain, 30.f);
    EXPECT_EQ(row(box, 1) == nullptr || !row(box, 1)->isVisible(), true);

    for (int i = 0; i < 9; ++i) M::getInstance().sendMail(M::MAIL_RETURN_GIFT);
    fw::UIManager::getInstance().removePopUpFormByName("mail_box");
    frames(40);
    box = open<qel::UIFormMailbox>("mail_box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mailCount(), 10);
    EXPECT_EQ(box->findChildByName<fw::UIListView>("mail_box", "tb1")->getPoolItemNodeCount(), 6);
}

// ---- the new-version gift ----------------------------------------------------------------------------

// The gift of a version is mailed once: a second claim, or a version without a waiting entry, sends none.
TEST_F(MailFormsTest, TheNewVersionGiftIsMailedOnce) {
    GameData* gd = GameData::getInstance();
    gd->newVerGiftGet = {{"1.0.0", true}, {gd->appVersion, false}};
    for (int claim = 0; claim < 2; ++claim) {
        auto* gift = open<qel::UIFormNewVerGift>("gift_5");
        ASSERT_NE(gift, nullptr);
        tap(gift, "bt2");
        frames(40);
        EXPECT_FALSE(isOpen("gift_5"));
    }
    ASSERT_EQ(M::getInstance().mails.size(), 1u);
    EXPECT_EQ(M::getInstance().mails[0].flag, M::MAIL_NEW_VERSION);
    EXPECT_EQ(stored(), (std::vector<std::string>{"1:0,14,/1500,1440,"}));
    EXPECT_TRUE(gd->newVerGiftGet[gd->appVersion]);
    EXPECT_NE(disk()["NewVerGiftGet"].find(gd->appVersion + "-1-"), std::string::npos);

    // No entry for this version: nothing to mail.
    gd->newVerGiftGet.erase(gd->appVersion);
    EXPECT_FALSE(open<qel::UIFormNewVerGift>("gift_5")->claim());
    EXPECT_EQ(M::getInstance().mails.size(), 1u);
}

// ---- the redeem code ---------------------------------------------------------------------------------

struct RedeemCase {
    const char* what;
    int status;
    const char* body;
    bool success;
    std::vector<std::string> mails;  // as stored: kind:types/counts
};

TEST_F(MailFormsTest, RedeemRepliesBecomeOneMailOnlyWhenAccepted) {
    store().setIntegerForKey(qel::UIFormCDkey::kMaxGoodCountKey, 5000);
    const RedeemCase cases[] = {
        {"accepted", 200,
         R"({"status":200,"data":[{"goods_id":"1","goods_num":"3"},{"goods_id":"7","goods_num":"1"},{"goods_id":"0","goods_num":"50"}]})",
         true, {"3:1,0,/3,50,"}},
        {"no goods", 200, R"({"status":200,"data":[]})", true, {"3:/"}},
        {"status absent", 200, R"({"data":[{"goods_id":"1","goods_num":"3"}]})", false, {}},
        {"status 0", 200, R"({"status":0,"data":[{"goods_id":"1","goods_num":"3"}]})", false, {}},
        {"status as text", 200, R"({"status":"200","data":[{"goods_id":"1","goods_num":"3"}]})", false, {}},
        {"a huge count", 200, R"({"status":200,"data":[{"goods_id":"0","goods_num":"99999999999999999999"}]})", true,
         {"3:0,/5000,"}},
        {"a negative count", 200,
         R"({"status":200,"data":[{"goods_id":"0","goods_num":"-500"},{"goods_id":"2","goods_num":"1"}]})", true,
         {"3:2,/1,"}},
        {"an unknown type", 200, R"({"status":200,"data":[{"goods_id":"99","goods_num":"1"},{"goods_id":"-1","goods_num":"1"}]})",
         true, {"3:/"}},
        {"no data", 200, R"({"status":200})", false, {}},
        {"not JSON", 200, "<html>", false, {}},
        {"server error", 500, R"({"status":200,"data":[{"goods_id":"1","goods_num":"3"}]})", false, {}},
    };
    for (const RedeemCase& c : cases) {
        SCOPED_TRACE(c.what);
        M::getInstance().mails.clear();
        M::getInstance().save();
        server.setDefaultReply({c.status, c.body, 250});  // still out when the tap's frame ends
        auto* form = open<qel::UIFormCDkey>("code");
        ASSERT_NE(form, nullptr);
        auto* edit = form->findChildByName<fw::UIEditBox>("code", "tb2");
        ASSERT_NE(edit, nullptr);
        edit->getEditBox()->setText("GIFT-2024");
        tap(form, "bt2");
        // One request at a time: the button takes no touch until the reply.
        EXPECT_FALSE(form->findChildByName("code", "bt2")->getEnableUserTouch());
        EXPECT_TRUE(isOpen("loading"));
        settle();
        EXPECT_TRUE(form->findChildByName("code", "bt2")->getEnableUserTouch());
        auto* tip = fw::UIManager::getInstance().getPopUpForm<fw::UIBase>("tips_4");
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(visible(tip, "tb2"), c.success);
        EXPECT_EQ(visible(tip, "tb4"), !c.success);
        EXPECT_EQ(stored(), c.mails);
        fw::UIManager::getInstance().removePopUpFormByName("tips_4");
        fw::UIManager::getInstance().removePopUpFormByName("code");
        frames(150);  // the waiting overlay closes itself
        ASSERT_FALSE(isOpen("loading"));
    }
    EXPECT_EQ(server.requests().size(), std::size(cases));
}

// A reply that comes after "code" closed still mails its goods, and touches no freed form.
TEST_F(MailFormsTest, ARedeemReplyAfterTheFormClosedStillMails) {
    server.route("/api/Redcode/authRedCode",
                 {200, R"({"status":200,"data":[{"goods_id":"2","goods_num":"4"}]})", 300});
    auto* form = open<qel::UIFormCDkey>("code");
    ASSERT_NE(form, nullptr);
    form->findChildByName<fw::UIEditBox>("code", "tb2")->getEditBox()->setText("LATE");
    tap(form, "bt2");
    fw::UIManager::getInstance().removePopUpFormByName("code");
    frames(40);
    ASSERT_FALSE(isOpen("code"));
    settle();
    EXPECT_EQ(stored(), (std::vector<std::string>{"3:2,/4,"}));
    EXPECT_TRUE(isOpen("tips_4"));
}

// A long code reaches the server whole, percent-encoded; one past the limit is refused at the form.
TEST_F(MailFormsTest, ALongCodeIsSentWholeAndAnOverLongOneIsRefused) {
    server.route("/api/Redcode/authRedCode", {200, R"({"status":200,"data":[]})"});
    std::string code;
    for (int i = 0; i < 64; ++i) code += "a&%=";  // 256 bytes, 704 once encoded
    auto* form = open<qel::UIFormCDkey>("code");
    ASSERT_NE(form, nullptr);
    auto* edit = form->findChildByName<fw::UIEditBox>("code", "tb2");
    edit->getEditBox()->setText(code);
    tap(form, "bt2");
    settle();
    ASSERT_EQ(server.requests().size(), 1u);
    const auto fields = parseForm(server.requests()[0].body);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[2], (std::pair<std::string, std::string>("redcode", code)));
    fw::UIManager::getInstance().removePopUpFormByName("tips_4");
    frames(40);

    edit->getEditBox()->setText(std::string(300, 'Z'));
    tap(form, "bt2");
    settle();
    EXPECT_EQ(server.requests().size(), 1u);
    auto* tip = fw::UIManager::getInstance().getPopUpForm<fw::UIBase>("tips_4");
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(visible(tip, "tb4"));
    EXPECT_TRUE(form->findChildByName("code", "bt2")->getEnableUserTouch());
    EXPECT_EQ(M::getInstance().mails.size(), 1u);  // the first code's (empty) mail only
}

// ---- the returning-player gifts ----------------------------------------------------------------------

struct ReturnCase {
    const char* what;
    int lastDaysAgo;  // negative: the clock was moved back
    bool gift;
};

TEST_F(MailFormsTest, TheReturningGiftComesAfterFiveDaysAwayOncePerReturn) {
    const ReturnCase cases[] = {{"4 days", 4, false}, {"5 days", 5, true}, {"a month", 30, true},
                                {"clock moved back", -3, false}, {"same day", 0, false}};
    for (const ReturnCase& c : cases) {
        SCOPED_TRACE(c.what);
        M::getInstance().mails.clear();
        M::getInstance().save();
        const int today = savetext::today();
        store().setIntegerForKey("EnterGameDays", today - c.lastDaysAgo);
        GameData::resetInstanceForTests();
        GameData* gd = GameData::getInstance();
        gd->checkIsReturnDays();
        ASSERT_EQ(gd->isNeedPopReturnGift(), c.gift);
        EXPECT_EQ(store().getIntegerForKey("EnterGameDays", 0), today);
        if (!c.gift) continue;
        auto* gift = open<qel::UIFormReturnGift>("gift_3");
        ASSERT_NE(gift, nullptr);
        EXPECT_FALSE(gd->isNeedPopReturnGift());
        tap(gift, "bt2");
        frames(40);
        EXPECT_FALSE(isOpen("gift_3"));
        EXPECT_TRUE(isOpen("tips_9"));
        EXPECT_EQ(stored(), (std::vector<std::string>{"0:0,1,/100,2,"}));
        fw::UIManager::getInstance().removePopUpFormByName("tips_9");
        frames(40);
        // A second start on the same day: nothing more.
        GameData::resetInstanceForTests();
        GameData::getInstance()->checkIsReturnDays();
        EXPECT_FALSE(GameData::getInstance()->isNeedPopReturnGift());
    }
}

// The same notification delivered twice grants once, also after the game was started again.
TEST_F(MailFormsTest, ANotificationDeliveredTwiceGrantsOnce) {
    PaymentLogic::resetInstanceForTests();
    const std::string text = R"({"customkey":"0_100,1_2"})";
    PaymentLogic::getInstance().praseNotificationDataInfo(text);
    PaymentLogic::getInstance().praseNotificationDataInfo(text);
    EXPECT_EQ(PaymentLogic::getInstance().notificationRewards.size(), 2u);
    auto* notice = open<qel::UIFormReturnGift_Notification>("back_gift");
    ASSERT_NE(notice, nullptr);
    tap(notice, "bt1");
    EXPECT_EQ(GameData::getInstance()->gold, 100);
    EXPECT_EQ(GameData::getInstance()->getProp(GAME_PROPS_HAMMER), 2);
    frames(60 * 8);
    EXPECT_FALSE(isOpen("back_gift"));

    newRun();
    GameData::getInstance()->load();
    PaymentLogic::resetInstanceForTests();
    PaymentLogic::getInstance().praseNotificationDataInfo(text);
    EXPECT_TRUE(PaymentLogic::getInstance().notificationRewards.empty());
    EXPECT_FALSE(PaymentLogic::getInstance().notificationPending);
    EXPECT_EQ(GameData::getInstance()->gold, 100);
}

// A notification is known by its payload's id, else by its rewards: sent again with other members it
// grants nothing more; another id is another notification. Its counts are held at the setting.
TEST_F(MailFormsTest, ANotificationIsKnownByItsIdElseByItsRewards) {
    PaymentLogic::resetInstanceForTests();
    auto& logic = PaymentLogic::getInstance();
    logic.praseNotificationDataInfo(R"({"customkey":"0_10","id":"n7","title":"a"})");
    logic.praseNotificationDataInfo(R"({"customkey":"0_10","id":"n7","title":"b","time":2})");
    logic.praseNotificationDataInfo(R"({"customkey":"0_10","id":"n8"})");
    EXPECT_EQ(logic.notificationRewards.size(), 2u);
    logic.praseNotificationDataInfo(R"({"customkey":"1_3","time":1})");
    logic.praseNotificationDataInfo(R"({"customkey":"1_3","time":2})");
    EXPECT_EQ(logic.notificationRewards.size(), 3u);
    engine::UserDefault::getInstance().setIntegerForKey(PaymentLogic::kMaxGoodCountKey, 50);
    logic.praseNotificationDataInfo(R"({"customkey":"0_900","id":9})");
    ASSERT_EQ(logic.notificationRewards.size(), 4u);
    EXPECT_EQ(logic.notificationRewards.back().count, 50);
    engine::UserDefault::getInstance().deleteValueForKey(PaymentLogic::kMaxGoodCountKey);
}

// Without icons nothing flies: the rewards are granted at the tap and the form still closes; closing
// it early loses nothing either; with no rewards it closes at the tap.
TEST_F(MailFormsTest, TheNotificationNoticeGrantsFirstAndAlwaysCloses) {
    PaymentLogic::resetInstanceForTests();
    host.noIcons = true;
    PaymentLogic::getInstance().praseNotificationDataInfo(R"({"customkey":"0_100,1_2,3_5","id":1})");
    auto* notice = open<qel::UIFormReturnGift_Notification>("back_gift");
    ASSERT_NE(notice, nullptr);
    tap(notice, "bt1");
    EXPECT_EQ(GameData::getInstance()->gold, 100);
    EXPECT_EQ(GameData::getInstance()->getProp(GAME_PROPS_COLOR), 5);
    frames(60 * 8);
    EXPECT_FALSE(isOpen("back_gift"));

    // With icons, closed at once after the tap.
    host.noIcons = false;
    PaymentLogic::getInstance().praseNotificationDataInfo(R"({"customkey":"0_30","id":2})");
    notice = open<qel::UIFormReturnGift_Notification>("back_gift");
    ASSERT_NE(notice, nullptr);
    tap(notice, "bt1");
    fw::UIManager::getInstance().removePopUpFormByName("back_gift");
    frames(60 * 8);
    EXPECT_EQ(GameData::getInstance()->gold, 130);
    EXPECT_FALSE(isOpen("back_gift"));

    // Nothing waiting: the tap closes it.
    notice = open<qel::UIFormReturnGift_Notification>("back_gift");
    ASSERT_NE(notice, nullptr);
    tap(notice, "bt1");
    frames(60 * 2);
    EXPECT_FALSE(isOpen("back_gift"));
    EXPECT_EQ(GameData::getInstance()->gold, 130);
}

}  // namespace
}  // namespace gdtest
