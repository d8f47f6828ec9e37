// The data-server tools, the ranking data and the download processors against a real loopback server:
// signed and encoded requests, the login chain, the record's JSON both ways, and downloads that write
// only allowed names inside their own folder.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "data/analytics/ServerSettings.h"
#include "data/player/LevelManager.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "game/analytics_test_support.h"
#include "online/DataServerTools.h"
#include "online/DownloadProcessors.h"
#include "online/Network.h"
#include "online/RankManager.h"
#include "qelCore/tools/MD5.h"
#include "support/HttpTestServer.h"

namespace {

// Collects the entry names directly inside a folder, subfolders and hidden entries included,
// without going deeper. A folder that cannot be opened gives an empty set, so an empty result does
// not prove that the folder exists.
std::set<std::string> filesIn(const std::string& dir) {
    std::set<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") out.insert(n);
        }
        // Reached when opendir succeeded, so a null handle is not passed to closedir.
        closedir(d);
    }
    return out;
}

// DataServerTools keeps its address, user id and time in statics, and RankManager, Director and
// the settings are shared instances. The fixture therefore puts them into a known state before
// each test and clears what a login chain left behind. The server and the log lines are members,
// so each test gets its own.
class OnlineRankingTest : public gdtest::AnalyticsFixture {
protected:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        engine::Director::getInstance().reset();
        auto& ud = engine::UserDefault::getInstance();
        // Both server addresses point at the loopback server, so the requests under test stay on
        // this machine.
        ud.setStringForKey(DataServerTools::kServerUrlKey, server.baseUrl());
        ud.setStringForKey(qel::ServerSettings::kDataServerSignWordKey, "s3cret-word");
        ud.setStringForKey(qel::ServerSettings::kGameServerUrlKey, server.baseUrl());
        // The tests meet these values again in the requests: "app1" as app_id, "57" at the start
        // of a form body, "dev 9" as uuid, and "NO" as the player's country.
        sdk.config = {{1, "app1"}, {2, server.baseUrl()}, {7, "NO"}, {8, "57"}, {11, "dev 9"}};
        DataServerTools::serverURL.clear();
        DataServerTools::user_ID.clear();
        DataServerTools::serverTimestamp = 0;
        qel::RankManager::getInstance().reset();
        // The sink captures this fixture, so it has to be removed before the fixture is destroyed;
        // TearDown does that first.
        engine::setLogSink([this](engine::LogLevel, const std::string& line) { logs.push_back(line); });
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        engine::setCRandOverride(nullptr);
        // Transfers are cancelled and the main-thread queue is emptied before RankManager is
        // reset. In the opposite order a callback still in the queue could write into the state
        // that the next test starts from.
        engine::HttpClient::getInstance()->cancelAll();
        engine::MainThreadQueue::getInstance().drain();
        qel::RankManager::getInstance().reset();
        DataServerTools::user_ID.clear();
        engine::Director::getInstance().reset();
        AnalyticsFixture::TearDown();
    }
    // Waits until the client has no transfer pending, then runs what is still queued for the main
    // thread. Tests call it after waitForRequests, because a request seen by the server does not
    // mean that its reply has been handled. The result of pumpUntil is dropped, so a timeout here
    // shows up in the checks that follow.
    void settle() {
        pumpUntil([] { return engine::HttpClient::getInstance()->getPendingCount() == 0; });
        engine::MainThreadQueue::getInstance().drain();
    }

    gdtest::HttpTestServer server;
    std::vector<std::string> logs;
};

TEST_F(OnlineRankingTest, AddressesPlatformsAndLimits) {
    const std::string b = server.baseUrl();
    EXPECT_EQ(DataServerTools::getUrl(DataServerTools::Login), b + "/User/myid");
    EXPECT_EQ(DataServerTools::getUrl(DataServerTools::DeleteRankUser), b + "/Appdata/deleteRankUser");
    EXPECT_EQ(DataServerTools::getUrl(DataServerTools::RequestServerTime), b + "/api/index/gettime");
    // A number without an address of its own gives the base address with no path.
    EXPECT_EQ(DataServerTools::getUrl(17), b);
    EXPECT_EQ(DataServerTools::getPlatform(1), "facebook");
    EXPECT_EQ(DataServerTools::getPlatform(3), "google");
    EXPECT_EQ(DataServerTools::getPlatform(7), "");

    // The limit of 5000 is inclusive. 5001 is refused with false before anything is sent, which
    // the count of one request after settle() confirms.
    EXPECT_FALSE(DataServerTools::submitScoreLimitCount("u", "d", "k", 1, 5001, nullptr));
    EXPECT_TRUE(DataServerTools::submitScoreLimitCount("u", "d", "k", 1, 5000, nullptr));
    ASSERT_TRUE(server.waitForRequests(1));
    settle();
    EXPECT_EQ(server.requestCount(), 1u);
    const auto req = server.lastRequest();
    EXPECT_EQ(req.path, "/Appdata/setFixedLenRank");
    // rfind with start position 0 can match at index 0 alone, so this tests that the body begins
    // with the text.
    EXPECT_EQ(req.body.rfind("&57&app_id=app1", 0), 0u) << req.body;
    EXPECT_EQ(req.formParam("max_len"), "5000");

    // A platform SDK without "getConfig" gives "{}".
    sdk.configMissing = true;
    EXPECT_EQ(DataServerTools::getAPPID(), "{}");
    // The app id goes into the tag unchanged, even when it is "{}".
    EXPECT_EQ(qel::RankManager::getRankTag(50), "{}1_50");
    sdk.configMissing = false;
    // The literal is split to show its two parts: the app id "app1" and the level band "1_50",
    // joined without a separator. Level 50 is the last of the first band and 51 opens the next.
    EXPECT_EQ(qel::RankManager::getRankTag(50), "app1" "1_50");
    EXPECT_EQ(qel::RankManager::getRankTag(51), "app1" "51_150");
}

TEST_F(OnlineRankingTest, SignedQueriesAreEncodedAndTheWordStaysSecret) {
    // The time is set by hand so that the stamp, and with it the token, can be computed in the
    // test.
    DataServerTools::serverTimestamp = 1766800000;
    // Sent without encoding, this id would end at the "&" and add a second user_id field to the
    // form.
    const std::string user = "u&user_id=evil";
    DataServerTools::uploadStringData(user, "dev 9", "k=1", "a&b", 60, nullptr);
    ASSERT_TRUE(server.waitForRequests(1));
    settle();
    const auto req = server.lastRequest();
    EXPECT_EQ(req.path, "/Appdata/commit");
    const auto form = gdtest::parseForm(req.body);
    std::vector<std::string> keys;
    for (const auto& f : form) keys.push_back(f.first);
    // Compares names, order and count together, so a field that slipped in through an unencoded
    // "&" would fail here.
    EXPECT_EQ(keys, (std::vector<std::string>{"app_id", "user_id", "uuid", "stamp", "token", "rk", "rv", "expire"}));
    EXPECT_EQ(req.formParam("user_id"), user);
    EXPECT_EQ(req.formParam("rk"), "k=1");
    EXPECT_EQ(req.formParam("rv"), "a&b");
    // The token is the MD5 of user id, sign word, app id, device id and stamp, joined without
    // separators. The user id goes in raw; encoding applies to the form field.
    EXPECT_EQ(req.formParam("token"), MD5(user + "s3cret-word" + "app1" + "dev 9" + "1766800000").toString());
    EXPECT_EQ(req.body.find("s3cret"), std::string::npos);
    // Searches the lines the sink has caught since SetUp for the first part of the word, so a
    // shortened copy would be found too.
    for (const auto& l : logs) EXPECT_EQ(l.find("s3cret"), std::string::npos) << l;
}

TEST_F(OnlineRankingTest, LogInReplyAndServerTime) {
    struct Case {
        const char* reply;
        bool ok;
    };
    for (const Case& c : std::vector<Case>{{"{\"data\":\"u7\"}", true},
                                          {"{\"data\":7}", false},
                                          {"{\"data\":\"\"}", false},
                                          {"nope", false}}) {
        // Set again on each pass, so that a refused reply can be seen to leave the old id in
        // place.
        DataServerTools::user_ID = "before";
        EXPECT_EQ(DataServerTools::initUserID(c.reply), c.ok) << c.reply;
        EXPECT_EQ(DataServerTools::user_ID, c.ok ? "u7" : "before") << c.reply;
    }
    int done = 0;
    server.enqueueReply({200, "12345"});
    DataServerTools::requestServerTime([&] { ++done; });
    ASSERT_TRUE(pumpUntil([&] { return done == 1; }));
    EXPECT_EQ(DataServerTools::serverTimestamp, 12345);
    // Two ways to fail: status 200 with a text that is no number, and a readable number with
    // status 500. Neither may run the callback or change the time, so done stays 1 and the stamp
    // stays 12345, whichever request gets which reply.
    server.enqueueReply({200, "soon"});
    server.enqueueReply({500, "99"});
    DataServerTools::requestServerTime([&] { ++done; });
    DataServerTools::requestServerTime([&] { ++done; });
    // The server's count includes the first, successful request.
    ASSERT_TRUE(server.waitForRequests(3));
    settle();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(DataServerTools::serverTimestamp, 12345);
}

TEST_F(OnlineRankingTest, RecordJsonBothWays) {
    // The record is looked up in "data" under this id, so it has to be set before parsing.
    DataServerTools::user_ID = "u7";
    const qel::RankInfo r = qel::RankManager::parseUserDefaultJson(
        "{\"data\":{\"u7\":{\"Country\":\"SE\",\"Nickname\":\"Kim\",\"Unlocklv\":70000,\"Stars\":30,\"Lauds\":4,"
        "\"FBgift\":true,\"Laudvec\":\"a,,b,\",\"Item_0\":3,\"Item_16\":2,\"Item_17\":9,\"Towerlv\":\"x\"}}}");
    EXPECT_EQ(r.country, "SE");
    EXPECT_EQ(r.nickname, "Kim");
    EXPECT_EQ(r.unlockLevel, static_cast<uint16_t>(70000));  // cut to 16 bits
    EXPECT_EQ(r.stars, 30);
    EXPECT_EQ(r.towerLevel, 0);
    EXPECT_TRUE(r.fbGift);
    // Empty parts of the comma list are dropped: "a,,b," gives two entries.
    EXPECT_EQ(r.laudVec, (std::vector<std::string>{"a", "b"}));
    // Item_16 is kept and Item_17 is ignored.
    EXPECT_EQ(r.items, (std::map<int32_t, int32_t>{{0, 3}, {16, 2}}));
    // Compared as text, so the order of the fields counts. The level is written back in its cut
    // form, 70000 - 65536 = 4464.
    EXPECT_EQ(qel::RankManager::setUpUserDefaultJson(r),
              "{\"Country\":\"SE\",\"Nickname\":\"Kim\",\"Unlocklv\":4464,\"Stars\":30,\"Towerlv\":0,\"Lauds\":4,"
              "\"FBgift\":true,\"Laudvec\":\"a,b\",\"Item_0\":3,\"Item_16\":2}");
    // A reply without the player's record gives the initial values.
    const qel::RankInfo none = qel::RankManager::parseUserDefaultJson("{\"data\":{\"other\":{\"Country\":\"SE\"}}}");
    EXPECT_EQ(none.country, "WW");
    EXPECT_TRUE(none.nickname.empty());

    // The level sits above the low 16 bits and the stars within them: 12 * 65536 + 30 = 786462.
    EXPECT_EQ(qel::RankManager::getLevelData(786462), 12u);
    EXPECT_EQ(qel::RankManager::getStarsData(786462), 30u);
    LevelManager::resetInstanceForTests();
    LevelManager* levels = LevelManager::getInstance();
    levels->currentLevel = 12;
    levels->levelStars.assign(12, 0);
    // Ten levels with 3 stars and two with 0 make 30 stars, which with level 12 gives the same
    // packed number as above.
    for (int i = 0; i < 10; ++i) levels->levelStars[i] = 3;
    EXPECT_EQ(qel::RankManager::dataToPost(), 786462u);
    LevelManager::resetInstanceForTests();
}

TEST_F(OnlineRankingTest, NamesFromTheNameList) {
    engine::FileUtils::getInstance().addSearchPath(tmp.path(), true);
    // Replaces the random number by a constant, so the choice from the list can be predicted.
    engine::setCRandOverride([] { return 41; });
    auto& rm = qel::RankManager::getInstance();
    // No list: "Player" and a number from 1 to 100000.
    EXPECT_TRUE(qel::RankManager::getRandNameVec().empty());
    ::mkdir(tmp.file("rank").c_str(), 0755);
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before the list is read again.
    std::ofstream(tmp.file("rank/name.xml"))
        << "<names><Other name='skip'/><Name name='Ada'/><Name name=''/><Alias name='Bo'/><Name/></names>";
    // Alias counts like Name, while an empty or absent name attribute drops the element. The empty
    // result from before the file existed has not been kept.
    EXPECT_EQ(qel::RankManager::getRandNameVec(), (std::vector<std::string>{"Ada", "Bo"}));
    // Each request fails, so the checks below see the nickname and country that init() chose
    // locally.
    server.setDefaultReply({500, ""});
    rm.init();
    EXPECT_EQ(rm.getUserInfo().nickname, "Bo");  // 41 % 2
    EXPECT_EQ(rm.getUserInfo().country, "NO");
    settle();
    // Removes the temporary folder from the search paths, which are shared with later tests.
    engine::FileUtils::getInstance().setSearchPaths({});
}

// The whole login chain: a new player's nickname and country survive a server without a record.
TEST_F(OnlineRankingTest, LoginChainKeepsANewPlayersRecord) {
    // With no name list the nickname is "Player" and the random number plus 1, here "Player5".
    engine::setCRandOverride([] { return 4; });
    server.route("/User/myid", {200, "{\"data\":\"u42\"}"});
    server.route("/api/index/gettime", {200, "1766800000"});
    server.route("/Appdata/hgetall", {200, "{\"data\":{}}"});
    server.route("/Appdata/getLevel", {200, "{\"data\":7}"});
    auto& rm = qel::RankManager::getInstance();
    rm.init();
    // The server counts the fourth request before its reply has been handled, so the wait also
    // needs the rank to have arrived.
    ASSERT_TRUE(pumpUntil([&] { return server.requestCount() >= 4 && rm.getUserInfo().rankIdx == 7; }));
    const qel::RankInfo& me = rm.getUserInfo();
    EXPECT_EQ(me.userId, "u42");
    EXPECT_EQ(me.nickname, "Player5");
    EXPECT_EQ(me.country, "NO");
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 4u);
    EXPECT_EQ(reqs[0].formParam("uuid"), "dev 9");
    EXPECT_EQ(reqs[0].formParam("plat"), "");
    EXPECT_EQ(reqs[2].formParam("rk"), "UserDefault");
    // The record request carries the time from the second reply, which shows that the chain waited
    // for it.
    EXPECT_EQ(reqs[2].formParam("stamp"), "1766800000");
    EXPECT_EQ(reqs[3].formParam("rank_key"), "app11_50");

    // A stored record replaces what the player had, and a failed rank reply gives index 0.
    server.setHandler([](const gdtest::RecordedRequest& r) -> gdtest::ScriptedReply {
        if (r.path == "/User/myid") return {200, "{\"data\":\"u42\"}"};
        if (r.path == "/api/index/gettime") return {200, "1766800001"};
        if (r.path == "/Appdata/hgetall") return {200, "{\"data\":{\"u42\":{\"Nickname\":\"Old\",\"Unlocklv\":60}}}"};
        // The rank request falls through to this failure, which must replace the 7 left from the
        // first login.
        return {500, ""};
    });
    rm.init();
    // The count goes on from the first login: four requests then and four now.
    ASSERT_TRUE(pumpUntil([&] { return server.requestCount() >= 8; }));
    settle();
    EXPECT_EQ(rm.getUserInfo().nickname, "Old");
    EXPECT_EQ(rm.getUserInfo().rankIdx, 0);
    // The stored level 60 selects the band "51_150", so the tag is "app1" followed by "51_150".
    EXPECT_EQ(server.requests().back().formParam("rank_key"), "app151_150");
}

TEST_F(OnlineRankingTest, LevelInfoTextAndItsLocalCopy) {
    AssetExLevelInfoManager m;
    EXPECT_FALSE(m.praseLevelInfo("[1]"));
    EXPECT_TRUE(m.praseLevelInfo("{\"info\":[{\"id\":3,\"step\":20,\"kind\":1},{\"id\":4}]}"));
    // A text without "version" leaves the version at 1.
    EXPECT_EQ(m.getDataVersion(), 1);
    EXPECT_EQ(m.getStep(3), 20);
    EXPECT_EQ(m.getKind(3), 1);
    // A missing step and an unknown id both give 0, so the caller cannot tell them apart.
    EXPECT_EQ(m.getStep(4), 0);
    EXPECT_EQ(m.getStep(99), 0);
    // A non-zero "erron" refuses the whole text, so version 9 is not taken over.
    EXPECT_FALSE(m.praseLevelInfo("{\"erron\":1,\"version\":9}"));
    EXPECT_EQ(m.getDataVersion(), 1);
    // Without "info" the version changes and the levels read earlier stay.
    EXPECT_TRUE(m.praseLevelInfo("{\"version\":5}"));
    EXPECT_EQ(m.getDataVersion(), 5);
    EXPECT_EQ(m.getStep(3), 20);

    // A good reply is kept as the local copy; an error reply leaves it.
    Network::getInstance().initConfig();
    server.enqueueReply({200, "{\"version\":6,\"info\":[{\"id\":1,\"step\":30,\"kind\":2}]}"});
    m.download();
    ASSERT_TRUE(server.waitForRequests(1));
    settle();
    EXPECT_TRUE(m.isLoaded());
    // The request names the version held before the download, 5, and not the 6 that came back.
    EXPECT_EQ(server.lastRequest().queryParam("dataversion"), "5");
    AssetExLevelInfoManager again;
    server.enqueueReply({200, "{\"erron\":3}"});
    again.download();
    EXPECT_EQ(again.getStep(1), 30);  // read from the local copy at once
    ASSERT_TRUE(server.waitForRequests(2));
    settle();
    std::ifstream in(again.localPath());
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    // The error reply given to the second manager has not overwritten the file.
    EXPECT_NE(kept.find("\"version\":6"), std::string::npos);

    AssetExLevelInfoManager bad("../escape.json");
    EXPECT_FALSE(bad.write("{}"));
}

// A list naming the save database, a way out of the folder, an empty name and a good one writes only the
// good one, inside its folder; a transfer cut short writes nothing.
TEST_F(OnlineRankingTest, GameFileDownloadsStayInTheirFolder) {
    for (const char* bad : {"", ".", "..", "kelGame.db", "kelGame.db-journal", "settings.txt", ".hidden", "a b",
                            "x/../y"}) {
        EXPECT_FALSE(qel::isAllowedDownloadName(bad)) << bad;
    }
    EXPECT_TRUE(qel::isAllowedDownloadName("level_12.bin"));

    // Five addresses and a number that is no address. Two of them, level_12.bin and cut.bin, have
    // names that may be requested.
    server.route("/api/Gamefile/getUpdateGameFile",
                 {200, "{\"status\":1,\"data\":[\"" + server.url("/f/kelGame.db") + "\",\"" + server.url("/f/..") +
                           "\",\"" + server.url("/f/") + "\",\"" + server.url("/f/level_12.bin") + "\",\"" +
                           server.url("/f/cut.bin") + "\",7]}"});
    server.route("/f/level_12.bin", {200, "LEVEL"});
    // The server would really deliver this file, so a missed name check would show in the checks
    // below.
    server.route("/f/kelGame.db", {200, "EVIL"});
    gdtest::ScriptedReply cut(200, "");
    cut.closeWithoutReply = true;
    server.route("/f/cut.bin", cut);
    LevelConfigUpdateProcessor::start();
    ASSERT_TRUE(server.waitForRequests(1));
    // Three requests are the list and the two files with allowed names.
    ASSERT_TRUE(pumpUntil([&] { return server.requestCount() >= 3; }));
    settle();
    const auto reqs = server.requests();
    EXPECT_EQ(reqs[0].body, "&appid=3989");
    std::set<std::string> asked;
    for (const auto& r : reqs) asked.insert(r.path);
    // The name is checked before the request, not just before writing.
    EXPECT_FALSE(asked.count("/f/kelGame.db"));
    const std::string folder = tmp.file("gamefile");
    // An exact match, so a partial cut.bin left behind would fail as well.
    EXPECT_EQ(filesIn(folder), (std::set<std::string>{"level_12.bin"}));
    std::ifstream in(folder + "/level_12.bin");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "LEVEL");
    EXPECT_FALSE(filesIn(tmp.path()).count("kelGame.db"));
}

// A status other than 1, or an empty list, downloads nothing.
TEST_F(OnlineRankingTest, GameFileListsThatDownloadNothing) {
    for (const char* reply : {"{\"status\":0,\"data\":[\"http://127.0.0.1:1/a\"]}", "{\"status\":1,\"data\":[]}",
                              "{\"status\":1}", "[]"}) {
        LevelConfigUpdateProcessor::praseJson(reply);
        // Read right after the call, with no pumping between, so a download that had been queued
        // would still be counted.
        EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0u) << reply;
    }
}

// Without a local manifest the processor ends once and goes on the next tick; four failed updates retry,
// the fifth ends.
TEST_F(OnlineRankingTest, AssetProcessorEndsOnceAndRetriesFourTimes) {
    int ends = 0, progress = 0;
    auto* p = new AssetExProcessor([&] { ++progress; }, [&] { ++ends; });
    p->start();
    // With no manifest the end callback runs inside start() itself.
    EXPECT_EQ(ends, 1);
    engine::MainThreadQueue::getInstance().drain();

    engine::FileUtils::getInstance().addSearchPath(tmp.path(), true);
    ::mkdir(tmp.file("manifests").c_str(), 0755);
    // The local list is at version 1.0 without assets, and the remote one at 1.1 names a.bin. Each
    // update therefore has one file to fetch, and its 404 makes the update fail.
    std::ofstream(tmp.file("manifests/project.manifest"))
        << "{\"version\":\"1.0\",\"remoteManifestUrl\":\"" << server.url("/remote.manifest") << "\",\"packageUrl\":\""
        << server.url("/pkg/") << "\",\"assets\":{}}";
    server.route("/remote.manifest", {200, "{\"version\":\"1.1\",\"remoteManifestUrl\":\"" +
                                               server.url("/remote.manifest") + "\",\"packageUrl\":\"" +
                                               server.url("/pkg/") + "\",\"assets\":{\"a.bin\":{\"md5\":\"00\"}}}"});
    server.route("/pkg/a.bin", {404, ""});
    // The count is shared between processors, so a value left over would change the number of
    // tries.
    AssetExProcessor::retryCount() = 0;
    // The first processor left this at 1, which would end the wait below at once.
    ends = 0;
    auto* q = new AssetExProcessor([&] { ++progress; }, [&] { ++ends; });
    q->start();
    ASSERT_TRUE(pumpUntil([&] { return ends == 1; }, 10000));
    // Gives a surplus retry or a second end callback the chance to appear before the counts are
    // checked.
    settle();
    size_t assetAsks = 0;
    for (const auto& r : server.requests()) assetAsks += r.path == "/pkg/a.bin";
    EXPECT_EQ(assetAsks, 5u);  // the first try and four retries
    // The count is back at 0 after the last failure, so a later processor gets its full number of
    // tries.
    EXPECT_EQ(AssetExProcessor::retryCount(), 0);
    EXPECT_EQ(ends, 1);
    engine::FileUtils::getInstance().setSearchPaths({});
}

}  // namespace
