// The game-server requests of Network against a real loopback server: gift codes, gift packs and
// pictures byte for byte, the level and leaderboard requests, failures that still call back, and
// callbacks that never reach a caller that has gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/analytics/ServerSettings.h"
#include "game/analytics_test_support.h"
#include "online/Network.h"
#include "support/HttpTestServer.h"
#include "qelCore/tools/MD5.h"

namespace {

// Sends real requests through Network to a local server and compares what arrived there, and what
// came back, with exact strings. Each request gets a callback that copies the response into one of
// these records, and the test pumps the main thread until the record is marked as called. The
// count of calls shows a callback that runs twice. Where a callback must not come at all, the test
// first lets the client run idle and only then looks at the record.
struct Reply {
    bool called = false;
    int calls = 0;
    long code = -1;
    bool succeed = false;
    std::string body;
    engine::HttpResponse::ErrorKind kind = engine::HttpResponse::ErrorKind::None;
};

class NetworkTest : public gdtest::AnalyticsFixture {
protected:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        // The gift requests take their server address from this store key, while the level
        // requests use the address under key 2 of the SDK configuration. Both lead to the same
        // local server here.
        engine::UserDefault::getInstance().setStringForKey(qel::ServerSettings::kGameServerUrlKey, server.baseUrl());
        // The device value holds a space on purpose, so the bodies below show whether it is
        // percent-encoded.
        sdk.config = {{1, "app1"}, {2, server.baseUrl()}, {3, "3"}, {6, "en"}, {7, "US"}, {9, "1.2.3"}, {11, "dev 9"}};
    }
    // The callback keeps a reference to the record, so the record must live until the request is
    // finished or dropped. The response is read only inside the callback, and what the test needs
    // is copied out.
    Network::Callback into(Reply& r) {
        return [&r](engine::HttpClient*, engine::HttpResponse* response) {
            r.called = true;
            ++r.calls;
            r.code = response->getResponseCode();
            r.succeed = response->isSucceed();
            r.body = response->getResponseDataString();
            r.kind = response->getErrorKind();
        };
    }
    bool wait(const Reply& r) { return pumpUntil([&r] { return r.called; }); }
    // Lets every pending request finish (their callbacks run or are dropped).
    void settle() {
        pumpUntil([] { return engine::HttpClient::getInstance()->getPendingCount() == 0; });
        // A last drain after the client's count reaches zero runs callbacks that were still queued
        // for the main thread.
        engine::MainThreadQueue::getInstance().drain();
    }

    // Declared before the Network, so it is destroyed after it and the server is still there while
    // the Network goes away.
    gdtest::HttpTestServer server;
    Network net;
};

TEST_F(NetworkTest, GiftCodeGiftPackAndPictureRequestsByteForByte) {
    net.initConfig();
    EXPECT_EQ(engine::HttpClient::getInstance()->getTimeoutForConnect(), 10.0);
    server.route("/api/Redcode/authRedCode", {200, "{\"status\":1,\"data\":[]}"});
    server.route("/api/Active/getActiveInfo", {200, "{\"data\":[]}"});
    // The length is given because the data holds zero bytes: built from the literal alone, the
    // string would end after the first 8 of its 16 bytes.
    const std::string picture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    server.route("/img/pack%201.png", {200, picture});

    Reply code, pack, image;
    // The code contains the separators of the body format itself. Unencoded, "&redcode=1" would
    // read as a second parameter; encoded, it stays inside the value, and the accented letter
    // becomes its two UTF-8 bytes, %C3%A9.
    net.sumbitCDkey("AB&redcode=1 é", into(code));
    // Each reply is awaited before the next request goes out, which fixes the order of the
    // server's list that is checked by index below.
    ASSERT_TRUE(wait(code));
    net.loadPaymentData(4, into(pack));
    ASSERT_TRUE(wait(pack));
    net.downloadImage(server.url("/img/pack%201.png"), into(image));
    ASSERT_TRUE(wait(image));

    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].target, "/api/Redcode/authRedCode");
    EXPECT_EQ(reqs[0].body, "&appid=app1&uid=dev%209&redcode=AB%26redcode%3D1%20%C3%A9");
    EXPECT_EQ(reqs[0].header("Content-Length"), std::to_string(reqs[0].body.size()));
    EXPECT_EQ(reqs[1].method, "POST");
    EXPECT_EQ(reqs[1].target, "/api/Active/getActiveInfo");
    EXPECT_EQ(reqs[1].body, "&appid=app1&lid=4");
    EXPECT_EQ(reqs[2].method, "POST");
    EXPECT_EQ(reqs[2].target, "/img/pack%201.png");
    // Even the picture download is a POST, only with an empty body.
    EXPECT_EQ(reqs[2].body, "");

    EXPECT_EQ(code.code, 200);
    EXPECT_EQ(code.body, "{\"status\":1,\"data\":[]}");
    EXPECT_EQ(pack.body, "{\"data\":[]}");
    EXPECT_EQ(image.code, 200);
    EXPECT_EQ(image.body, picture);  // the raw bytes, zero bytes included
}

TEST_F(NetworkTest, LongBodiesAreSentWhole) {
    net.initConfig();
    // With the 32 characters in front of it, the body is 632 bytes long, so a short fixed buffer
    // would cut it.
    const std::string code(600, 'x');
    Reply r;
    net.sumbitCDkey(code, into(r));
    ASSERT_TRUE(wait(r));
    EXPECT_EQ(server.requests().at(0).body, "&appid=app1&uid=dev%209&redcode=" + code);
}

TEST_F(NetworkTest, BeforeInitConfigAndWithoutTheSdkMethodTheIdentityIsEmpty) {
    Reply r;
    net.sumbitCDkey("C0DE", into(r));
    ASSERT_TRUE(wait(r));
    // The parameters stay in the body with empty values when no identity has been read, so the
    // server still sees the same set of names.
    EXPECT_EQ(server.requests().at(0).body, "&appid=&uid=&redcode=C0DE");

    sdk.configMissing = true;
    net.initConfig();
    EXPECT_EQ(net.getAppId(), "");
    EXPECT_EQ(net.getServerBase(), "");
    Reply p;
    net.loadPaymentData(4, into(p));
    ASSERT_TRUE(wait(p));
    EXPECT_EQ(server.requests().at(1).body, "&appid=&lid=4");

    // A value that does not come back keeps the one read before.
    sdk.configMissing = false;
    net.initConfig();
    // Only the app id is taken away before the next read. The value from the previous call has to
    // survive, and the other keys are still answered.
    sdk.config.erase(1);
    net.initConfig();
    EXPECT_EQ(net.getAppId(), "app1");
    // Three calls of initConfig ask for seven keys each, 21 in all. The call made while the SDK
    // method was missing counts too.
    EXPECT_EQ(sdk.configAsked.size(), 7u * 3);
    const std::vector<int> order(sdk.configAsked.begin(), sdk.configAsked.begin() + 7);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 7, 6, 3, 9, 11}));
}

TEST_F(NetworkTest, AnEmptyPictureAddressSendsNothingAndNeverCallsBack) {
    Reply r;
    net.downloadImage("", into(r));
    EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0u);
    EXPECT_EQ(engine::MainThreadQueue::getInstance().pending(), 0u);
    // Repeated drains give a late callback every chance to show up, as there is no reply to wait
    // for. An empty server address behaves differently and does call back, with code 0.
    for (int i = 0; i < 20; ++i) engine::MainThreadQueue::getInstance().drain();
    EXPECT_FALSE(r.called);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(NetworkTest, ErrorStatusesAndRefusedConnectionsStillCallBack) {
    net.initConfig();
    // The queued replies are used up in order: the first request gets the 500 and the second the
    // 404.
    server.enqueueReply({500, "oops"});
    server.enqueueReply({404, ""});
    Reply a, b, c;
    net.sumbitCDkey("A", into(a));
    ASSERT_TRUE(wait(a));
    net.loadPaymentData(4, into(b));
    ASSERT_TRUE(wait(b));
    EXPECT_EQ(a.code, 500);
    EXPECT_EQ(a.body, "oops");
    EXPECT_FALSE(a.succeed);
    EXPECT_EQ(b.code, 404);

    // Nobody listens on this port, so there is no HTTP status at all. The code stays 0, and the
    // error kind tells a refused connection from an error page.
    net.downloadImage("http://127.0.0.1:" + std::to_string(gdtest::unusedLoopbackPort()) + "/x.png", into(c));
    ASSERT_TRUE(wait(c));
    EXPECT_EQ(c.code, 0);
    EXPECT_FALSE(c.succeed);
    EXPECT_EQ(c.kind, engine::HttpResponse::ErrorKind::CannotConnect);
    EXPECT_EQ(c.calls, 1);
}

TEST_F(NetworkTest, NothingIsSentWhileTheGameServerAddressIsEmpty) {
    net.initConfig();
    // Cleared after initConfig, which shows that the address is read at each request and not kept
    // from the start.
    engine::UserDefault::getInstance().setStringForKey(qel::ServerSettings::kGameServerUrlKey, "");
    Reply code, pack;
    net.sumbitCDkey("A", into(code));
    net.loadPaymentData(4, into(pack));
    EXPECT_FALSE(code.called);  // never inside the call
    // Nothing is pending in the HTTP client, so the two failure callbacks must arrive through the
    // main-thread pumping below.
    EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0u);
    ASSERT_TRUE(wait(code));
    ASSERT_TRUE(wait(pack));
    EXPECT_EQ(code.code, 0);
    EXPECT_FALSE(code.succeed);
    EXPECT_EQ(pack.code, 0);
    // The default of the setting is empty too.
    engine::UserDefault::getInstance().deleteValueForKey(qel::ServerSettings::kGameServerUrlKey);
    Reply again;
    net.sumbitCDkey("A", into(again));
    ASSERT_TRUE(wait(again));
    EXPECT_EQ(server.requestCount(), 0u);
    // The placeholders of the user-data service have no address either.
    Reply up, down;
    net.uploadUserData("data", into(up));
    net.downloadUserData(into(down));
    ASSERT_TRUE(wait(up));
    ASSERT_TRUE(wait(down));
    EXPECT_EQ(server.requestCount(), 0u);
}

// The third argument ties a callback to the lifetime of an object. One owner lives on and one is
// released while its requests are open, which covers both outcomes against the same slow server.
TEST_F(NetworkTest, ACallbackNeverRunsIntoACallerThatHasGone) {
    net.initConfig();
    server.setDefaultReply({200, "late", 150});
    Reply kept, dropped, droppedEmpty;
    auto owner = std::make_shared<int>(1);
    auto gone = std::make_shared<int>(2);
    net.sumbitCDkey("A", into(kept), owner);
    net.loadPaymentData(4, into(dropped), gone);
    // With the address emptied, the next request takes the path that sends nothing, so the owner
    // check is also tested for failures reported without the client.
    engine::UserDefault::getInstance().setStringForKey(qel::ServerSettings::kGameServerUrlKey, "");
    net.sumbitCDkey("B", into(droppedEmpty), gone);
    // This was the test's only reference. The callbacks stay silent below only if the Network does
    // not keep the owner alive itself.
    gone.reset();  // the caller is destroyed before the replies arrive
    ASSERT_TRUE(wait(kept));
    // The dropped callbacks never mark their records, so waiting for them is no use. The client
    // has to finish all requests before their silence means anything.
    settle();
    EXPECT_EQ(kept.body, "late");
    EXPECT_FALSE(dropped.called);
    EXPECT_FALSE(droppedEmpty.called);

    // Replies to a Network that has gone reach nobody.
    Reply orphan;
    {
        // No owner is given here. The request outlives the block, and the end of the Network alone
        // has to cut off its callback.
        Network shortLived;
        shortLived.downloadImage(server.url("/slow.png"), into(orphan));
    }
    settle();
    EXPECT_FALSE(orphan.called);
}

TEST_F(NetworkTest, RepliesAboveTheClientCapAreRefused) {
    net.initConfig();
    // The reply of 4096 bytes is four times the cap. The caller must get an empty body and not the
    // first 1024 bytes.
    engine::HttpClient::getInstance()->setMaxResponseBodySize(1024);
    server.setDefaultReply({200, std::string(4096, 'p')});
    Reply r;
    net.downloadImage(server.url("/big.png"), into(r));
    ASSERT_TRUE(wait(r));
    EXPECT_FALSE(r.succeed);
    EXPECT_EQ(r.kind, engine::HttpResponse::ErrorKind::TooLarge);
    EXPECT_TRUE(r.body.empty());
}

TEST_F(NetworkTest, LevelAndLeaderboardRequests) {
    // Changed before initConfig, which is where the values are read. The space and the "&" show
    // that values from the SDK are encoded in the query too.
    sdk.config[3] = "v 3";
    sdk.config[7] = "U&S";
    net.initConfig();
    engine::UserDefault::getInstance().setStringForKey(qel::ServerSettings::kScoreTokenSuffixKey, "word");
    struct Case {
        std::function<void(Network::Callback)> send;
        std::string target;
    };
    // The token is made from the raw player id followed by the stored suffix, "p 1word", before
    // any encoding. In the address the same id appears as "p%201".
    const std::string token = MD5(std::string("p 1") + "word").toString();
    const std::vector<Case> cases = {
        {[&](Network::Callback cb) { net.synAssetExLevelInfo(7, std::move(cb)); },
         "/Level/getLevel?apiversion=v%203&appid=app1&gameversion=1.2.3&dataversion=7&land=U%26S&language=en"},
        {[&](Network::Callback cb) { net.requestFaceBookleaderboard(2, "u1,u2", std::move(cb)); },
         "/Level/getFbList?apiversion=v%203&appid=app1&uids=u1%2Cu2&leaderboardId=2&land=U%26S&language=en"},
        {[&](Network::Callback cb) { net.sumbitFaceBookleaderboard(2, "p 1", 900, std::move(cb)); },
         "/Level/setFbScore?apiversion=v%203&appid=app1&uid=p%201&leaderboardId=2&score=900&token=" + token +
             "&land=U%26S&language=en"},
        {[&](Network::Callback cb) { net.synActivityInfo(std::move(cb)); },
         "/Level/getActList?apiversion=v%203&appid=app1&land=U%26S&language=en"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].target);
        Reply r;
        cases[i].send(into(r));
        ASSERT_TRUE(wait(r));
        // Each case sends exactly one request, so the index of the case is also the index in the
        // server's list.
        const auto req = server.requests().at(i);
        EXPECT_EQ(req.method, "POST");
        EXPECT_EQ(req.target, cases[i].target);
        EXPECT_EQ(req.body, "");
        EXPECT_EQ(r.code, 200);
    }
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(Network::scoreToken("abc", ""), "900150983cd24fb0d6963f7d28e17f72");
    // Splitting "abc" differently between the two arguments gives the same digest, which proves
    // that they are joined with nothing in between.
    EXPECT_EQ(Network::scoreToken("ab", "c"), "900150983cd24fb0d6963f7d28e17f72");

    // Without a level-service address from the SDK nothing is sent, and the caller hears of it.
    Network fresh;
    Reply none;
    fresh.synActivityInfo(into(none));
    ASSERT_TRUE(wait(none));
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(server.requestCount(), cases.size());
}

}  // namespace
