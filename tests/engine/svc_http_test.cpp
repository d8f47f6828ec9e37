/*
 * Runs the HTTP client end to end against small scripted servers on the loopback interface. A test
 * sends requests, the client finishes them in the background and posts each result to the
 * main-thread queue, and the callback runs when pump drains that queue on the test's thread.
 * Callbacks copy what they see into an Outcome, which the test inspects afterwards. The fixture
 * names the current thread as main and makes a new client for each test, so limits and time-outs
 * do not carry over. The last test checks the form parser and request limit of the test server
 * itself.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"
#include "engine/network/HttpClient.h"
#include "support/HttpTestServer.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

// Holds what a callback saw, copied out so that it can be read after the response is gone.
// Callbacks keep a reference to it, so it must live until the request is answered, cancelled or
// dropped.
struct Outcome {
    bool called = false;
    int calls = 0;
    bool onMainThread = false;
    bool succeed = false;
    // Starts at -1 so that a callback that never ran differs from a failed request, which reports
    // 0.
    long code = -1;
    std::string body;
    std::string error;
    std::string tag;
    HttpResponse::ErrorKind kind = HttpResponse::ErrorKind::None;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing the queue discards deliveries left by an earlier test, and the thread id must
        // be set before a callback asks whether it runs on the main thread.
        engine::MainThreadQueue::getInstance().clear();
        engine::MainThreadQueue::getInstance().setMainThread(std::this_thread::get_id());
        HttpClient::destroyInstance();
        client = HttpClient::getInstance();
        client->setTimeoutForConnect(10);
        client->setTimeoutForRead(30);
    }
    void TearDown() override {
        // The client goes first, so that it cannot post another reply after the queue has been
        // cleared.
        HttpClient::destroyInstance();
        engine::AutoreleasePool::current().clear();
        engine::MainThreadQueue::getInstance().clear();
    }

    // Sends a request whose callback fills out.
    HttpRequest* send(const std::string& url, HttpRequest::Type type, const std::string& body, Outcome& out,
                      const std::string& tag = std::string()) {
        HttpRequest* r = HttpRequest::create();
        r->setUrl(url);
        r->setRequestType(type);
        // An empty body sets no request data at all, which is how the bodiless POST case is made.
        if (!body.empty()) r->setRequestData(body.data(), body.size());
        r->setTag(tag);
        r->setResponseCallback([&out](HttpClient* c, HttpResponse* resp) {
            out.called = true;
            ++out.calls;
            // True only if both hold: the callback runs on the main thread and it was given the
            // current client instance.
            out.onMainThread = engine::MainThreadQueue::getInstance().isMainThread() && c == HttpClient::getInstance();
            out.succeed = resp->isSucceed();
            out.code = resp->getResponseCode();
            out.body = resp->getResponseDataString();
            out.error = resp->getErrorBuffer();
            out.tag = resp->getHttpRequest()->getTag();
            out.kind = resp->getErrorKind();
        });
        // Everything must be set on the request before this call, since later changes are not
        // sent. The returned pointer should not be used after pump, which clears the autorelease
        // pool.
        client->send(r);
        return r;
    }

    // Drains the main-thread queue (as the director's tick does) until pred holds or time runs out.
    template <class Pred>
    bool pump(Pred pred, int timeoutMs = 15000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            // Callbacks run inside this call, on the test's own thread, so the predicate can read
            // their results without locking.
            engine::MainThreadQueue::getInstance().drain();
            engine::AutoreleasePool::current().clear();  // as at the end of a director tick
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One last check, in case the condition came true just as time ran out.
        return pred();
    }

    HttpClient* client = nullptr;
};

std::string binaryPayload() {
    std::string s;
    // Because 7 is odd, any 256 consecutive values of i produce each byte value once; the first
    // NUL is at i = 219, where 219 * 7 + 3 = 1536. Code that treats the body as a C string would
    // cut it there.
    for (int i = 0; i < 3000; ++i) s += static_cast<char>((i * 7 + 3) & 0xFF);  // includes NUL bytes
    // Form separators and a percent escape are added so that parsing or re-encoding the body would
    // show up as a difference.
    s += "&a=b=c&redcode=%26";
    return s;
}

TEST_F(HttpClientTest, GetAndPostBodiesArriveByteForByteAndAnswerOnTheMainThread) {
    gdtest::HttpTestServer server;
    ASSERT_TRUE(server.isRunning());
    std::string reply = binaryPayload();
    server.route("/get", gdtest::ScriptedReply(200, reply));
    server.route("/post", gdtest::ScriptedReply(200, "{\"status\":1}"));

    Outcome getOut, postOut, emptyPostOut;
    // The escaped space has to reach the server still escaped; the query is compared in raw form
    // below.
    HttpRequest* g = send(server.url("/get?x=1&y=%20z"), HttpRequest::Type::Get, "", getOut, "g");
    g->addHeader("X-Custom: hello");  // headers are copied at send: this one must not travel
    std::string body = binaryPayload();
    // Built by hand because send() has no parameter for headers.
    HttpRequest* p = HttpRequest::create();
    p->setUrl(server.url("/post"));
    p->setRequestType(HttpRequest::Type::Post);
    p->setRequestData(body.data(), body.size());
    p->setHeaders({"Content-Type: application/octet-stream", "X-Game: glimmer"});
    p->setResponseCallback([&](HttpClient*, HttpResponse* r) {
        postOut.called = true;
        postOut.onMainThread = engine::MainThreadQueue::getInstance().isMainThread();
        postOut.code = r->getResponseCode();
        postOut.body = r->getResponseDataString();
        postOut.succeed = r->isSucceed();
    });
    client->send(p);
    send(server.url("/post"), HttpRequest::Type::Post, "", emptyPostOut);

    // Nothing is delivered without the main thread draining its queue.
    ASSERT_TRUE(server.waitForRequests(3));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(getOut.called);
    // A request counts as pending until its callback has been delivered, not merely until the
    // reply has arrived.
    EXPECT_EQ(client->getPendingCount(), 3u);

    ASSERT_TRUE(pump([&] { return getOut.called && postOut.called && emptyPostOut.called; }));
    EXPECT_TRUE(getOut.onMainThread);
    EXPECT_TRUE(postOut.onMainThread);
    EXPECT_TRUE(getOut.succeed);
    EXPECT_EQ(getOut.code, 200);
    EXPECT_EQ(getOut.body, reply);
    EXPECT_EQ(getOut.tag, "g");
    EXPECT_EQ(getOut.error, "");
    EXPECT_TRUE(postOut.succeed);
    EXPECT_EQ(postOut.body, "{\"status\":1}");
    EXPECT_EQ(client->getPendingCount(), 0u);

    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 3u);
    // The requests may arrive in any order, so each is recognised by its method and body and not
    // by its position.
    for (const auto& r : reqs) {
        if (r.method == "GET") {
            EXPECT_EQ(r.path, "/get");
            EXPECT_EQ(r.query, "x=1&y=%20z");
            EXPECT_EQ(r.body, "");
            EXPECT_FALSE(r.hasHeader("X-Custom"));
        } else if (r.body.empty()) {
            EXPECT_EQ(r.method, "POST");
            // A POST without data must still state a length of 0, so that the server does not wait
            // for a body.
            EXPECT_EQ(r.header("Content-Length"), "0");
        } else {
            EXPECT_EQ(r.method, "POST");
            EXPECT_EQ(r.body, body);
            EXPECT_EQ(r.header("Content-Type"), "application/octet-stream");
            EXPECT_EQ(r.header("X-Game"), "glimmer");
            // An Expect header would ask the server for permission before the body is sent, adding
            // a round trip to the POST.
            EXPECT_FALSE(r.hasHeader("Expect"));
        }
    }
}

TEST_F(HttpClientTest, StatusCodesOtherThan200AreReportedWithTheirBody) {
    gdtest::HttpTestServer server;
    struct Case {
        int status;
        // Success covers the 2xx codes tried here and not just 200. An error status is still a
        // complete reply, so its code and body are delivered along with the failure.
        bool succeed;
    } cases[] = {{201, true}, {204, true}, {404, false}, {500, false}, {503, false}};
    // Sized in advance because each callback holds a reference to its element; growing the vector
    // later would leave those references dangling.
    std::vector<Outcome> outs(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string path = "/s" + std::to_string(cases[i].status);
        // A 204 reply carries no body by definition, so it gets none here and its body is not
        // compared below.
        server.route(path, gdtest::ScriptedReply(cases[i].status, cases[i].status == 204 ? "" : "why " + path));
        send(server.url(path), HttpRequest::Type::Post, "k=v", outs[i]);
    }
    ASSERT_TRUE(pump([&] {
        for (auto& o : outs)
            if (!o.called) return false;
        return true;
    }));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].status);
        EXPECT_EQ(outs[i].code, cases[i].status);
        EXPECT_EQ(outs[i].succeed, cases[i].succeed);
        if (cases[i].status != 204) {
            EXPECT_EQ(outs[i].body, "why /s" + std::to_string(cases[i].status));
        }
        if (!cases[i].succeed) {
            // The error text is built from the status, so 404 gives "HTTP status 404".
            EXPECT_EQ(outs[i].error, "HTTP status " + std::to_string(cases[i].status));
            EXPECT_EQ(outs[i].kind, HttpResponse::ErrorKind::HttpStatus);
        }
    }
}

TEST_F(HttpClientTest, RefusedConnectionAndDroppedConnectionFailWithAnError) {
    Outcome refused, dropped;
    // Nothing listens on this port, so the connection is refused at once and no request is ever
    // sent.
    send("http://127.0.0.1:" + std::to_string(gdtest::unusedLoopbackPort()) + "/x", HttpRequest::Type::Get, "",
         refused);
    gdtest::HttpTestServer server;
    gdtest::ScriptedReply close;
    // This server accepts the connection and then closes it unanswered. That failure comes after
    // connecting, which is why its kind is Transfer and not CannotConnect.
    close.closeWithoutReply = true;
    server.enqueueReply(close);
    send(server.url("/drop"), HttpRequest::Type::Post, "a", dropped);
    ASSERT_TRUE(pump([&] { return refused.called && dropped.called; }));
    for (const Outcome* o : {&refused, &dropped}) {
        EXPECT_TRUE(o->onMainThread);
        EXPECT_FALSE(o->succeed);
        // A code of 0 means that no HTTP status was received.
        EXPECT_EQ(o->code, 0);
        EXPECT_EQ(o->body, "");
        EXPECT_FALSE(o->error.empty());
    }
    EXPECT_EQ(refused.kind, HttpResponse::ErrorKind::CannotConnect);
    EXPECT_EQ(dropped.kind, HttpResponse::ErrorKind::Transfer);
}

TEST_F(HttpClientTest, ConnectTimeOutEndsARequestThatCannotConnect) {
    gdtest::StalledListener stalled;
    ASSERT_TRUE(stalled.ok());
    // The two limits lie far apart, so the elapsed time tells which one ended the request.
    client->setTimeoutForConnect(1);
    client->setTimeoutForRead(30);
    EXPECT_DOUBLE_EQ(client->getTimeoutForConnect(), 1.0);
    Outcome out;
    auto start = std::chrono::steady_clock::now();
    send(stalled.url("/never"), HttpRequest::Type::Get, "", out);
    // Waiting 25 s, beyond the 20 s bound below, lets a late answer fail on its timing and not
    // merely on being absent.
    ASSERT_TRUE(pump([&] { return out.called; }, 25000));
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(out.succeed);
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.kind, HttpResponse::ErrorKind::TimedOut) << out.error;
    // The connect time-out fired, not the 30 s total one.
    EXPECT_GE(took, 0.9);
    EXPECT_LT(took, 20.0);
}

TEST_F(HttpClientTest, TotalTimeOutEndsASlowReply) {
    gdtest::HttpTestServer server;
    server.enqueueReply(gdtest::ScriptedReply(200, "late", 5000));
    // The read limit covers the whole transfer and accepts fractions of a second. The server holds
    // its reply back for 5000 ms, so the limit strikes long before the reply comes.
    client->setTimeoutForRead(0.5);
    Outcome out;
    send(server.url("/slow"), HttpRequest::Type::Get, "", out);
    ASSERT_TRUE(pump([&] { return out.called; }));
    EXPECT_FALSE(out.succeed);
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.body, "");
    EXPECT_EQ(out.kind, HttpResponse::ErrorKind::TimedOut);
}

TEST_F(HttpClientTest, BodiesOverTheCapFailAndRequestsOverTheCapAreNotSent) {
    gdtest::HttpTestServer server;
    std::string big(10000, 'x');
    server.route("/big", gdtest::ScriptedReply(200, big));
    // Chunked reply: no length known up front, the cap applies while reading.
    gdtest::ScriptedReply chunked;
    chunked.headers = {{"Transfer-Encoding", "chunked"}};
    // Chunk sizes are hexadecimal, so 1000 means 4096 bytes. The first chunk fills the cap exactly
    // and the second takes the total to 8192, so the failure has to come in mid-transfer.
    chunked.body = "1000\r\n" + std::string(4096, 'y') + "\r\n1000\r\n" + std::string(4096, 'y') + "\r\n0\r\n\r\n";
    server.route("/chunked", chunked);
    // Exactly as large as the cap, which must still pass: the limit is inclusive.
    server.route("/fits", gdtest::ScriptedReply(200, std::string(4096, 'z')));

    client->setMaxResponseBodySize(4096);
    client->setMaxRequestBodySize(100);
    Outcome bigOut, chunkedOut, fitsOut, tooLargeRequest;
    send(server.url("/big"), HttpRequest::Type::Get, "", bigOut);
    send(server.url("/chunked"), HttpRequest::Type::Get, "", chunkedOut);
    send(server.url("/fits"), HttpRequest::Type::Get, "", fitsOut);
    // One byte over the request limit. The failure still arrives through the callback, and the
    // server log checked at the end shows that nothing was sent.
    send(server.url("/up"), HttpRequest::Type::Post, std::string(101, 'u'), tooLargeRequest);
    ASSERT_TRUE(pump([&] { return bigOut.called && chunkedOut.called && fitsOut.called && tooLargeRequest.called; }));
    for (const Outcome* o : {&bigOut, &chunkedOut}) {
        EXPECT_FALSE(o->succeed);
        // Whatever was read before the cap was hit is withheld, so a caller cannot mistake a
        // partial body for a full one.
        EXPECT_EQ(o->body, "");
        EXPECT_NE(o->error.find("exceeds the limit of 4096 bytes"), std::string::npos) << o->error;
        EXPECT_EQ(o->kind, HttpResponse::ErrorKind::TooLarge);
    }
    EXPECT_TRUE(fitsOut.succeed);
    EXPECT_EQ(fitsOut.body.size(), 4096u);
    EXPECT_FALSE(tooLargeRequest.succeed);
    EXPECT_NE(tooLargeRequest.error.find("exceeds the limit of 100 bytes"), std::string::npos);
    for (const auto& r : server.requests()) EXPECT_NE(r.path, "/up");
}

TEST_F(HttpClientTest, CancelledAndOrphanedRequestsNeverCallBack) {
    gdtest::HttpTestServer server;
    // The 300 ms delay leaves time to cancel the requests and drop the owner before a reply can
    // arrive.
    server.setDefaultReply(gdtest::ScriptedReply(200, "ok", 300));
    Outcome a1, a2, b, orphan, kept;
    send(server.url("/a1"), HttpRequest::Type::Get, "", a1, "rank");
    send(server.url("/a2"), HttpRequest::Type::Get, "", a2, "rank");
    send(server.url("/b"), HttpRequest::Type::Get, "", b, "other");

    // An owner that dies before its reply: its life token expires with it.
    auto owner = std::make_shared<int>(1);
    HttpRequest* r = HttpRequest::create();
    r->setUrl(server.url("/orphan"));
    r->setLifeToken(owner);
    r->setResponseCallback([&orphan](HttpClient*, HttpResponse*) { orphan.called = true; });
    client->send(r);
    // The counterpart to the orphan: a request whose token stays alive must still be answered, so
    // having a token does not by itself suppress the callback.
    auto keeper = std::make_shared<int>(2);
    HttpRequest* k = HttpRequest::create();
    k->setUrl(server.url("/kept"));
    k->setLifeToken(keeper);
    // called is set from the success flag here, so the wait below is for a successful reply and
    // not just for any callback.
    k->setResponseCallback([&kept](HttpClient*, HttpResponse* resp) { kept.called = resp->isSucceed(); });
    client->send(k);
    owner.reset();

    EXPECT_EQ(client->cancelByTag("rank"), 2u);
    // A second cancel finds nothing, since cancelled requests no longer match their tag.
    EXPECT_EQ(client->cancelByTag("rank"), 0u);
    ASSERT_TRUE(pump([&] { return b.called && kept.called; }));
    // Cancelled and orphaned requests must leave the pending count too, although their callbacks
    // never run.
    ASSERT_TRUE(pump([&] { return client->getPendingCount() == 0; }));
    // Longer than the 300 ms reply delay, so a reply that slipped through would be queued by now
    // and the drain would run its callback.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    engine::MainThreadQueue::getInstance().drain();
    EXPECT_FALSE(a1.called);
    EXPECT_FALSE(a2.called);
    EXPECT_FALSE(orphan.called);
    EXPECT_TRUE(b.succeed);
}

TEST_F(HttpClientTest, RequestsPendingAtShutdownAreDroppedCleanly) {
    gdtest::HttpTestServer server;
    // The reply takes 3 s while shutdown must finish within 2 s, so destroying the client has to
    // abandon the transfer and not wait for it.
    server.setDefaultReply(gdtest::ScriptedReply(200, "late", 3000));
    gdtest::HttpTestServer quick;
    quick.setDefaultReply(gdtest::ScriptedReply(200, "fast"));

    // One reply still on the wire, one already waiting in the main-thread queue at shutdown.
    auto* slowOut = new Outcome();
    auto* queuedOut = new Outcome();
    send(server.url("/slow"), HttpRequest::Type::Get, "", *slowOut);
    send(quick.url("/quick"), HttpRequest::Type::Get, "", *queuedOut);
    // Makes sure the slow request has reached its server, so that shutdown meets a transfer in
    // progress and not one still waiting to start.
    ASSERT_TRUE(server.waitForRequests(1));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // This loop waits without draining, so the quick reply stays in the queue undelivered.
    while (engine::MainThreadQueue::getInstance().pending() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(engine::MainThreadQueue::getInstance().pending(), 1u);

    auto start = std::chrono::steady_clock::now();
    HttpClient::destroyInstance();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    // The callbacks' objects are gone; any call into them would be a use after free under ASan.
    delete slowOut;
    delete queuedOut;
    // The first drain runs whatever was queued before shutdown; the second, after a pause, catches
    // anything posted late.
    engine::MainThreadQueue::getInstance().drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    engine::MainThreadQueue::getInstance().drain();

    // A fresh client works after the shutdown.
    client = HttpClient::getInstance();
    Outcome again;
    send(quick.url("/again"), HttpRequest::Type::Get, "", again);
    ASSERT_TRUE(pump([&] { return again.called; }));
    EXPECT_EQ(again.body, "fast");
}

}  // namespace

namespace {

TEST(HttpTestServer, ParsesFormsAndStaysWithinItsBounds) {
    // Empty pieces from the leading and doubled "&" are skipped, which leaves four fields; "uid="
    // and the bare "flag" both count. Escapes are decoded after splitting, so %26 becomes part of
    // the value instead of starting a new field, and "+" becomes a space.
    auto fields = gdtest::parseForm("&appid=7&uid=&redcode=a%26b%3Dc+d&&flag");
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0], (std::pair<std::string, std::string>{"appid", "7"}));
    EXPECT_EQ(fields[1].second, "");
    EXPECT_EQ(fields[2].second, "a&b=c d");
    EXPECT_EQ(fields[3].first, "flag");
    // Malformed escapes, whether not hexadecimal or cut short, are passed through unchanged.
    EXPECT_EQ(gdtest::percentDecode("%zz%4"), "%zz%4");

    gdtest::HttpTestServer::Options opt;
    opt.maxRequests = 1;
    gdtest::HttpTestServer server(opt);
    // This test does not use the fixture, so it creates its own client and destroys it at the end.
    engine::HttpClient::destroyInstance();
    auto* client = engine::HttpClient::getInstance();
    client->setTimeoutForConnect(2);
    client->setTimeoutForRead(5);
    int done = 0;
    long codes[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        auto* r = engine::HttpRequest::create();
        r->setUrl(server.url("/n?i=" + std::to_string(i)));
        r->setRequestType(engine::HttpRequest::Type::Post);
        r->setRequestData("&appid=7&x=" + std::to_string(i));
        // i is copied because the loop changes it; codes and done are shared by reference and
        // outlive both requests.
        r->setResponseCallback([&, i](engine::HttpClient*, engine::HttpResponse* resp) {
            codes[i] = resp->getResponseCode();
            ++done;
        });
        client->send(r);
        // Each request is completed before the next is sent, so it is certain that the first one
        // takes the server's single slot.
        ASSERT_TRUE(gdtest::drainMainThreadUntil([&] { return done == i + 1; }));
    }
    EXPECT_EQ(codes[0], 200);
    EXPECT_EQ(codes[1], 0);  // the server took its one request and stopped listening
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.lastRequest().queryParam("i"), "0");
    EXPECT_EQ(server.lastRequest().formParam("appid"), "7");
    engine::HttpClient::destroyInstance();
}

}  // namespace
