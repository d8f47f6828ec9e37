// The server's gift packs from a loopback game server (their reply, windows, pictures and purchase),
// notification rewards, and the store's prices with the shop listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <set>

#include "PictureWriter.h"
#include "common/TimeSystem.h"
#include "data/analytics/ServerSettings.h"
#include "engine/render/TextureCache.h"
#include "app/AppServices.h"
#include "online/Network.h"
#include "pay_fixture.h"
#include "support/HttpTestServer.h"

namespace gdtest {
namespace {

// Paints a plain 8 by 8 square and encodes it as PNG. The encoder is checked with EXPECT_TRUE
// because gtest's ASSERT macros can't be used in a function that returns a value.
std::vector<uint8_t> png(uint32_t colour) {
    tools::Canvas c(8, 8, colour);
    std::vector<uint8_t> out;
    EXPECT_TRUE(tools::encodePngCanvas(c, out));
    return out;
}

// Copies the bytes by range, zero bytes included, so a PNG survives the trip into a reply body
// held in a string.
std::string text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// Lists one directory without descending into it. Subdirectories appear by name like files, and a
// directory that can't be opened gives an empty set, so a count of 0 alone does not prove the
// directory exists.
std::set<std::string> filesIn(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.insert(n);
        }
        closedir(d);
    }
    return names;
}

// The gift id goes into the JSON as given, so the caller decides its type: "\"7001\"" makes a
// string and "7002" a number. The other texts are quoted here but not escaped, so they must hold
// no quotes or backslashes.
std::string pack(const std::string& cgid, const std::string& title, const std::string& url, const std::string& dates,
                 const std::string& goods) {
    return "{\"cgid\":" + cgid + ",\"atitle\":\"" + title + "\",\"imgurl\":\"" + url + "\",\"saedate\":\"" + dates +
           "\",\"goods\":[" + goods + "]}";
}
// Both values are sent as JSON strings, even when they hold numbers, so the game has to parse the
// digits itself.
std::string good(const std::string& id, const std::string& num) {
    return "{\"goods_id\":\"" + id + "\",\"goods_num\":\"" + num + "\"}";
}

// Runs the whole pack path against a loopback server: the game asks for the pack list, parses it,
// then fetches pictures through a replaced fetcher that records each address. Tests script the
// replies first, call startWithServer(), and then use waitFor(), since replies arrive some frames
// later.
class ServerPackTest : public PayTest {
protected:
    void SetUp() override {
        PayTest::SetUp();
        // A catalogue product with id 60 exists so that a server pack using the same id can be
        // shown to be left out.
        addProduct(60, "0.99", false, 0, "buy_60", {{ITEM_GOLD, 100}});
        store().setStringForKey(qel::ServerSettings::kGameServerUrlKey, server.baseUrl());
        // The list has a space after the comma and capitals in the second host, while the tests
        // use lower-case addresses, so matching must trim entries and ignore case.
        store().setStringForKey(PaymentLogic::kPictureHostsKey, "cdn.glimmerdeep.test, Packs.Test");
        red = png(0xff0000ff);
        server.route("/p/7001.png", ScriptedReply(200, text(red)));
        server.route("/p/7003.png", ScriptedReply(200, text(png(0x00ff00ff))));
        std::string big = text(red);
        // Valid PNG data padded to exactly one byte over the limit, so the size is what gets it
        // refused, not its first bytes.
        big.resize(PaymentLogic::kMaxPictureBytes + 1, 'x');
        server.route("/p/7006.png", ScriptedReply(200, big));
        server.route("/p/7008.png", ScriptedReply(200, "<html>not a picture</html>"));
    }
    void TearDown() override {
        // The texture cache is one shared instance that outlives the fixture. Without clearing it,
        // a picture loaded by one test could still be found under its key in the next.
        engine::TextureCache::getInstance().removeAllTextures();
        PayTest::TearDown();
    }

    // The game starts with pictures fetched from the loopback server in place of the https hosts.
    void startWithServer() {
        // The order matters: the picture fetcher and the pack client must be in place before
        // onPlayerDataLoaded(), which comes last because it needs the loaded player and level
        // data.
        qel::UserBehaviorAnalyze::getInstance().init();
        Network::getInstance().initConfig();
        pl().setPictureFetcher([this](const std::string& url, engine::HttpResponseCallback done) {
            const size_t path = url.find('/', 8);
            // Keeps the address exactly as the game asked for it, before host and port are swapped
            // for the loopback server's.
            fetched.push_back(url);
            Network::getInstance().downloadImage(server.url(path == std::string::npos ? "/" : url.substr(path)),
                                                 [this, done](engine::HttpClient* c, engine::HttpResponse* r) {
                                                     // The game's callback runs before the counter rises,
                                                     // so a test that sees the count reached knows the
                                                     // last picture has been handled too.
                                                     done(c, r);
                                                     ++answered;
                                                 });
        });
        qel::installPackServer();  // the game server's client, as the launch installs it
        pl().init();
        GameData::getInstance()->load();
        LevelManager::getInstance()->load();
        pl().onPlayerDataLoaded();
    }
    // Runs game frames until the condition holds, sleeping 2 ms after each so the network can
    // progress. It gives up after 2000 rounds, at least 4 seconds of sleep, and returns the
    // condition's final value, so callers must assert on the result.
    bool waitFor(const std::function<bool()>& pred) {
        for (int i = 0; i < 2000 && !pred(); ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }
    std::string w() const { return tmp.path() + "w/"; }

    HttpTestServer server;
    std::vector<uint8_t> red;
    std::vector<std::string> fetched;
    size_t answered = 0;  // picture replies handled
};

TEST_F(ServerPackTest, PacksLoadWithTheirWindowsGoodsAndCheckedPictures) {
    // The dash separates the first day from the last. The times of day must not matter: the window
    // is checked below as a difference of 6 days.
    const std::string march = "2024/3/1 00:00:00-2024/3/7 23:59:59";
    // Each entry tries one rule. Left out entirely: 7002 (id sent as a number), the second 7001,
    // 60 (a catalogue id), 7009 (a dash in the title, the sign that ends the key in the saved
    // purchase list) and 7014 (all other fields absent). The rest stay as packs, even when their
    // picture, goods or dates are refused.
    const std::string reply =
        "{\"status\":1,\"data\":{"
        "\"a\":" + pack("\"7001\"", "Spring", "https://packs.test/p/7001.png", march,
                         good("0", "500") + "," + good("8", "1") + "," + good("7", "3") + "," + good("3", "2")) +
        ",\"b\":" + pack("7002", "Number", "https://packs.test/p/7002.png", march, good("0", "1")) +
        ",\"c\":" + pack("\"7001\"", "Again", "https://packs.test/p/x.png", march, good("0", "9")) +
        ",\"d\":" + pack("\"7003\"", "../kelGame.db", "https://cdn.glimmerdeep.test:443/p/7003.png", march, good("1", "1")) +
        ",\"e\":" + pack("\"60\"", "Catalogue", "https://packs.test/p/60.png", march, good("0", "99999")) +
        ",\"f\":" + pack("\"7005\"", "Plain", "http://packs.test/p/7005.png", march, good("0", "1")) +
        ",\"g\":" + pack("\"7006\"", "Big", "https://packs.test/p/7006.png", march, good("0", "1")) +
        ",\"h\":" + pack("\"7007\"", "Counts", "https://evil.test/p/7007.png", march,
                         good("0", "-5") + "," + good("1", "99999999999") + "," + good("17", "5") + "," + good("-1", "5")) +
        ",\"i\":" + pack("\"7008\"", "Text", "https://packs.test/p/7008.png", march, good("0", "1")) +
        ",\"j\":" + pack("\"7009\"", "Two-Words", "https://packs.test/p/7009.png", march, good("0", "1")) +
        ",\"k\":" + pack("\"7010\"", "Later", "https://packs.test@evil.test/p/7010.png", "2024/3/6-2024/3/8", good("0", "1")) +
        ",\"l\":" + pack("\"7011\"", "Earlier", "https://packs.test/p/7011.png", "2024/2/1-2024/3/4", good("0", "1")) +
        ",\"m\":" + pack("\"7012\"", "NoDate", "https://packs.test/p/7012.png", "soon", good("0", "1")) +
        ",\"n\":" + pack("\"7013\"", "BadDate", "https://packs.test/p/7013.png", "2024/13/1-99999999999/1/1", good("0", "1")) +
        ",\"o\":{\"cgid\":\"7014\"}" + "}}";
    server.route("/api/Active/getActiveInfo", ScriptedReply(200, reply));
    // Pictures that exist already are not fetched again.
    ASSERT_TRUE(tools::writeBytes(w() + "serverpack_7011.png", red));
    startWithServer();
    // Six pictures are asked for: 7001, 7003, 7006, 7008, 7012 and 7013. The last two have no
    // scripted picture, but their replies are counted all the same.
    ASSERT_TRUE(waitFor([&] { return answered >= 6; }));

    const RecordedRequest first = server.requests().front();
    EXPECT_EQ(first.path, "/api/Active/getActiveInfo");
    EXPECT_EQ(first.formParam("lid"), "4");

    std::vector<int> ids;
    for (const auto& [id, info] : pl().payInfos) ids.push_back(id);
    // 7005, 7007 and 7010 are listed although their picture addresses are refused: a bad picture
    // costs a pack its picture, not its place.
    EXPECT_EQ(ids, (std::vector<int>{7001, 7003, 7005, 7006, 7007, 7008, 7010, 7011, 7012, 7013}));
    const PaymentLogic::PayInfo& spring = pl().payInfos.at(7001);
    // The key is the title followed by the id. It also shows that the first 7001 won and the later
    // one, titled "Again", did not replace it.
    EXPECT_EQ(spring.key, "Spring7001");
    // Four goods were sent and two are kept; the others are dropped without losing the pack.
    EXPECT_EQ(spring.goods.size(), 2u);
    EXPECT_EQ(spring.goods[0].type, ITEM_GOLD);
    EXPECT_EQ(spring.goods[0].count, 500);
    EXPECT_EQ(spring.goods[1].type, ITEM_PROP_COLOR);
    EXPECT_EQ(spring.endDay - spring.startDay, 6);
    // getDays() takes the year counted from 1900 and the month from 0, so 124, 2, 1 is 1 March
    // 2024.
    EXPECT_EQ(spring.startDay, TimeSystem::getDays(124, 2, 1));
    // Mend: a count of 0 or less is refused (it was granted as 1); a huge one is held at the limit.
    const auto& counts = pl().payInfos.at(7007).goods;
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].type, ITEM_PROP_HAMMER);
    EXPECT_EQ(counts[0].count, PaymentLogic::kMaxOutsideGoodCount);
    // Day 0 stands for a date that could not be read: "soon" has no date at all, and 7013 has
    // month 13 in its start and an oversized year in its end.
    EXPECT_EQ(pl().payInfos.at(7012).startDay, 0);
    EXPECT_EQ(pl().payInfos.at(7013).startDay, 0);
    EXPECT_EQ(pl().payInfos.at(7013).endDay, 0);

    // Only the https pictures of allowed hosts were asked for; one existing file was not fetched again.
    std::sort(fetched.begin(), fetched.end());
    EXPECT_EQ(fetched, (std::vector<std::string>{"https://cdn.glimmerdeep.test:443/p/7003.png", "https://packs.test/p/7001.png",
                                                 "https://packs.test/p/7006.png", "https://packs.test/p/7008.png",
                                                 "https://packs.test/p/7012.png", "https://packs.test/p/7013.png"}));
    // Saved by gift id only; the hostile title wrote nowhere else; the big and the non-picture not at all.
    EXPECT_EQ(filesIn(w()).count("serverpack_7001.png"), 1u);
    EXPECT_EQ(filesIn(w()).count("serverpack_7003.png"), 1u);
    EXPECT_EQ(filesIn(w()).count("serverpack_7006.png"), 0u);
    EXPECT_EQ(filesIn(w()).count("serverpack_7008.png"), 0u);
    // The title begins with "../", so a file name built from the pack's key would climb out of w/
    // and land in the folder above under this name.
    EXPECT_EQ(filesIn(tmp.path()).count("kelGame.db7003_7003.png"), 0u);
    // Comparing the whole listing also catches a stray file under a name nobody thought of.
    EXPECT_EQ(filesIn(tmp.path()), (std::set<std::string>{"w"}));
    engine::Bytes saved;
    ASSERT_TRUE(engine::FileUtils::readRawFile(w() + "serverpack_7001.png", saved));
    EXPECT_EQ(saved, red);
    // The texture key is the pack's key with the id added once more: "Spring7001" and "7001" give
    // "Spring70017001".
    EXPECT_NE(engine::TextureCache::getInstance().getTextureForKey("Spring70017001"), nullptr);
    EXPECT_EQ(engine::TextureCache::getInstance().getTextureForKey("Big70067006"), nullptr);

    // Windows: from the first to the last day, both included.
    EXPECT_TRUE(pl().checkIsCanBeBuy(spring));
    EXPECT_FALSE(pl().checkIsCanBeBuy(pl().payInfos.at(7010)));
    EXPECT_FALSE(pl().checkIsCanBeBuy(pl().payInfos.at(7011)));
    // The clock stands at 5 March and the window ends on the 7th; 3 fits the 5th, 6th and 7th with
    // both ends counted.
    EXPECT_EQ(pl().getTimeFrame(), 3);
    // Two days on is 7 March, the last day of the window. One more day closes it, while 7010,
    // which runs from the 6th to the 8th, is still open.
    now = kPayMarch5 + 2 * kOneDay;
    EXPECT_TRUE(pl().checkIsCanBeBuy(spring));
    now = kPayMarch5 + 3 * kOneDay;
    EXPECT_FALSE(pl().checkIsCanBeBuy(spring));
    EXPECT_TRUE(pl().checkIsBetweenDate(pl().payInfos.at(7010)));
    now = kPayMarch5;
}

TEST_F(ServerPackTest, APackSellsOnceAndStaysBoughtAfterARestart) {
    const std::string reply = "{\"data\":{\"x\":" +
                              pack("\"7001\"", "Spring", "https://packs.test/p/7001.png", "2024/3/1-2024/3/7",
                                   good("0", "500") + "," + good("12", "2")) +
                              "}}";
    server.route("/api/Active/getActiveInfo", ScriptedReply(200, reply));
    // Points the statistics at the loopback server as well, so the purchase report can be found
    // among its recorded requests.
    store().setStringForKey(qel::ServerSettings::kAnalyticsDotUrlKey, server.url("/api/Dot/"));
    DcUtil::reset();
    startWithServer();
    ASSERT_TRUE(waitFor([&] { return pl().payInfos.size() == 1; }));
    EventLog log;
    listen("ExtraPayAbout", log);
    // True while a pack is still there to be bought. It turns false once the only pack is bought,
    // and is false too when there are no packs.
    EXPECT_TRUE(pl().checkHasNoBuyPay());
    tavo::takeCalls();
    fireSdk("pr\t7001\t0");
    frames(2);
    EXPECT_EQ(gd().gold, 500);
    EXPECT_EQ(gd().getProp(GAME_PROPS_PRE_BOMB), 2);
    EXPECT_EQ(log.runs, std::vector<std::string>{"ExtraPayAbout:7001"});
    EXPECT_TRUE(waitFor([&] {
        // Looks through every recorded request, because the pack list and picture requests reach
        // the same server and the report has no fixed place among them.
        for (const auto& r : server.requests())
            if (r.body.find("PayId_7001") != std::string::npos) return true;
        return false;
    })) << "the purchase of the pack is reported";
    // A purchase is saved as the pack's key, a dash and "true", closed by a comma. The key holds
    // the title, so the same id under another title would have another key.
    EXPECT_EQ(disk()["PAYINFOSAVE"], "s:Spring7001-true,");
    EXPECT_FALSE(pl().checkHasNoBuyPay());
    // The store may still report it again: the goods come again, the pack stays bought.
    fireSdk("pr\t7001\t0");
    frames(2);
    EXPECT_EQ(gd().gold, 1000);

    // The route still offers the same pack after the restart, so only the purchase saved on disk
    // can make it unavailable.
    freshProcess();
    startWithServer();
    ASSERT_TRUE(waitFor([&] { return pl().payInfos.size() == 1; }));
    EXPECT_FALSE(pl().checkIsCanBeBuy(pl().payInfos.at(7001)));
}

TEST_F(ServerPackTest, NoPacksWithoutAGoodReply) {
    // In turn: an error status with a readable body, an empty body, an array at the top, an array
    // where the packs should be, and JSON that breaks off.
    for (ScriptedReply r : {ScriptedReply(500, "{\"data\":{}}"), ScriptedReply(200, ""), ScriptedReply(200, "[1,2]"),
                            ScriptedReply(200, "{\"data\":[1]}"), ScriptedReply(200, "{\"data\"")}) {
        // Starting afresh for each reply keeps packs or state of one round from hiding the result
        // of the next.
        freshProcess();
        server.enqueueReply(r);
        const size_t before = server.requestCount();
        startWithServer();
        ASSERT_TRUE(waitFor([&] { return server.requestCount() > before; }));
        // The wait above only proves that the request arrived. Nothing signals that a reply was
        // refused, so some frames are run to let it be handled before checking that no pack
        // appeared.
        frames(20);
        EXPECT_TRUE(pl().payInfos.empty());
        EXPECT_FALSE(pl().checkHasNoBuyPay());
    }
}

TEST_F(ServerPackTest, PictureAddressesMustBeHttpsOnAnAllowedHost) {
    // Refused cases include an allowed name used only as the beginning of a longer host, a user
    // name before the host, a port that is not a number and a space in the path. A missing path
    // and an explicit numeric port are accepted.
    struct Case {
        const char* url;
        bool fetched;
    } cases[] = {
        {"https://packs.test/a.png", true},
        {"HTTPS://PACKS.TEST/a.png", true},
        {"https://packs.test:8443/a.png", true},
        {"https://packs.test", true},
        {"http://packs.test/a.png", false},
        {"https://other.test/a.png", false},
        {"https://packs.test.evil.test/a.png", false},
        {"https://user@packs.test/a.png", false},
        {"https://packs.test:x/a.png", false},
        {"https://packs.test/a b.png", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"", false},
    };
    // Every case gets its own id, from 7100 upwards, since a repeated id would be dropped and its
    // address never tried.
    int id = 7100;
    std::string data;
    for (const Case& c : cases) {
        data += std::string(data.empty() ? "" : ",") + "\"" + std::to_string(id) + "\":" +
                pack("\"" + std::to_string(id) + "\"", "P", c.url, "2024/3/1-2024/3/7", good("0", "1"));
        ++id;
    }
    server.route("/api/Active/getActiveInfo", ScriptedReply(200, "{\"data\":{" + data + "}}"));
    startWithServer();
    // All cases must become packs, also those whose address is refused, so the full count shows
    // that the whole reply was read.
    ASSERT_TRUE(waitFor([&] { return pl().payInfos.size() == sizeof(cases) / sizeof(cases[0]); }));
    frames(2);  // the picture pass runs on the tick after the reply
    std::set<std::string> asked(fetched.begin(), fetched.end());
    for (const Case& c : cases) EXPECT_EQ(asked.count(c.url), c.fetched ? 1u : 0u) << c.url;
}

// Replies nested a million deep are read without recursion (a recursive read ran out of stack).
TEST_F(PayTest, DeeplyNestedRepliesAreRefusedWithoutRunningOutOfStack) {
    // The brackets are never closed, so the text is malformed as well as deep, and each of the
    // three readers must give up on it without leaving anything behind.
    const std::string deep = "{\"data\":{\"a\":" + std::string(1000000, '[');
    pl().prasePayInfo(deep);
    pl().praseNotificationDataInfo("{\"customkey\":" + std::string(1000000, '['));
    pl().readLocalPrice("{\"60\":" + std::string(1000000, '['));
    EXPECT_TRUE(pl().payInfos.empty());
    EXPECT_FALSE(pl().notificationPending);
}

// ---- notification rewards ----

TEST_F(PayTest, NotificationRewardsAreCheckedAddUpAndAreGrantedOnce) {
    startGame();
    // Each entry is a type, an underscore and a count. Of these six, "0_100" and "13_99999999999"
    // stay, the latter cut to the limit. Types 17 and -2 are out of range, "3" has no count, and a
    // negative count is refused.
    fireSdk("nd\t{\"customkey\":\"0_100,17_5,3,-2_4,1_-7,13_99999999999\"}");
    frame();
    EXPECT_TRUE(pl().notificationPending);
    // Mend: "1_-7" is refused (it was granted as 1).
    ASSERT_EQ(pl().notificationRewards.size(), 2u);
    EXPECT_EQ(pl().notificationRewards[0].type, ITEM_GOLD);
    EXPECT_EQ(pl().notificationRewards[0].count, 100);
    EXPECT_EQ(pl().notificationRewards[1].count, PaymentLogic::kMaxOutsideGoodCount);
    // The same notification again adds nothing; another one adds up.
    fireSdk("nd\t{\"customkey\":\"0_100,17_5,3,-2_4,1_-7,13_99999999999\"}\nnd\t{\"customkey\":\"0_50\",\"id\":2}");
    frame();
    // Rewards are appended, not merged by type: gold 100 and gold 50 stay separate entries, and
    // the grant below brings the gold to 150.
    EXPECT_EQ(pl().notificationRewards.size(), 3u);
    // Nothing readable: nothing changes.
    pl().notificationPending = false;
    for (const char* bad : {"", "not json", "{\"customkey\":\"\"}", "{\"customkey\":5}", "[]"}) pl().praseNotificationDataInfo(bad);
    EXPECT_FALSE(pl().notificationPending);

    const RewardList granted = pl().grantNotificationRewards();
    EXPECT_EQ(granted.size(), 3u);
    EXPECT_EQ(gd().gold, 150);
    EXPECT_TRUE(pl().notificationRewards.empty());
    frame();

    // In a later run the platform hands the same notification over again: it is remembered.
    freshProcess();
    startGame();
    fireSdk("nd\t{\"customkey\":\"0_50\",\"id\":2}");
    frame();
    EXPECT_FALSE(pl().notificationPending);
    EXPECT_TRUE(pl().grantNotificationRewards().empty());
    EXPECT_EQ(gd().gold, 150);
    // The same reward with another id is a new notification, so it is granted and the gold goes
    // from 150 to 200. What is remembered is more than the customkey.
    fireSdk("nd\t{\"customkey\":\"0_50\",\"id\":3}");
    frame();
    EXPECT_EQ(pl().grantNotificationRewards().size(), 1u);
    EXPECT_EQ(gd().gold, 200);
}

// Counts of 0 or less and texts that are no number are refused with a logged line, in server packs and
// notifications alike (they were granted as 1, and "x_y" gave 1 gold).
TEST_F(PayTest, GoodsFromOutsideWithNoCountOrNoNumberAreRefused) {
    startGame();
    struct Case {
        const char* type;
        const char* count;
        int granted;  // -1: refused
    } const cases[] = {
        {"0", "0", -1}, {"0", "-5", -1}, {"0", "-500", -1}, {"0", "x", -1}, {"x", "5", -1}, {"0", "", -1},
        {"0", "+0", -1}, {"0", "5x", -1}, {"0", " 7 ", 7}, {"0", "+3", 3}, {"1", "1", 1},
    };
    // A fresh number per case serves twice: it keeps the pack from being dropped as a duplicate,
    // and as "n" it makes the notification a new one.
    int giftId = 7100;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "_" + c.count);
        const std::string id = std::to_string(++giftId);
        pl().prasePayInfo("{\"data\":{\"a\":{\"cgid\":\"" + id + "\",\"atitle\":\"P\",\"imgurl\":\"\",\"saedate\":\"\"," +
                          "\"goods\":[{\"goods_id\":\"" + c.type + "\",\"goods_num\":\"" + c.count + "\"}]}}}");
        // at() throws if the pack is absent, so a pack must exist even when its only good was
        // refused.
        const RewardList& goods = pl().payInfos.at(giftId).goods;
        if (c.granted < 0) {
            EXPECT_TRUE(goods.empty());
        } else {
            ASSERT_EQ(goods.size(), 1u);
            EXPECT_EQ(goods[0].count, c.granted);
        }
        // Drops what the previous case left, so the size checked below belongs to this case alone.
        pl().notificationRewards.clear();
        pl().praseNotificationDataInfo(std::string("{\"customkey\":\"") + c.type + "_" + c.count + "\",\"n\":" + id + "}");
        if (c.granted < 0) {
            EXPECT_TRUE(pl().notificationRewards.empty());
        } else {
            ASSERT_EQ(pl().notificationRewards.size(), 1u);
            EXPECT_EQ(pl().notificationRewards[0].count, c.granted);
        }
    }
    pl().notificationRewards.clear();
    pl().praseNotificationDataInfo("{\"customkey\":\"x_y\"}");
    EXPECT_TRUE(pl().grantNotificationRewards().empty());
    // Still 0 although some cases were accepted: their rewards were cleared before any grant, and
    // reading a pack gives nothing.
    EXPECT_EQ(gd().gold, 0);
}

// ---- dates ----

TEST(PayDates, SaleWindowsReadDatesWithOrWithoutATime) {
    EXPECT_EQ(PaymentLogic::stringToDateDays("2024/3/1"), TimeSystem::getDays(124, 2, 1));
    EXPECT_EQ(PaymentLogic::stringToDateDays("2024/3/1 12:30:00"), TimeSystem::getDays(124, 2, 1));
    EXPECT_EQ(PaymentLogic::stringToDateDays(""), 0);
    EXPECT_EQ(PaymentLogic::stringToDateDays("2024/3"), 0);
    // Three values at the top of the int range must be refused before any day arithmetic, which
    // would overflow with them.
    EXPECT_EQ(PaymentLogic::stringToDateDays("2147483647/2147483647/2147483647"), 0);
    EXPECT_EQ(PaymentLogic::praseDate("2024/3/1-2024/3/7"),
              (std::vector<int>{TimeSystem::getDays(124, 2, 1), TimeSystem::getDays(124, 2, 7)}));
    // One date is no window: the result is empty rather than a list with a single day, so callers
    // must check the size before reading the end.
    EXPECT_TRUE(PaymentLogic::praseDate("2024/3/1").empty());
    EXPECT_TRUE(PaymentLogic::praseDate("").empty());
}

// ---- store prices and the shop ----

class PriceTest : public PayTest {};

TEST_F(PriceTest, StorePricesInDollarsAndYenWithTheConfiguredFallback) {
    // Configured prices are shown with a space after the sign, as in "$ 0.99", so "$0.99" proves
    // the store's own text was used. For product 60 the original price comes from the store's
    // amount and the configured 0.5: 0.99 / 0.5 = 1.98 and 120 / 0.5 = 240. Without a usable store
    // price it is the configured 1.5.
    struct Case {
        const char* data;
        const char* price60;
        const char* original60;
        const char* price61;
    } cases[] = {
        {"{\"60\":{\"currency\":\"USD\",\"price\":\"$0.99\",\"price_amount\":0.99}}", "$0.99", "$1.98", "$ 1.99"},
        {"{\"60\":{\"currency\":\"EUR\",\"price\":\"0,99 €\",\"price_amount\":0.99}}", "$ 0.99", "$ 1.5", "$ 1.99"},
        {"{\"60\":{\"currency\":\"JPY\",\"price\":\"¥120\",\"price_amount\":120},"
         "\"61\":{\"currency\":\"EUR\",\"price\":\"€2\",\"price_amount\":240}}",
         "¥120", "¥240", "¥240"},
        {"{\"x\":{\"currency\":\"USD\"},\"99\":{\"currency\":\"EUR\"},\"61\":{\"currency\":\"USD\",\"price\":\"US$ 1.99\","
         "\"price_amount\":1.99},\"60\":{\"price_amount\":\"0.5\"}}",
         "$ 0.99", "$ 1.5", "US$ 1.99"},
        {"{\"60\":{\"price\":\"$1\",\"price_amount\":1},\"61\":{\"currency\":\"USD\",\"price_amount\":1e300}}", "$ 0.99",
         "$ 1.5", "$ 1.99"},
        {"not json", "$ 0.99", "$ 1.5", "$ 1.99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // New tables for each row, so products are not added on top of those from the row before.
        tables = std::make_shared<MemoryEditorTables>();
        EditorTables::setCurrent(tables);
        addProduct(60, "0.99", false, 0, "buy_60", {{ITEM_GOLD, 100}}, "1.5", "0.5");
        addProduct(61, "1.99", false, 1, "buy_61", {{ITEM_GOLD, 550}});
        tavo::setAnswer("getPaymentDatas", c.data);
        // The store's answer is set first, then the restart drops the prices of the previous row,
        // and only then does load() read the new ones.
        freshProcess();
        pl().load();
        EXPECT_EQ(pl().getPayIDPrice(PAY_ID_100COINS), c.price60);
        EXPECT_EQ(pl().getPayIDOriginalPrice(PAY_ID_100COINS), c.original60);
        EXPECT_EQ(pl().getPayIDPrice(PAY_ID_550COINS), c.price61);
        // An id without a product gives a zero price instead of failing.
        EXPECT_EQ(pl().getPayIDPrice(static_cast<PAY_ID>(77)), "$ 0");
    }
}

// The fourth argument is the place in the shop. 62 has -1 and is left out, and 63 with 0 comes
// first. 61 and 64 share place 3, and their order between themselves is not checked.
TEST_F(PriceTest, TheShopListsProductsInShopOrderAndTheFirstOfferComesFirst) {
    addProduct(61, "1", false, 3, "a", {});
    addProduct(62, "1", false, -1, "b", {});
    addProduct(63, "1", false, 0, "c", {});
    addProduct(64, "1", false, 3, "d", {});
    std::vector<std::string> popped;
    // Records the name of the window asked for and returns null, so no real window is built.
    shopUI.popUp = [&popped](const std::string& name) -> engine::Node* {
        popped.push_back(name);
        return nullptr;
    };
    pl().load();
    const auto shop = pl().getPayConfigInShop();
    ASSERT_EQ(shop.size(), 3u);
    EXPECT_EQ(shop[0].payId, 63);
    pl().popGiftBeforeShop();
    pl().setPayIDEnable(PAY_ID_FIRST_SUPER_GIFT, false);
    pl().popGiftBeforeShop();
    // Removing the entry differs from setting it to false: an offer without an entry counts as
    // enabled, so the gift comes up again in place of the shop.
    pl().payIdEnabled.erase(PAY_ID_FIRST_SUPER_GIFT);
    pl().popGiftBeforeShop();
    EXPECT_EQ(popped, (std::vector<std::string>{"gift_4", "shop", "gift_4"}));
}

}  // namespace
}  // namespace gdtest
