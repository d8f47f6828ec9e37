// The framework's server API client against a real loopback server: every endpoint's request (address,
// query, body), the two reply envelopes, one callback per request whatever happens, values that cannot
// smuggle fields, the country look-up that is off until a setting turns it on, and the reply records.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/UserDefault.h"
#include "qelCore/online/ServerFunction.h"
#include "qelCore/tools/UrlEncode.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace {

using fw::LeaderBoradType;
using fw::ServerFunction;

// The callbacks write here through a reference, so a Result has to outlive its request. The calls
// field counts instead of flagging, which makes a second callback show up as 2.
struct Result {
    int calls = 0;
    bool ok = false;
    std::string message;
    // Set by the callbacks that list() makes; with into() it stays 0.
    size_t items = 0;
};

// Every test gets its own temporary directory, loopback server and log list. The client, the HTTP
// layer, the main-thread queue and the settings are singletons that outlive a test, so SetUp and
// TearDown both put them back to a known state.
class ServerFunctionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::MainThreadQueue::getInstance().clear();
        // Replies are delivered through this queue, and the test's own thread is the one that
        // drains it, so it takes the role of the main thread.
        engine::MainThreadQueue::getInstance().setMainThread(std::this_thread::get_id());
        engine::HttpClient::destroyInstance();
        // The path is set before the first write below, so the test's base address lands in the
        // temporary directory and not in another settings file.
        engine::UserDefault::getInstance().setFilePath(tmp.file("settings.txt"));
        // The address ends in a slash, while the targets compared in the tests start with a single
        // one ("/api/..."), so the client has to join the two without doubling it.
        engine::UserDefault::getInstance().setStringForKey(ServerFunction::kBaseUrlKey, server.url("/"));
        // The sink captures the fixture, so TearDown has to remove it before the log list is
        // destroyed.
        engine::setLogSink([this](engine::LogLevel, const std::string& line) { logs.push_back(line); });
        sf().resetForTests();
    }
    void TearDown() override {
        // Requests are cancelled first, then the queue is drained so that whatever is still
        // waiting runs while the server, the log list and the sink exist. The fixture's members
        // are destroyed only after TearDown.
        engine::HttpClient::getInstance()->cancelAll();
        engine::MainThreadQueue::getInstance().drain();
        sf().resetForTests();
        engine::setLogSink(nullptr);
        engine::HttpClient::destroyInstance();
        engine::UserDefault::getInstance().setFilePath(tmp.file("unused.txt"));
    }
    static ServerFunction& sf() { return ServerFunction::getInstance(); }
    // These values come back in the expected fields: language 3 as "lid", "DE" as "countryCode",
    // "app7" as the appid. The user id contains a space, so that every request carrying it also
    // exercises the encoding.
    void configure(const std::string& nick = "Ann") {
        sf().initConfig("app7", "user 1", nick, "2.1", static_cast<fw::LanguageID>(3), "DE", false);
    }
    // Each call overwrites ok and message, so they describe the last callback; only the calls
    // field remembers earlier ones.
    ServerFunction::ResultCallback into(Result& r) {
        return [&r](bool ok, const std::string& m) {
            ++r.calls;
            r.ok = ok;
            r.message = m;
        };
    }
    // T cannot be deduced from the Result argument, so callers name the record type, as in
    // list<fw::ReplyData>(r). Only the number of records is kept, not their contents.
    template <class T>
    ServerFunction::ListCallback<T> list(Result& r) {
        return [&r](bool ok, const std::string& m, const std::vector<T>& items) {
            ++r.calls;
            r.ok = ok;
            r.message = m;
            r.items = items.size();
        };
    }
    // Waits for the callback, then a little longer, so a second callback would be seen.
    bool settle(const Result& r) {
        // Only this first wait decides the return value. The second wait lets the HTTP client
        // finish its pending requests, and the last drain runs what those queued, so that r.calls
        // is final when the caller compares it with 1.
        const bool got = gdtest::drainMainThreadUntil([&r] { return r.calls > 0; }, 5000);
        gdtest::drainMainThreadUntil([] { return engine::HttpClient::getInstance()->getPendingCount() == 0; }, 2000);
        engine::MainThreadQueue::getInstance().drain();
        return got;
    }
    bool logged(const std::string& text) const {
        // Matches any part of a line, so a caller can leave out text it does not want to depend
        // on.
        for (const auto& l : logs)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    gdtest::TempDir tmp;
    gdtest::HttpTestServer server;
    std::vector<std::string> logs;
};

// Each endpoint: its path and query, and its body's fields (decoded).
TEST_F(ServerFunctionTest, EveryEndpointSendsItsAddressAndFields) {
    configure();
    // Called without a time, the tag depends on today's date, so the expected value is computed
    // here and not written as a literal. PeriodTagsAndWeeks checks the format itself with a fixed
    // date.
    const std::string month = ServerFunction::getExData(LeaderBoradType::Month);
    // One row per endpoint: call starts the request and reports into the given Result, target is
    // the path with its query, and fields is the complete body after decoding.
    struct Case {
        const char* name;
        std::function<void(Result&)> call;
        std::string target;
        std::map<std::string, std::string> fields;
    };
    auto r0 = [](Result&) {};
    (void)r0;
    // Some values contain separators on purpose. Unencoded, "hi&x=1" would arrive as response=hi
    // plus a field x=1, giving five fields where four are expected; "A&B=C" would likewise turn
    // the gift code's three fields into four. The gift code is also the row whose appid travels in
    // the body and not in the query.
    std::vector<Case> cases = {
        {"feedback", [&](Result& r) { sf().postFeedback("hi&x=1", into(r)); }, "/api/Response/addResponse?appid=app7",
         {{"uid", "user 1"}, {"nickname", "Ann"}, {"version", "2.1"}, {"response", "hi&x=1"}}},
        {"reply", [&](Result& r) { sf().pullReply(list<fw::ReplyData>(r)); }, "/api/Response/getResByauid?appid=app7",
         {{"uid", "user 1"}}},
        {"notice", [&](Result& r) { sf().pullAnnouncement(list<fw::AnnouncementData>(r)); },
         "/api/Notice/getNotInfo?appid=app7", {{"lid", "3"}}},
        {"lamp", [&](Result& r) { sf().pullHrLamp(list<fw::LampData>(r)); }, "/api/Hrlamp/getHrLampInfo?appid=app7",
         {{"lid", "3"}}},
        {"mail", [&](Result& r) { sf().pullEmailData(list<fw::EmailData>(r)); }, "/api/Email/getEmailInfo?appid=app7",
         {{"uid", "user 1"}, {"lid", "3"}}},
        {"delete feedback", [&](Result& r) { sf().notifyServerDeleteFeedback("k1", into(r)); },
         "/api/Response/delResInfo?appid=app7", {{"hashKey", "k1"}, {"uid", "user 1"}}},
        {"delete mail", [&](Result& r) { sf().notifyServerDeleteEmail("9", into(r)); },
         "/api/Email/delEmailInfo?appid=app7", {{"uid", "user 1"}, {"id", "9"}}},
        {"activities", [&](Result& r) { sf().pullActiveInfo(list<fw::ActiveData>(r)); },
         "/api/Active/getActiveInfo?appid=app7", {{"lid", "3"}}},
        {"level activities", [&](Result& r) { sf().pullLevelActivityData(list<fw::LevelActivityData>(r)); },
         "/api/Acttg/getActtgInfo?appid=app7", {}},
        {"register", [&](Result& r) { sf().registerUserInfo(into(r)); }, "/api/Index/setUserInfo?appid=app7",
         {{"uinfo", "{\"countryCode\":\"DE\",\"nick\":\"Ann\"}"}, {"uid", "user 1"}}},
        {"rank data", [&](Result& r) { sf().pullRankData("t1", LeaderBoradType::Month, 0, 9, list<fw::LeaderBoardData>(r)); },
         "/api/Index/getUserRakInfo?appid=app7",
         {{"uid", "user 1"}, {"tag", "t1"}, {"type", month}, {"start", "0"}, {"end", "9"}}},
        {"user data", [&](Result& r) {
             // This callback takes two strings and no list, so neither into() nor list() fits;
             // message and items keep their defaults.
             sf().pullUserDefaultData([&r](bool ok, const std::string&, const std::string&) {
                 ++r.calls;
                 r.ok = ok;
             });
         },
         "/api/Index/getUserData?appid=app7", {{"uid", "user 1"}}},
        {"incentive", [&](Result& r) {
             // Here the expected type is the plain word "week", while the Month rows expect the
             // whole JSON tag from getExData. The AllTime row below expects a JSON tag too.
             sf().pullRankIncentive("t1", LeaderBoradType::Week,
                                    [&r](bool ok, const std::string&, const auto&) { ++r.calls, r.ok = ok; });
         },
         "/api/Section/getAwardByuid?appid=app7", {{"uid", "user 1"}, {"tag", "t1"}, {"lid", "3"}, {"type", "week"}}},
        {"incentive config", [&](Result& r) {
             sf().pullRankIncentiveConfig("t1", LeaderBoradType::AllTime,
                                          [&r](bool ok, const std::string&, const auto&) { ++r.calls, r.ok = ok; });
         },
         "/api/Section/getAllrs?appid=app7", {{"tag", "t1"}, {"lid", "3"}, {"type", "{\"allrak\":\"allrak\"}"}}},
        {"delete incentive", [&](Result& r) { sf().notifyServerDeleteRankIncentive("t1", LeaderBoradType::Month, "k", into(r)); },
         "/api/Section/delAwardBykey?appid=app7", {{"uid", "user 1"}, {"tag", "t1"}, {"type", month}, {"key", "k"}}},
        {"challenge", [&](Result& r) { sf().postChallengeResult("t1", LeaderBoradType::Month, "s", "{}", "f", "{}", into(r)); },
         "/api/Revenge/fuchou?appid=app7",
         {{"tag", "t1"}, {"type", month}, {"suid", "s"}, {"suinfo", "{}"}, {"fuid", "f"}, {"fuinfo", "{}"}}},
        {"record count", [&](Result& r) {
             // The count callback has no message, so only the call and its outcome are recorded.
             sf().getRecordCount(LeaderBoradType::Month, "t1", [&r](bool ok, int) { ++r.calls, r.ok = ok; });
         },
         "/api/Index/getRecordCount?appid=app7", {{"tag", "t1"}, {"type", month}}},
        {"gift code", [&](Result& r) { sf().sumbitCDkey("A&B=C", list<fw::CDkeyReward>(r)); }, "/api/Redcode/authRedCode",
         {{"appid", "app7"}, {"uid", "user 1"}, {"redcode", "A&B=C"}}},
    };
    // One reply serves all rows, although they do not agree on what success is: the gift code
    // wants status 200. That is why the loop checks the number of callbacks and the request, but
    // not r.ok.
    server.setDefaultReply({200, "{\"status\":1,\"data\":[]}"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server keeps counting across rows, so each row is measured against the count before
        // its call. Exactly one more also rules out a hidden extra request.
        const size_t before = server.requestCount();
        Result r;
        c.call(r);
        ASSERT_TRUE(settle(r));
        EXPECT_EQ(r.calls, 1);
        ASSERT_EQ(server.requestCount(), before + 1);
        const gdtest::RecordedRequest req = server.lastRequest();
        EXPECT_EQ(req.method, "POST");
        EXPECT_EQ(req.target, c.target);
        const auto form = gdtest::parseForm(req.body);
        // The loop below checks just the expected names, so the size comparison is what catches an
        // additional field. For "level activities" it requires a body without fields.
        EXPECT_EQ(form.size(), c.fields.size()) << req.body;
        for (const auto& [k, v] : c.fields) EXPECT_EQ(req.formParam(k), v) << k;
    }
}

// Feedback, registration and incentive deletion succeed with status 1, the gift code with status
// 200. The HTTP status is judged before the body: a 500 fails even when its body would mean
// success. An "error" text from the server becomes the message; otherwise the client supplies its
// own, which differs between endpoints ("connection timeout", "connect timeout", "network error").
TEST_F(ServerFunctionTest, ReplyEnvelopesGiveOneCallbackEach) {
    configure();
    struct Case {
        const char* name;
        gdtest::ScriptedReply reply;
        int api;  // 0 feedback (first form), 1 registration (first form, "connect"), 2 gift code, 3 incentive deletion
        bool ok;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"feedback 500", {500, "{\"status\":1}"}, 0, false, "connection timeout"},
        {"feedback no json", {200, "<html>"}, 0, false, "parse error"},
        {"feedback no status", {200, "{\"data\":[]}"}, 0, false, "server error"},
        {"feedback status 0", {200, "{\"status\":0,\"error\":\"x\"}"}, 0, false, "x"},
        {"feedback status 1", {200, "{\"status\":1}"}, 0, true, ""},
        {"register 500", {500, ""}, 1, false, "connect timeout"},
        {"gift code 500", {500, "{\"status\":200}"}, 2, false, "network error"},
        {"gift code no json", {200, "{"}, 2, false, "parse error"},
        {"gift code status 200", {200, "{\"status\":200,\"data\":[{\"goods_id\":3,\"goods_num\":2}]}"}, 2, true, ""},
        {"gift code status 1", {200, "{\"status\":1,\"error\":\"used\"}"}, 2, false, "used"},
        {"deletion status 1", {200, "{\"status\":1}"}, 3, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row sends one request and so uses up one queued reply. A row that sent none would
        // leave its reply for the next row.
        server.enqueueReply(c.reply);
        Result r;
        switch (c.api) {
            case 0: sf().postFeedback("x", into(r)); break;
            case 1: sf().registerUserInfo(into(r)); break;
            case 2: sf().sumbitCDkey("code", list<fw::CDkeyReward>(r)); break;
            default: sf().notifyServerDeleteRankIncentive("t", LeaderBoradType::Day, "k", into(r)); break;
        }
        ASSERT_TRUE(settle(r));
        EXPECT_EQ(r.calls, 1);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.message, c.message);
    }
}

// Before initConfig the configured operations send nothing, and still answer once.
TEST_F(ServerFunctionTest, UnconfiguredRequestsSendNothingAndAnswerOnce) {
    // Three results, because the operations are started together and each must answer for itself.
    Result feedback, rank, reply;
    sf().postFeedback("x", into(feedback));
    sf().pullRankData("t", LeaderBoradType::Day, 0, 1, list<fw::LeaderBoardData>(rank));
    sf().pullReply(list<fw::ReplyData>(reply));
    EXPECT_EQ(feedback.calls, 0);  // never inside the call
    ASSERT_TRUE(settle(feedback));
    // The return values can be ignored here, since the loop below requires exactly one call from
    // each.
    settle(rank);
    settle(reply);
    for (const Result* r : {&feedback, &rank, &reply}) {
        EXPECT_EQ(r->calls, 1);
        EXPECT_FALSE(r->ok);
        EXPECT_EQ(r->message, "not configured");
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ServerFunctionTest, StalledTransferTimesOutWithOneFailure) {
    configure();
    // The reply is held back far longer than this limit, so the transfer has to end by the
    // timeout. The caller sees the same message as for a 500 on this endpoint.
    sf().setTransferTimeout(0.3);
    server.enqueueReply({200, "{\"status\":1}", 3000});
    Result r;
    sf().postFeedback("x", into(r));
    ASSERT_TRUE(settle(r));
    EXPECT_EQ(r.calls, 1);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "connection timeout");
}

// A nickname cannot add fields, and neither the user id nor the nickname reaches the log.
TEST_F(ServerFunctionTest, NicknameIsEncodedAndNeverLogged) {
    // Unencoded, this nickname would end the uinfo field at "&" and add a field user_id=y. The
    // checks below want the nickname whole inside uinfo and user_id absent, which formParam
    // reports as an empty string.
    configure("x&user_id=y");
    server.setDefaultReply({200, "{\"status\":1}"});
    Result reg, score;
    sf().registerUserInfo(into(reg));
    ASSERT_TRUE(settle(reg));
    // With the registration done, the score below needs no second one; RankScoreRegistersFirst
    // covers the other case.
    EXPECT_TRUE(sf().isRegistered());
    const gdtest::RecordedRequest req = server.lastRequest();
    EXPECT_EQ(req.formParam("uinfo"), "{\"countryCode\":\"DE\",\"nick\":\"x&user_id=y\"}");
    EXPECT_EQ(req.formParam("user_id"), "");
    EXPECT_EQ(req.formParam("uid"), "user 1");

    // The extra data is given as JSON text and goes into uinfo as an object, not as a quoted
    // string: {"lv":12} becomes "extraData":{"lv":12}.
    sf().setExtraData("{\"lv\":12}");
    sf().postRankScore("120", "t1", LeaderBoradType::Day, into(score), true, true);
    ASSERT_TRUE(settle(score));
    const gdtest::RecordedRequest post = server.lastRequest();
    EXPECT_EQ(post.formParam("uinfo"), "{\"countryCode\":\"DE\",\"nick\":\"x&user_id=y\",\"extraData\":{\"lv\":12}}");
    // Sent because of the flags passed above. With the default arguments the field is left out, as
    // the end of RankScoreRegistersFirst shows.
    EXPECT_EQ(post.formParam("iscover"), "1");
    for (const auto& l : logs) {
        EXPECT_EQ(l.find("user 1"), std::string::npos) << l;
        EXPECT_EQ(l.find("x&user_id"), std::string::npos) << l;
    }
    // Shows that the sink did receive the client's lines; with an empty log the loop above would
    // pass without checking anything.
    EXPECT_TRUE(logged("ServerFunction__ appid:app7"));
}

// An unregistered client registers before the score; a failed registration answers the score once.
TEST_F(ServerFunctionTest, RankScoreRegistersFirst) {
    configure();
    // This reply goes to the registration, which the client sends first. Since it fails, the score
    // is never sent, and the count of 1 below confirms it.
    server.enqueueReply({500, ""});
    Result r;
    sf().postRankScore("5", "t", LeaderBoradType::Day, into(r));
    ASSERT_TRUE(settle(r));
    EXPECT_EQ(r.calls, 1);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.lastRequest().path, "/api/Index/setUserInfo");

    server.setDefaultReply({200, "{\"status\":1}"});
    Result again;
    // A failed registration is not remembered as done, so this call registers again. The server
    // has then seen three requests: the failed registration, the successful one and the score.
    sf().postRankScore("5", "t", LeaderBoradType::Day, into(again));
    ASSERT_TRUE(gdtest::drainMainThreadUntil([&] { return again.calls > 0; }));
    EXPECT_TRUE(again.ok);
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[1].path, "/api/Index/setUserInfo");
    EXPECT_EQ(reqs[2].path, "/api/Index/setRaktype");
    EXPECT_EQ(reqs[2].formParam("iscover"), "");
}

// The look-up has no callback. Its return value says whether a request was started, and the answer
// is written later through the pointer, so the string has to stay alive until the request is
// finished.
TEST_F(ServerFunctionTest, CountryLookupIsOffUntilASettingTurnsItOn) {
    // Neither the client's first use nor initConfig asks the geolocation service by default.
    configure();
    std::string out = "WW";
    EXPECT_FALSE(sf().getCountryCode(&out, false));
    // Runs anything the call may have queued, so that a late request would still be counted.
    engine::MainThreadQueue::getInstance().drain();
    EXPECT_EQ(server.requestCount(), 0u);

    auto& ud = engine::UserDefault::getInstance();
    ud.setBoolForKey(ServerFunction::kCountryLookupKey, true);
    ud.setStringForKey(ServerFunction::kGeoLocationUrlKey, server.url("/geo"));
    struct Case {
        std::string body;
        std::string expected;
    };
    // Only a two-letter code is taken over. Four characters with a path in them, three letters, or
    // a body that is not JSON leave the caller's value as it was.
    for (const Case& c : std::vector<Case>{{"{\"countryCode\":\"FR\"}", "FR"},
                                          {"{\"countryCode\":\"../x\"}", "WW"},
                                          {"{\"countryCode\":\"USA\"}", "WW"},
                                          {"not json", "WW"}}) {
        SCOPED_TRACE(c.body);
        // Set back each time, because a refused reply leaves the string alone: without this the
        // "FR" of the first row would still be there in the second.
        out = "WW";
        server.enqueueReply({200, c.body});
        const size_t before = server.requestCount();
        ASSERT_TRUE(sf().getCountryCode(&out, false));
        // With no callback to wait for, the test waits for the request to arrive, then for the
        // client to have nothing pending, and then drains the queue before it reads the result.
        ASSERT_TRUE(server.waitForRequests(before + 1));
        gdtest::drainMainThreadUntil([] { return engine::HttpClient::getInstance()->getPendingCount() == 0; });
        engine::MainThreadQueue::getInstance().drain();
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(server.lastRequest().method, "GET");
    }
}

// White space around the number is accepted (" 42\n" gives 42), but the whole body has to be a
// number: "12x" gives 0, not 12. A 500 gives 0 even with a readable number in its body. No
// configure() is needed for this request.
TEST_F(ServerFunctionTest, ServerTimeReadsTheBodyAsANumber) {
    for (const auto& [status, body, expected] : std::vector<std::tuple<int, std::string, uint64_t>>{
             {200, "1766800000", 1766800000u}, {200, " 42\n", 42u}, {500, "42", 0u}, {200, "12x", 0u}, {200, "", 0u}}) {
        SCOPED_TRACE(body);
        server.enqueueReply({status, body});
        int calls = 0;
        // None of the expected values is 99, so a 0 can only have come from the callback.
        uint64_t got = 99;
        sf().getServerTime([&](uint64_t t) {
            ++calls;
            got = t;
        });
        ASSERT_TRUE(gdtest::drainMainThreadUntil([&] { return calls > 0; }));
        EXPECT_EQ(got, expected);
        EXPECT_EQ(server.lastRequest().target, "/api/index/gettime");
        EXPECT_EQ(server.lastRequest().method, "GET");
    }
}

TEST_F(ServerFunctionTest, PeriodTagsAndWeeks) {
    // A fixed time keeps the tags independent of the clock. 27 December 2026 is a Sunday and day
    // 361 of the year, so its own Monday-first week is (361 - 5) / 7 + 1 = 51; the tags below
    // expect 52 and 28, the values of the following Monday.
    const fw::Time dec27{2026, 12, 27, 10, 0, 0};
    EXPECT_EQ(ServerFunction::getExData(LeaderBoradType::AllTime, dec27), "{\"allrak\":\"allrak\"}");
    EXPECT_EQ(ServerFunction::getExData(LeaderBoradType::Month, dec27), "{\"month\":\"202612\"}");
    EXPECT_EQ(ServerFunction::getExData(LeaderBoradType::Week, dec27), "{\"week\":\"202652\"}");
    EXPECT_EQ(ServerFunction::getExData(LeaderBoradType::Day, dec27), "{\"day\":\"202628\"}");
    // Monday-first weeks: 2026 starts on a Thursday, so 1-4 January are week 0 and Monday 5 January week 1.
    EXPECT_EQ((fw::Time{2026, 1, 4}).toWeek(), 0);
    EXPECT_EQ((fw::Time{2026, 1, 5}).toWeek(), 1);
    // 9 March is day 31 + 28 + 9 = 68, and (68 - 5) / 7 + 1 = 10.
    EXPECT_EQ((fw::Time{2026, 3, 9}).toWeek(), 10);
}

TEST(ServerJson, RecordsFromTheirReplies) {
    // The rows vary in shape on purpose: the rank comes as a number or a string, and the user info
    // "i" as an object or as JSON text inside a string. The third entry, a bare 7, is skipped
    // without losing the others.
    const auto rows = fw::serverjson::parseLeaderBoard(
        "{\"status\":1,\"data\":[{\"r\":1,\"u\":\"a\",\"s\":\"900\",\"i\":{\"countryCode\":\"DE\",\"nick\":\"N\","
        "\"extraData\":{\"lv\":3}}},{\"r\":\"2\",\"u\":\"b\",\"s\":800,\"i\":\"{\\\"nick\\\":\\\"M\\\"}\"},7]}");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rank, 1);
    EXPECT_EQ(rows[0].nick, "N");
    // Nested extra data is handed on as JSON text, and a numeric score below becomes text as well.
    EXPECT_EQ(rows[0].extraData, "{\"lv\":3}");
    EXPECT_EQ(rows[1].rank, 2);
    EXPECT_EQ(rows[1].score, "800");
    EXPECT_EQ(rows[1].nick, "M");

    const auto incentives = fw::serverjson::parseRankIncentives(
        "{\"status\":1,\"data\":{\"rankawak\":[{\"rs_title\":\"T\",\"rs_ceil\":1,\"rs_lower\":10,"
        "\"award\":[{\"g_type\":1,\"g_id\":2,\"g_num\":3}]}],\"scorekawak\":[{\"rs_title\":\"S\"},{}]}}",
        false);
    // The map's key tells the two lists apart: 0 for "rankawak", 1 for "scorekawak". An empty
    // object still counts as an entry, which makes the second list two long.
    ASSERT_EQ(incentives.size(), 2u);
    ASSERT_EQ(incentives.at(0).size(), 1u);
    EXPECT_EQ(incentives.at(0)[0].lower, 10);
    ASSERT_EQ(incentives.at(0)[0].award.size(), 1u);
    EXPECT_EQ(incentives.at(0)[0].award[0].num, 3);
    EXPECT_EQ(incentives.at(1).size(), 2u);
    EXPECT_TRUE(fw::serverjson::parseRankIncentives("{\"data\":{\"rankawak\":[{}]}}", true).empty());

    // The mails sit one level deeper, under data.emails, and this body has no status, so the
    // parser does not depend on one.
    const auto mails = fw::serverjson::parseEmails(
        "{\"data\":{\"emails\":[{\"eTitle\":\"Hi\",\"goods\":[{\"goods_type\":0,\"goods_id\":1,\"goods_num\":50}]}]}}");
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].title, "Hi");
    ASSERT_EQ(mails[0].goods.size(), 1u);
    EXPECT_EQ(mails[0].goods[0].num, 50);

    // Wrong shapes give empty lists, never a crash.
    for (const char* bad : {"", "[]", "{\"data\":5}", "{\"data\":[1,\"x\",null]}", "{\"data\":{\"emails\":3}}"}) {
        // The bodies cover no text at all, a wrong top level, a wrong type under "data", list
        // elements that are not objects, and a wrong type under "emails".
        EXPECT_TRUE(fw::serverjson::parseLeaderBoard(bad).empty()) << bad;
        EXPECT_TRUE(fw::serverjson::parseEmails(bad).empty()) << bad;
        EXPECT_TRUE(fw::serverjson::parseCDkeyRewards(bad).empty()) << bad;
    }
}

}  // namespace
