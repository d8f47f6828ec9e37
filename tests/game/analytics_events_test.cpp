// The analytics reports against a real loopback server: exact URL and body of every report, the
// encoding of values, the event catalogue of GameInfoStats, the level and hour buckets, and what is
// dropped or not sent at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "data/analytics/DcUtil.h"
#include "data/analytics/GameInfoStats.h"
#include "data/analytics/ServerSettings.h"
#include "data/analytics/UrlEncode.h"
#include "game/analytics_test_support.h"
#include "support/HttpTestServer.h"

namespace {

// The value of a field of a form body ("" when absent), decoded.
std::string formField(const std::string& body, const std::string& key) {
    // Searching for "&key=" with both delimiters keeps a key from matching the tail of a longer
    // one. It also finds the first field, because the bodies start with "&": "&appid=A&uid=U"
    // holds "&appid=". An empty field yields "" while a missing one yields "<absent>", so the two
    // stay distinct in a comparison.
    const std::string needle = "&" + key + "=";
    const size_t at = body.find(needle);
    if (at == std::string::npos) return "<absent>";
    const size_t from = at + needle.size();
    const size_t to = body.find('&', from);
    // The value is cut out before it is decoded, so an encoded "&" (%26) inside it does not end it
    // early. The last field has no "&" after it and runs to the end of the body.
    return qel::urlDecode(body.substr(from, to == std::string::npos ? std::string::npos : to - from));
}

class AnalyticsTest : public gdtest::AnalyticsFixture {
protected:
    // The base fixture is set up first, then the address and the platform values. In sdk.config,
    // key 1 comes out as appid, 11 as uid and 9 as version, which is where A, U and V in the
    // expected bodies come from.
    void SetUp() override {
        AnalyticsFixture::SetUp();
        setDotUrl(server.url("/api/Dot/"));
        sdk.config = {{1, "A"}, {11, "U"}, {9, "V"}};
    }
    // Storing the setting is not enough on its own: loadSettings has to run afterwards for DcUtil
    // to take the address over. The address ends in "/" and the report name follows it directly,
    // as in "/api/Dot/" + "OnEventVer".
    void setDotUrl(const std::string& url) {
        engine::UserDefault::getInstance().setStringForKey(qel::ServerSettings::kAnalyticsDotUrlKey, url);
        DcUtil::loadSettings();
    }
    // Runs fn, then a sentinel report, and returns the event names (event3) of what fn sent, sorted.
    std::vector<std::string> eventsOf(const std::function<void()>& fn) {
        // Requests recorded before this point belong to earlier calls in the same test and are
        // skipped by index.
        const size_t before = server.requestCount();
        fn();
        // The sentinel gives the wait an end even when fn sends nothing; an empty result then
        // means that nothing was sent, not that the wait was too short. It needs a non-empty
        // address, or it is not sent either.
        DcUtil::onEvent("sentinel");
        std::vector<std::string> names;
        // Every report of fn plus the sentinel must arrive; they may arrive in any order.
        for (int round = 0; round < 200; ++round) {
            // Each round reads all requests since the start again, so the names of the previous
            // round must go or they would be counted twice.
            names.clear();
            bool sentinel = false;
            const auto reqs = server.requests();
            for (size_t i = before; i < reqs.size(); ++i) {
                const std::string e = formField(reqs[i].body, "event3");
                if (e == "sentinel") {
                    sentinel = true;
                } else {
                    // Only the general event has a name in event3. Any other report is listed by
                    // its path, so a revive shows up as "/api/Dot/LevelRestartVer".
                    names.push_back(reqs[i].path == "/api/Dot/OnEventVer" ? e : reqs[i].path);
                }
            }
            // Seeing the sentinel is not sufficient, since it can overtake a report of fn; the
            // client must have nothing pending as well.
            if (sentinel && engine::HttpClient::getInstance()->getPendingCount() == 0) break;
            // The condition is never true, so this call just pumps until its limit of 5 is used up
            // and then the requests are read again. After 200 rounds the names found so far are
            // returned, and the caller's comparison decides.
            pumpUntil([] { return false; }, 5);
        }
        // Sorting makes the result independent of arrival order. Duplicates are kept, so an event
        // sent twice fails a comparison that expects it once.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The one request that fn sends.
    gdtest::RecordedRequest only(const std::function<void()>& fn) {
        // fn must send exactly one report, and no earlier one may still be on its way: the wait is
        // for one more request than before, and the last recorded one is taken as the answer.
        const size_t before = server.requestCount();
        fn();
        EXPECT_TRUE(server.waitForRequests(before + 1));
        const auto reqs = server.requests();
        // A failed EXPECT_TRUE does not stop the function, so the list can still be empty here,
        // and back() on an empty vector is undefined.
        return reqs.empty() ? gdtest::RecordedRequest() : reqs.back();
    }

    // gtest builds a new fixture, and so a new server, for each test. The limits therefore have to
    // cover the longest single test, the event catalogue, which sends more than a hundred requests
    // including its sentinels.
    static gdtest::HttpTestServer::Options serverOptions() {
        gdtest::HttpTestServer::Options o;
        o.maxRequests = 400;
        o.maxSeconds = 120;
        return o;
    }
    // As a member, the server exists before SetUp runs, which already needs its url().
    gdtest::HttpTestServer server{serverOptions()};
};

TEST_F(AnalyticsTest, EveryReportHasItsExactAddressAndBody) {
    struct Case {
        std::function<void()> send;
        std::string path;
        std::string body;
    };
    // Bodies are compared as whole strings, so field order counts too. Two calls can share a path
    // and differ in fields: finishLevel sends an empty level_name, while statsLevelWinData leaves
    // that field out and puts steps after version. The failed reports differ in the same way with
    // targets. A revive has the same path and fields as a restart. Negative numbers go out
    // unchanged, as in level_id=-1.
    const std::vector<Case> cases = {
        {[] { DcUtil::onEvent("daily_gift"); }, "/api/Dot/OnEventVer",
         "&appid=A&uid=U&event1=&event2=&event3=daily_gift&version=V"},
        {[] { DcUtil::startLevel(12); }, "/api/Dot/StartLevelVer", "&appid=A&uid=U&level_id=12&level_name=&version=V"},
        {[] { DcUtil::finishLevel(13); }, "/api/Dot/LevelSuccessVer", "&appid=A&uid=U&level_id=13&level_name=&version=V"},
        {[] { DcUtil::failLevel(14); }, "/api/Dot/LevelFailedVer", "&appid=A&uid=U&level_id=14&level_name=&version=V"},
        {[] { DcUtil::statsLevelWinData(15, 7); }, "/api/Dot/LevelSuccessVer", "&appid=A&uid=U&level_id=15&version=V&steps=7"},
        {[] { DcUtil::statsLevelLoseData(16, 2); }, "/api/Dot/LevelFailedVer", "&appid=A&uid=U&level_id=16&version=V&targets=2"},
        {[] { DcUtil::statsLevelRestartData(17); }, "/api/Dot/LevelRestartVer", "&appid=A&uid=U&level_id=17&version=V"},
        {[] { GameInfoStats::getInstance().statsRevive(18); }, "/api/Dot/LevelRestartVer", "&appid=A&uid=U&level_id=18&version=V"},
        {[] { DcUtil::statsLevelPopCount(19, "item01", 1); }, "/api/Dot/LevelPopCountVer",
         "&appid=A&uid=U&level_id=19&pop_name=item01&pop_num=1&version=V"},
        {[] { DcUtil::statsLevelPopCount(-1, "exitem03", -5); }, "/api/Dot/LevelPopCountVer",
         "&appid=A&uid=U&level_id=-1&pop_name=exitem03&pop_num=-5&version=V"},
    };
    for (const Case& c : cases) {
        // All cases run through the same assertions, so the trace is what tells which case failed.
        SCOPED_TRACE(c.path + " " + c.body);
        const gdtest::RecordedRequest r = only(c.send);
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, c.path);
        EXPECT_EQ(r.query, "");
        EXPECT_EQ(r.body, c.body);
    }
}

TEST_F(AnalyticsTest, ValuesAreEncodedAndAddNoFields) {
    struct Case {
        std::string appid, uid, version, name;
        std::string body;
    };
    // A space becomes %20 and a plus %2B, so the two stay distinguishable. Letters, digits and
    // "-", "_", ".", "~" pass unchanged; other characters go byte by byte as UTF-8 in uppercase
    // hex, so "ü" gives %C3%BC. The first name, "x&event1=y", would add a second event1 field if
    // it were sent raw.
    const std::vector<Case> cases = {
        {"a&b=c", "u s", "1.0", "x&event1=y",
         "&appid=a%26b%3Dc&uid=u%20s&event1=&event2=&event3=x%26event1%3Dy&version=1.0"},
        {"A", "ü-ber_~.", "v 2+3", "名前", "&appid=A&uid=%C3%BC-ber_~.&event1=&event2=&event3=%E5%90%8D%E5%89%8D&version=v%202%2B3"},
        {"%", "\n", "?#", "a/b", "&appid=%25&uid=%0A&event1=&event2=&event3=a%2Fb&version=%3F%23"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Non-empty identity values are cached, so without the reset the second case would still
        // send the appid of the first. The address is set again after the reset, before anything
        // is sent.
        DcUtil::reset();
        setDotUrl(server.url("/api/Dot/"));
        sdk.config = {{1, c.appid}, {11, c.uid}, {9, c.version}};
        const gdtest::RecordedRequest r = only([&] { DcUtil::onEvent(c.name); });
        EXPECT_EQ(r.body, c.body);
        // Decoding must give back the original value, which also shows that each value stayed
        // within its own field.
        EXPECT_EQ(formField(r.body, "event3"), c.name);
        EXPECT_EQ(formField(r.body, "appid"), c.appid);
        EXPECT_EQ(formField(r.body, "uid"), c.uid);
    }
    // The pop name of a level report too.
    DcUtil::reset();
    setDotUrl(server.url("/api/Dot/"));
    sdk.config = {{1, "A"}, {11, "U"}, {9, "V"}};
    // Unencoded, this name would place pop_num=99 ahead of the real pop_num=1.
    const gdtest::RecordedRequest r = only([] { DcUtil::statsLevelPopCount(2, "item 01&pop_num=99", 1); });
    EXPECT_EQ(r.body, "&appid=A&uid=U&level_id=2&pop_name=item%2001%26pop_num%3D99&pop_num=1&version=V");
    // The reports of the level result forms (a give-up, a revive) with platform values holding "&".
    DcUtil::reset();
    setDotUrl(server.url("/api/Dot/"));
    // Unencoded, this user id would put targets=9 into the body ahead of the real targets=2.
    sdk.config = {{1, "a&b"}, {11, "u&targets=9"}, {9, "1&2"}};
    EXPECT_EQ(only([] { DcUtil::statsLevelLoseData(5, 2); }).body,
              "&appid=a%26b&uid=u%26targets%3D9&level_id=5&version=1%262&targets=2");
    EXPECT_EQ(only([] { DcUtil::statsLevelRestartData(5); }).body, "&appid=a%26b&uid=u%26targets%3D9&level_id=5&version=1%262");
}

TEST_F(AnalyticsTest, IdentityIsAskedOnceAndAgainWhileEmpty) {
    sdk.config = {{1, "A"}, {9, "V"}};  // no user id yet
    // Without a user id the level reports are dropped; the general event and the level start still go.
    EXPECT_EQ(only([] { DcUtil::startLevel(3); }).body, "&appid=A&uid=&level_id=3&level_name=&version=V");
    // All six level reports are dropped here, yet the sentinel still arrives: it is a general
    // event, which goes out with an empty uid, so eventsOf can finish.
    EXPECT_EQ(eventsOf([] {
                  DcUtil::failLevel(3);
                  DcUtil::finishLevel(3);
                  DcUtil::statsLevelWinData(3, 1);
                  DcUtil::statsLevelLoseData(3, 1);
                  DcUtil::statsLevelRestartData(3);
                  DcUtil::statsLevelPopCount(3, "item01", 1);
              }),
              std::vector<std::string>{});
    // The user id arrives later: the next report asks again and carries it; the others stay cached.
    sdk.config = {{1, "changed"}, {11, "U"}, {9, "changed"}};
    EXPECT_EQ(only([] { DcUtil::failLevel(4); }).body, "&appid=A&uid=U&level_id=4&level_name=&version=V");
    EXPECT_EQ(DcUtil::getAppid(), "A");
}

TEST_F(AnalyticsTest, AMissingConfigurationMethodSendsEmptyValuesNotPlaceholders) {
    sdk.configMissing = true;
    EXPECT_EQ(only([] { DcUtil::onEvent("e"); }).body, "&appid=&uid=&event1=&event2=&event3=e&version=");
    EXPECT_EQ(eventsOf([] { DcUtil::failLevel(1); }), std::vector<std::string>{});
    EXPECT_EQ(DcUtil::getUid(), "");
    sdk.configMissing = false;
    // No reset is needed once the method is back: empty values are asked for again, and sdk.config
    // still holds what SetUp put there.
    EXPECT_EQ(only([] { DcUtil::finishLevel(2); }).body, "&appid=A&uid=U&level_id=2&level_name=&version=V");
}

TEST_F(AnalyticsTest, NothingIsSentWhileTheAddressIsEmpty) {
    setDotUrl("");
    // eventsOf and only cannot be used here, because both wait for a request to arrive. The count
    // of pending requests is checked instead.
    DcUtil::onEvent("a");
    DcUtil::startLevel(1);
    DcUtil::finishLevel(1);
    DcUtil::failLevel(1);
    DcUtil::statsLevelWinData(1, 1);
    DcUtil::statsLevelLoseData(1, 1);
    DcUtil::statsLevelRestartData(1);
    DcUtil::statsLevelPopCount(1, "item01", 1);
    GameInfoStats::getInstance().statsEvent(GameInfoStats::STATS_ENTER_TOWER, 0);
    EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0u);
    EXPECT_TRUE(sdk.configAsked.empty());  // not even the identity is asked for
    // The default of the setting is empty as well.
    engine::UserDefault::getInstance().deleteValueForKey(qel::ServerSettings::kAnalyticsDotUrlKey);
    DcUtil::reset();
    DcUtil::onEvent("b");
    EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0u);
    // Once set, the first request the server sees is the next report.
    setDotUrl(server.url("/api/Dot/"));
    EXPECT_EQ(formField(only([] { DcUtil::onEvent("first"); }).body, "event3"), "first");
    // A count of exactly one shows that none of the reports made under the empty address went out
    // late.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(AnalyticsTest, ErrorsAndRefusedConnectionsChangeNothing) {
    // The replies are queued before the reports that they answer.
    server.enqueueReply({500, "boom"});
    server.enqueueReply({404});
    only([] { DcUtil::onEvent("one"); });
    only([] { DcUtil::onEvent("two"); });
    // The error replies must be finished before the address changes, so that the next wait
    // concerns the lost report alone.
    pumpUntil([] { return engine::HttpClient::getInstance()->getPendingCount() == 0; });
    setDotUrl("http://127.0.0.1:" + std::to_string(gdtest::unusedLoopbackPort()) + "/api/Dot/");
    DcUtil::onEvent("lost");
    // A refused connection must also bring the pending count back to zero; otherwise waits such as
    // the one in eventsOf would run through all their rounds.
    EXPECT_TRUE(pumpUntil([] { return engine::HttpClient::getInstance()->getPendingCount() == 0; }));
    setDotUrl(server.url("/api/Dot/"));
    EXPECT_EQ(formField(only([] { DcUtil::onEvent("three"); }).body, "event3"), "three");
}

// A bucket is named by its upper end, so 100 still belongs to 100 and 101 starts 200. The table
// fits ((level - 1) / 100 + 1) * 100 with division truncating toward zero: 150 gives 149 / 100 = 1
// and so 200, 0 gives 0 and so 100, and -100 gives -1 and so 0.
TEST(LevelBucket, Table) {
    const std::pair<int, int> cases[] = {{1, 100},   {50, 100},  {100, 100}, {101, 200}, {150, 200},
                                         {200, 200}, {201, 300}, {0, 100},   {-99, 0},   {-100, 0}};
    for (const auto& [level, bucket] : cases) EXPECT_EQ(GameInfoStats::levelBucket(level), bucket) << level;
}

// The first hour of a range belongs to it and the last does not: 6 is in EnterGame_6_12, no longer
// in EnterGame_0_6.
TEST(EnterGameHour, HalfOpenRanges) {
    const std::pair<int, const char*> cases[] = {
        {0, "EnterGame_0_6"},    {5, "EnterGame_0_6"},    {6, "EnterGame_6_12"},   {11, "EnterGame_6_12"},
        {12, "EnterGame_12_18"}, {17, "EnterGame_12_18"}, {18, "EnterGame_18_24"}, {23, "EnterGame_18_24"},
    };
    // The function returns a C string, so the text is compared, not the pointer.
    for (const auto& [hour, name] : cases) EXPECT_STREQ(GameInfoStats::enterGameEventForHour(hour), name) << hour;
}

TEST_F(AnalyticsTest, EventCatalogue) {
    using V = std::vector<std::string>;
    GameInfoStats& g = GameInfoStats::getInstance();
    struct Case {
        int level;
        std::function<void()> send;
        V names;  // sorted
    };
    // The level matters only where a name ends in a bucket: pay id 100 gives value_gift_100 at
    // level 100 and value_gift_200 at 101. statsPayEventByUnlockLv takes the level as an argument
    // instead, so 301 gives "_400" although the highest level is 1. Ids without an entry, such as
    // pay id 67 or event 20, send nothing. Names in a row must be in byte order, because eventsOf
    // returns them sorted.
    const std::vector<Case> cases = {
        {150, [&] { g.statsEvent(GameInfoStats::STATS_ENTER_TOWER, 0); }, {"EnterTower", "EnterTower_nf", "EnterTower_nf200"}},
        {150, [&] { g.statsEvent(GameInfoStats::STATS_ENTER_TOWER, 1); }, {"EnterTower"}},
        {100, [&] { g.statsPayEvent(100); }, {"value_gift", "value_gift_100"}},
        {101, [&] { g.statsPayEvent(100); }, {"value_gift", "value_gift_200"}},
        {30, [&] { g.statsEvent(GameInfoStats::STATS_PAY, 102); }, {"revival_gift", "revival_gift_100"}},
        {1, [&] { g.statsPayEvent(60); }, {"100coins"}},
        {1, [&] { g.statsPayEvent(66); }, {"15000coins"}},
        {1, [&] { g.statsPayEvent(105); }, {"first_super_gift"}},
        {1, [&] { g.statsPayEvent(67); }, {}},
        {1, [&] { g.statsWatchADEvent(4); }, {"watch_ad_retry"}},
        {1, [&] { g.statsWatchADEvent(7); }, {"watch_ad"}},
        {1, [&] { g.statsWatchADEvent(0); }, {"watch_ad", "watch_ad_map"}},
        {1, [&] { g.statsEvent(GameInfoStats::STATS_WATCH_AD, 3); }, {"watch_ad", "watch_ad_fromshop"}},
        {1, [&] { g.statsEvent(GameInfoStats::STATS_TOWER_STAR, 3); }, {"tower_star_3"}},
        {1, [&] { g.statsEvent(GameInfoStats::STATS_COIN_REVIVAL, 0); }, {"Coin_Revival"}},
        {250, [&] { g.statsEvent(GameInfoStats::STATS_DAILY_SIGN, 0); }, {"daily_sign", "daily_sign_300"}},
        {1, [&] { g.statsEvent(GameInfoStats::STATS_ITEM_USE, GAME_PROPS_COLOR); }, {"item_use_3"}},
        {1, [&] { g.statsEvent(GameInfoStats::STATS_TOWER_REWARD_AD, 0); }, {"Tower_Reward_AD"}},
        {1, [&] { g.statsEvent(GameInfoStats::STATS_DOUBLE_AD, 0); }, {"Double_AD"}},
        {1, [&] { g.statsEvent(GameInfoStats::STATS_AD_REVIVAL, 0); }, {"AD_Revival"}},
        {1, [&] { g.statsEvent(GameInfoStats::STATS_DAILY_GIFT, 0); }, {"daily_gift"}},
        {1, [&] { g.statsEvent(GameInfoStats::STATS_RETURN_GIFT, 0); }, {"return_gift"}},
        {1, [&] { g.statsEvent(GameInfoStats::STATS_UPDATE_GIFT, 0); }, {"update_gift"}},
        {1, [&] { g.statsEvent(GameInfoStats::STATS_TURNTABLE, 9); }, {"turntable_9"}},
        {1, [&] { g.statsEvent(GameInfoStats::STATS_SHOP_CLOSE, 0); }, {"shop_close_record"}},
        {1, [&] { g.statsEvent(GameInfoStats::STATS_TOWER_ENERGY_AD, 0); }, {"Tower_Energy_AD"}},
        {1, [&] { g.statsEvent(GameInfoStats::STATS_BUY_TOWER_ENERGY, 0); }, {"buy_TowerEnergy"}},
        {1, [&] { g.statsEvent(GameInfoStats::STATS_TURNTABLE_TURN_ON, 0); }, {"turntableTurnon"}},
        {1, [&] { g.statsEvent(GameInfoStats::STATS_PURSUE_GIFT, 0); }, {"show_pursuegift"}},
        {1, [&] { g.statsEvent(GameInfoStats::STATS_PURSUE_GIFT, 25); }, {"pursuegift_pass25"}},
        {1, [&] { g.statsEvent(GameInfoStats::STATS_PLAY_5, 0); }, {"play_5"}},
        {1, [&] { g.statsEvent(20, 0); }, {}},
        {1, [&] { g.statsEvent(-1, 0); }, {}},
        {1, [&] { g.statsShowEvent(GameInfoStats::SHOW_DOUBLE_AD); }, {"show_Double_AD"}},
        {1, [&] { g.statsShowEvent(GameInfoStats::SHOW_GIFT_EVENT); }, {"show_gift_event"}},
        {1, [&] { g.statsShowEvent(GameInfoStats::SHOW_WARDROBE); }, {"wardrobe_show"}},
        {1, [&] { g.statsShowEvent(7); }, {}},
        {1, [&] { g.statsClickEvent(GameInfoStats::CLICK_SALE_ICON); }, {"Click_sale_icon"}},
        {1, [&] { g.statsClickEvent(GameInfoStats::CLICK_WARDROBE_STANDBY); }, {"wardrobe_standby_click"}},
        {1, [&] { g.statsClickEvent(9); }, {}},
        {1, [&] { g.statsBuyItem(GAME_PROPS_HAMMER, 5); }, {"item_1_buy_5_record"}},
        {1, [&] { g.statsMissionActive(40); }, {"task_points40"}},
        {1, [&] { g.statsExtraPayEvent(105); }, {"PayId_105"}},
        {1, [&] { g.statsPartyGetEvent(2); }, {"party_2"}},
        {99, [&] { g.statsSignIn28DaysEvent(5, -1); }, {"signIn28Days", "signIn28Days_100", "signIn28Days_progress_5"}},
        {99, [&] { g.statsSignIn28DaysEvent(5, 3); }, {"signIn28Days_fillcheck_3"}},
        {1, [&] { g.statsActivitySignInEvent(4); }, {"event_sign4"}},
        {1, [&] { g.statsFullShouldShowTimes(0); }, {"winUItimes"}},
        {1, [&] { g.statsFullShouldShowTimes(1); }, {"loseUItimes"}},
        {1, [&] { g.statsFullShouldShowTimes(2); }, {"clickballoontimes"}},
        {1, [&] { g.statsFullShouldShowTimes(3); }, {}},
        {1, [&] { g.statsContinuousSignInEvent(6); }, {"signIn_Start_progress_6"}},
        {1, [&] { g.statsUnlockCloth(3); }, {"user_unlock_dress_3"}},
        {1, [&] { g.statsNewCoinRevive(2); }, {"new_Revival_2"}},
        {1, [&] { g.statsSignIn7Days(7); }, {"daily_bonus7"}},
        {1, [&] { g.statsInNewerMission(0); }, {"task_pass3_f"}},
        {1, [&] { g.statsInNewerMission(1); }, {"task_useitem_f"}},
        {1, [&] { g.statsInNewerMission(2); }, {"task_video_f"}},
        {1, [&] { g.statsInNewerMission(3); }, {}},
        {1, [&] { g.statsPayEventByUnlockLv("a b", 301); }, {"a b_400"}},
        {1, [&] { g.statsRevive(5); }, {"/api/Dot/LevelRestartVer"}},
    };
    for (const Case& c : cases) {
        // The level has to be in place before the send, since the bucketed names are built from
        // it.
        highestLevel = c.level;
        const V got = eventsOf(c.send);
        // front() may not be called on an empty list, so the cases that expect no event get a text
        // of their own.
        EXPECT_EQ(got, c.names) << (c.names.empty() ? std::string("(nothing)") : c.names.front());
    }
}

TEST_F(AnalyticsTest, StartTimeOfDayUsesTheLocalHour) {
    for (int hour : {5, 6, 23}) {
        now.tm_hour = hour;
        // The times are 5:59, 6:00 and 23:30. The first two lie on either side of a range limit,
        // and the minutes must not push 5:59 into the next range.
        now.tm_min = hour == 5 ? 59 : (hour == 23 ? 30 : 0);
        EXPECT_EQ(eventsOf([] { GameInfoStats::getInstance().statsEnterGameEventWithTime(); }),
                  std::vector<std::string>{GameInfoStats::enterGameEventForHour(hour)});
    }
}

TEST_F(AnalyticsTest, FirstPurchaseLevelIsReportedOnce) {
    auto& ud = engine::UserDefault::getInstance();
    GameInfoStats& g = GameInfoStats::getInstance();
    highestLevel = 42;
    // Not a player whose first purchase is tracked: nothing.
    EXPECT_EQ(eventsOf([&] { g.statsLevelForFirstPayment(); }), std::vector<std::string>{});
    ud.setBoolForKey(GameInfoStats::kFirstPaymentFlagKey, true);
    // The level is padded to four digits, so 42 becomes 0042.
    EXPECT_EQ(eventsOf([&] { g.statsLevelForFirstPayment(); }), std::vector<std::string>{"firstbuy_level_0_0042"});
    EXPECT_NE(ud.getIntegerForKey(GameInfoStats::kFirstPaymentTimestampKey, 0), 0);
    // The level changes so that a second report would be a new one with its own name; still none
    // may be sent.
    highestLevel = 43;
    EXPECT_EQ(eventsOf([&] { g.statsLevelForFirstPayment(); }), std::vector<std::string>{});
}

}  // namespace
