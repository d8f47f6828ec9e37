// The ranking forms on the demo layouts, the ranking row, the friend rank list and the timed activities
// (against a real loopback server).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/RuntimeConfigManager.h"
#include "app/UISystem.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/image/Image.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/ListView.h"
#include "engine/window/InputEvent.h"
#include "game/analytics_test_support.h"
#include "game/demo_ui.h"
#include "online/Activities.h"
#include "online/FriendRanks.h"
#include "online/Network.h"
#include "online/RankManager.h"
#include "online/RankingForms.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "support/HttpTestServer.h"

namespace {

using qel::RankInfo;
using qel::UIFormRanking;

// The records come in rank order: record i has rank i + 1, so it belongs in slot i, and its
// nickname "P<i>" lets a test compare a row with its slot number. The levels run from 100 down to
// 51 and start again at 100 for i = 50, so they don't follow the rank.
std::vector<RankInfo> rows(int n) {
    std::vector<RankInfo> out;
    for (int i = 0; i < n; ++i) {
        RankInfo r;
        r.userId = "u" + std::to_string(i);
        r.rankIdx = static_cast<int16_t>(i + 1);
        r.nickname = "P" + std::to_string(i);
        r.unlockLevel = static_cast<uint16_t>(100 - i % 50);
        r.lauds = i % 3;
        r.country = i % 2 ? "DE" : "SE";
        out.push_back(r);
    }
    return out;
}

// A null control or a missing label gives "(none)", so a wrong layout shows up as a readable
// mismatch instead of a crash.
std::string label(fw::UIBase* control, const char* name) {
    auto* l = control ? control->findChildByName<fw::UILabelBase>("ranking", name) : nullptr;
    return l ? l->getString() : std::string("(none)");
}

class RankingFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance().reset();
        scene = engine::Scene::create();
        engine::Director::getInstance().runWithScene(scene);
        engine::Director::getInstance().tick(1.f / 60);
        engine::FileUtils::getInstance().setSearchPaths({GD_ASSETS_DIR});
        // A fatal assertion inside a helper ends just that helper; the macro carries the stop over
        // to SetUp().
        ASSERT_NO_FATAL_FAILURE(gdtest::demoui::startForms());
        fw::UIManager::getInstance().initUISystem(scene);
        // The manager is a singleton and would carry one test's records into the next; the first
        // test below relies on an empty list.
        qel::RankManager::getInstance().reset();
    }
    // Undoes SetUp() in reverse order, so the forms go before the Director that runs their scene.
    void TearDown() override {
        qel::RankManager::getInstance().reset();
        fw::UIManager::getInstance().resetForTests();
        engine::FileUtils::getInstance().reset();
        engine::Director::getInstance().reset();
    }
    // The pop-up call may return the form itself or a node holding it as its first child; both are
    // tried, and null means neither matched. Tests that need records set them before this call, so
    // that the rows have them when the form opens.
    UIFormRanking* open() {
        fw::UIBase* f = fw::UIManager::getInstance().popUpFormByName("ranking", false);
        auto* form = dynamic_cast<UIFormRanking*>(f);
        if (!form && f && !f->getChildren().empty()) form = dynamic_cast<UIFormRanking*>(f->getChildren().front());
        return form;
    }
    engine::Scene* scene = nullptr;
};

TEST_F(RankingFormTest, OpensWithItsRowsListAndTabs) {
    UIFormRanking* form = open();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->listView(), nullptr);
    EXPECT_EQ(form->listView()->getItems().size(), 100u);
    // The list has 100 slots but just 14 row objects serve them, moved from slot to slot while
    // scrolling. The tests therefore find a row by its index(), not by its place in the pool.
    EXPECT_EQ(form->pool().size(), 14u);
    ASSERT_NE(form->firstRow(), nullptr);
    // An empty row list: every row keeps to its layout and shows no record.
    for (RankingItem* row : form->pool()) {
        ASSERT_NE(row->getControl(), nullptr);
        EXPECT_FALSE(row->getControl()->isVisible());
    }

    auto panel = [form](const char* n) { return form->findChildByName(form->getFormName(), n); };
    // Sends a real touch through the Director at the middle of the button, so the hit test and the
    // touch switch take part too. The assertion inside returns from the lambda alone: after a
    // missing button the test goes on with its next line.
    auto tap = [form](const char* n) {
        auto* b = form->findChildByName<fw::UIButton>(form->getFormName(), n);
        ASSERT_NE(b, nullptr) << n;
        const engine::Rect r = b->getTouchRectInWorldTransform();
        const engine::Vec2 c(r.getMidX(), r.getMidY());
        auto& d = engine::Director::getInstance();
        d.dispatchInput(engine::InputEvent::touch(engine::InputEvent::Kind::TouchBegan, 0, c));
        d.dispatchInput(engine::InputEvent::touch(engine::InputEvent::Kind::TouchEnded, 0, c));
        d.tick(1.f / 60);
    };
    for (int i = 0; i < 60; ++i) engine::Director::getInstance().tick(1.f / 60);  // the enter action ends
    tap("bt5");  // tab 0 is the current one
    EXPECT_TRUE(panel("or15")->isVisible());
    EXPECT_FALSE(panel("or16")->isVisible());
    // A change of tab swaps two things: the visibility of the panels and their z-order, 1 for the
    // shown panel and -1 for the one left behind.
    tap("bt6");
    EXPECT_EQ(form->currentTab(), 1);
    EXPECT_TRUE(panel("or16")->isVisible());
    EXPECT_EQ(panel("or16")->getLocalZOrder(), 1);
    EXPECT_FALSE(panel("or15")->isVisible());
    EXPECT_EQ(panel("or15")->getLocalZOrder(), -1);
    EXPECT_FALSE(panel("or17")->isVisible());
    // A second tap on the current tab must leave its panel shown, not toggle it away.
    tap("bt6");
    EXPECT_TRUE(panel("or16")->isVisible());
}

// The rows fill from the ranking rows: first place and medals, the player's own row, flags.
TEST_F(RankingFormTest, RowsShowTheirOwnRecord) {
    auto list = rows(5);
    list[0].userId = "me";
    // The same id in the first record and in the user info makes that record the player's own.
    // Both are set before the form opens.
    qel::RankManager::getInstance().getUserInfo().userId = "me";
    list[3].rankIdx = 9;  // out of step with its place: not shown
    qel::RankManager::getInstance().setRankList(list);
    UIFormRanking* form = open();
    ASSERT_NE(form, nullptr);
    fw::UIBase* first = form->firstRow()->getControl();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->findChildByName("ranking", "or39")->isVisible());
    EXPECT_EQ(label(first, "tb17"), "P0");
    auto* laud = first->findChildByName<fw::UIButton>("ranking", "bt13");
    ASSERT_NE(laud, nullptr);
    // On the player's own row the laud button takes no touch.
    EXPECT_FALSE(laud->getEnableUserTouch());

    // Keyed by slot because the pool's order says nothing about where a row stands. A slot with no
    // pooled row makes at() throw, which fails the test.
    std::map<int, RankingItem*> bySlot;
    for (RankingItem* row : form->pool()) bySlot[row->index()] = row;
    fw::UIBase* second = bySlot.at(1)->getControl();
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(second->findChildByName("ranking", "tb25")->isVisible());  // a medal in place of the number
    EXPECT_TRUE(second->findChildByName("ranking", "or40")->isVisible());
    EXPECT_EQ(label(second, "tb13"), "P1");
    // Slot 4 holds rank 5, which has no medal, so the number itself is shown.
    EXPECT_EQ(label(bySlot.at(4)->getControl(), "tb25"), "5");
    // Two reasons to hide a row: slot 3 expects rank 4 but its record says 9, and slot 7 lies past
    // the five records.
    EXPECT_FALSE(bySlot.at(3)->getControl()->isVisible());
    EXPECT_FALSE(bySlot.at(7)->getControl()->isVisible());

    // One flag, the newest, however often it changes.
    RankingItem* row = bySlot.at(2);
    row->changeCountry("or33", "DE");
    row->changeCountry("or33", "FR");
    row->changeCountry("or33", "../x");
    fw::UIBase* holder = row->getControl()->findChildByName("ranking", "or33");
    int flags = 0;
    for (engine::Node* c : holder->getChildren()) flags += c->getName() == "country";
    EXPECT_EQ(flags, 0);  // the refused code took the flag away and added none
    // After a refused code the row still takes good ones, and the second change replaces the first
    // flag instead of adding to it.
    row->changeCountry("or33", "DE");
    row->changeCountry("or33", "FR");
    flags = 0;
    for (engine::Node* c : holder->getChildren()) flags += c->getName() == "country";
    EXPECT_EQ(flags, 1);
}

// Scrolled from top to bottom over 1,000 ranking rows, every shown slot holds its own record and no
// pooled row stands in two slots; a row moved to a slot without a record shows nothing of its last one.
TEST_F(RankingFormTest, ScrolledRowsShowTheirSlotsOwnRecordOnly) {
    qel::RankManager::getInstance().setRankList(rows(1000));
    UIFormRanking* form = open();
    ASSERT_NE(form, nullptr);
    engine::ui::ListView* list = form->listView();
    // Goes through 101 positions, 0 to 100 percent, with a frame after each jump so that the pool
    // can follow before it is checked.
    for (int step = 0; step <= 100; ++step) {
        list->jumpToPercentVertical(static_cast<float>(step));
        engine::Director::getInstance().tick(1.f / 60);
        std::set<int> slots;
        for (RankingItem* row : form->pool()) {
            SCOPED_TRACE("step " + std::to_string(step) + " slot " + std::to_string(row->index()));
            // insert() reports false for a slot already in the set, which would mean two pooled
            // rows in one slot.
            EXPECT_TRUE(slots.insert(row->index()).second);
            const int slot = row->index();
            engine::ui::Widget* item = list->getItem(slot);
            ASSERT_NE(item, nullptr);
            // A row's position is set apart from its item's and must be kept in step: it lies half
            // the row's height lower. With an item at y 500 and a row 80 high, the row stands at
            // 460.
            EXPECT_FLOAT_EQ(row->getPositionY(), item->getPositionY() - row->getContentSize().height / 2);
            fw::UIBase* c = row->getControl();
            // The row in slot 0 shows the nickname in a label of its own, "tb9"; the other slots
            // use "tb13".
            const std::string nick = label(c, slot == 0 ? "tb9" : "tb13");
            EXPECT_EQ(nick, "P" + std::to_string(slot));
        }
    }

    // The pool followed the list to its end.
    std::set<int> last;
    for (RankingItem* row : form->pool()) last.insert(row->index());
    EXPECT_TRUE(last.count(99));
    EXPECT_FALSE(last.count(1));

    // A refill wider than the pool places each row once, from the first slot of the range on (placing a
    // row again further down would leave the first slots empty).
    form->updateListviewItem(1, 40);
    std::set<int> wide;
    for (RankingItem* row : form->pool()) wide.insert(row->index());
    // Fourteen different slots with 1 as the lowest and 14 as the highest can be no others than 1
    // to 14, so the range was filled from its start without a gap.
    EXPECT_EQ(wide.size(), 14u);
    EXPECT_EQ(*wide.begin(), 1);
    EXPECT_EQ(*wide.rbegin(), 14);

    // Fewer records than slots: a row refilled for a slot past the end is hidden.
    qel::RankManager::getInstance().setRankList(rows(3));
    // Records exist for slots 0 to 2 alone. The rows held the nicknames of the longer list until
    // now, so this refill has to hide those from slot 3 on.
    form->updateListviewItem(1, 20);
    for (RankingItem* row : form->pool()) {
        if (row->index() >= 3) {
            EXPECT_FALSE(row->getControl()->isVisible()) << row->index();
        }
    }
}

TEST_F(RankingFormTest, DataConflictAndPlayerCard) {
    RankInfo server;
    // Each pair is an item id and its count. The form shows the count of item 0 by itself and adds
    // up the boosters.
    server.items = {{0, 500}, {1, 2}, {3, 1}, {8, 4}, {12, 3}};
    qel::RankManager::getInstance().getUserInfo() = server;
    // The data-conflict form has no registered name in the game; the test files it under its demo layout.
    qel::RuntimeConfigManager::registerUI<qel::UIFormRankDataConflict>("rank_conflict");
    fw::UIBase* f = fw::UIManager::getInstance().popUpFormByName("rank_conflict", false);
    // The form may be wrapped in another node, as in open() of the ranking fixture.
    auto* conflict = dynamic_cast<qel::UIFormRankDataConflict*>(f);
    if (!conflict && f && !f->getChildren().empty())
        conflict = dynamic_cast<qel::UIFormRankDataConflict*>(f->getChildren().front());
    ASSERT_NE(conflict, nullptr);
    EXPECT_EQ(conflict->findChildByName<fw::UILabelBase>("rank_conflict", "tb10")->getString(), "500");
    EXPECT_EQ(conflict->findChildByName<fw::UILabelBase>("rank_conflict", "tb9")->getString(), "0");
    // 2 + 1 + 3 (items 1, 3 and 12); item 8 is no booster.
    EXPECT_EQ(conflict->findChildByName<fw::UILabelBase>("rank_conflict", "tb11")->getString(), "6");
}

// Runs the online classes against a loopback server, with time moved by hand. Replies reach the
// test through the main thread queue, so a test has to pump or drain it before it looks at a
// result.
class FriendsAndActivitiesTest : public gdtest::AnalyticsFixture {
protected:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        engine::Director::getInstance().reset();
        // The server's address has to be in the configuration before initConfig(), so that the
        // requests go to the loopback server.
        sdk.config = {{1, "app1"}, {2, server.baseUrl()}, {3, "3"}, {6, "en"}, {7, "US"}};
        Network::getInstance().initConfig();
        engine::UserDefault::getInstance().setStringForKey(Activity::kPictureHostsKey, "pics.test");
        // https://pics.test/... is served by the loopback server.
        Activity::setFetcher([this](const std::string& url, engine::HttpResponseCallback done) {
            const std::string path = url.substr(std::string("https://pics.test").size());
            Network::getInstance().downloadImage(server.url(path), std::move(done));
        });
        // A 16 x 16 picture with four bytes a pixel, 1,024 bytes in all. It is written as a real
        // PNG because the activity test expects a texture to be made from it.
        std::vector<uint8_t> px(16 * 16 * 4, 180);
        engine::Image img;
        ASSERT_TRUE(img.initWithRawData(px.data(), 16, 16, false));
        ASSERT_TRUE(img.saveToPNG(tmp.file("p.png"), true));
        std::ifstream in(tmp.file("p.png"), std::ios::binary);
        // Stream buffer iterators copy the bytes as they are; formatted reading would skip those
        // that look like white space and spoil the PNG.
        png.assign(std::istreambuf_iterator<char>(in), {});
    }
    void TearDown() override {
        // The fetcher captures this fixture, so it goes first. Then the open requests are
        // cancelled and the callbacks already queued are run while the server and the fixture
        // still exist.
        Activity::setFetcher(nullptr);
        engine::HttpClient::getInstance()->cancelAll();
        engine::MainThreadQueue::getInstance().drain();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::Director::getInstance().reset();
        AnalyticsFixture::TearDown();
    }
    // Ticks the director by whole seconds, serving replies in between.
    void seconds(int n) {
        for (int i = 0; i < n * 10; ++i) {
            engine::Director::getInstance().tick(0.1f);
            // Waits for the open requests after each tenth of a second of game time, so a slow
            // reply doesn't use up the time that the retries and checks are counted in.
            pumpUntil([] { return engine::HttpClient::getInstance()->getPendingCount() == 0; }, 2000);
            engine::MainThreadQueue::getInstance().drain();
        }
    }
    gdtest::HttpTestServer server{gdtest::HttpTestServer::Options{256, 60, 64u << 20}};
    std::string png;
};

TEST_F(FriendsAndActivitiesTest, FriendsAndTheirScores) {
    // Covers both shapes of "picture", a nested object and a plain string, and a repeated id: "b"
    // comes twice and the later name, "B2", wins. The joined ids hold each friend once, sorted,
    // with a comma after the last one too.
    FBRoleList friends("[{\"id\":\"b\",\"name\":\"Bo\",\"picture\":{\"data\":{\"url\":\"https://x/b.png\"}}},"
                       "{\"id\":\"a\",\"name\":\"Al\",\"picture\":\"https://x/a.png\"},{\"id\":\"b\",\"name\":\"B2\"}]");
    EXPECT_EQ(friends.jointUids(), "a,b,");
    ASSERT_NE(friends.getFBRole("a"), nullptr);
    EXPECT_EQ(friends.getFBRole("a")->getPictureUrl(), "https://x/a.png");
    EXPECT_EQ(friends.getFBRole("b")->getName(), "B2");
    // The number 7 is valid JSON but no friend list, so it is refused; an empty object is
    // accepted.
    EXPECT_FALSE(FBRoleList("nope").praseFriendsJson("7"));
    EXPECT_TRUE(FBRoleList("{}").praseFriendsJson("{}"));

    // The scores come out of order, so the ranks must come from sorting: 900 gives "b" rank 1 and
    // 300 gives "a" rank 2. Ranks start at 1, which leaves 0 free to mean "not listed".
    const std::string reply = "[{\"uid\":\"a\",\"score\":300},{\"uid\":\"b\",\"score\":900},{\"uid\":\"c\",\"score\":0}]";
    server.setDefaultReply({200, reply});
    RankList ranks;
    int ok = 0, failed = 0;
    ranks.setSuccessCallback([&] { ++ok; });
    ranks.setFailureCallback([&] { ++failed; });
    ranks.start(3, friends.jointUids().c_str());
    ASSERT_TRUE(pumpUntil([&] { return ok == 1; }));
    ranks.start(3, friends.jointUids().c_str());  // the same list again holds each friend once
    ASSERT_TRUE(pumpUntil([&] { return ok == 2; }));
    EXPECT_EQ(server.lastRequest().path, "/Level/getFbList");
    EXPECT_EQ(server.lastRequest().queryParam("uids"), "a,b,");
    ASSERT_EQ(ranks.entries().size(), 2u);
    EXPECT_EQ(ranks.getRankId("b"), 1);
    EXPECT_EQ(ranks.getRankId("a"), 2);
    EXPECT_EQ(ranks.getScore("b"), 900);
    EXPECT_EQ(ranks.getRankId("c"), 0);  // a score of 0 is not listed
    EXPECT_EQ(ranks.getRankId("stranger"), 0);
    EXPECT_EQ(ranks.getScore("stranger"), 0);

    // A reply without a list calls the failure callback and leaves the entries of the last good
    // reply in place.
    server.setDefaultReply({200, "{\"erron\":1}"});
    ranks.start(3, "a,");
    ASSERT_TRUE(pumpUntil([&] { return failed == 1; }));
    EXPECT_EQ(ranks.entries().size(), 2u);
}

TEST_F(FriendsAndActivitiesTest, ActivityCountdowns) {
    struct Case {
        int countDown;
        std::vector<int> updates;
        int overAtSecond;  // -1: not within 5 s
    };
    // Updates carry the seconds left and leave out 0, which the time-over callback reports
    // instead: 3 gives 2, 1 and then the end at second 3. A countdown of 0 ends at the first tick,
    // just like 1. From 10, five ticks get down to 5 without an end.
    for (const Case& c : std::vector<Case>{{0, {}, 1}, {1, {}, 1}, {3, {2, 1}, 3}, {10, {9, 8, 7, 6, 5}, -1}}) {
        SCOPED_TRACE(c.countDown);
        Activity a("{\"location\":2,\"countDown\":" + std::to_string(c.countDown) + ",\"payid\":104}");
        ASSERT_TRUE(a.isValid());
        int begins = 0, overAt = -1, second = 0;
        std::vector<int> updates;
        a.setTimeBeginCallback([&] { ++begins; });  // set after construction, still told of the begin
        a.setTimeUpdateCallback([&](int left) { updates.push_back(left); });
        // Takes the loop's own counter by reference, so it records the tick in which the end came.
        a.setTimeOverCallback([&] { overAt = second; });
        for (second = 1; second <= 5; ++second) engine::Director::getInstance().tick(1.f);
        EXPECT_EQ(begins, 1);
        EXPECT_EQ(updates, c.updates);
        EXPECT_EQ(overAt, c.overAtSecond);
    }
}

TEST_F(FriendsAndActivitiesTest, ActivityPicturesAreRetriedWithinABound) {
    // One activity with good pictures, one whose picture is answered with 404, and one whose host
    // is not in the list set in SetUp(). The countdowns of 500 outlast the 91 seconds played here,
    // so no activity ends during the test.
    server.route("/Level/getActList",
                 {200, "[{\"location\":1,\"countDown\":500,\"payid\":7,\"iconurl\":\"https://pics.test/icon.png\","
                       "\"picurl\":\"https://pics.test/pic.png\",\"goods\":[{\"id\":0,\"count\":50}]},"
                       "{\"location\":2,\"countDown\":500,\"picurl\":\"https://pics.test/broken.png\"},"
                       "{\"location\":3,\"countDown\":500,\"picurl\":\"https://evil.test/x.png\"}]"});
    server.route("/icon.png", {200, png});
    server.route("/pic.png", {200, png});
    server.route("/broken.png", {404, ""});
    ActivityManager m;
    m.start();
    seconds(1);
    // An activity counts as soon as the list is read, whether or not its pictures arrive.
    EXPECT_EQ(m.size(), 3u);
    EXPECT_TRUE(m.isDone(1));
    EXPECT_NE(m.getIconTexture(1), nullptr);
    EXPECT_EQ(m.getPayId(1), 7);
    ASSERT_EQ(m.getGoodsList(1).size(), 1u);
    // The failed picture keeps activity 2 open and the manager polling; after the 90 seconds below
    // the retries are used up and polling has stopped, though the picture never came.
    EXPECT_FALSE(m.isDone(2));
    EXPECT_TRUE(m.isPolling());
    seconds(90);
    EXPECT_FALSE(m.isPolling());
    size_t broken = 0, lists = 0, evil = 0;
    for (const auto& r : server.requests()) {
        broken += r.path == "/broken.png";
        lists += r.path == "/Level/getActList";
        // Had the foreign host reached the fetcher, its address, as long as the permitted one,
        // would have been cut to "/x.png" and shown up here.
        evil += r.path == "/x.png";
    }
    EXPECT_EQ(broken, 4u);  // the first try and three retries
    EXPECT_EQ(lists, 1u);   // never asked again for pictures alone
    EXPECT_EQ(evil, 0u);
}

TEST_F(FriendsAndActivitiesTest, NoActivitiesStopsAtTheFirstCheck) {
    server.route("/Level/getActList", {200, "[]"});
    ActivityManager m;
    m.start();
    seconds(11);
    // With an empty list there is nothing to wait for, so the manager counts as done, and the
    // single request shows that it doesn't ask again within the 11 seconds.
    EXPECT_TRUE(m.isDone());
    EXPECT_FALSE(m.isPolling());
    EXPECT_EQ(server.requestCount(), 1u);
}

}  // namespace
