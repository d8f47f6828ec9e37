#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests. It listens on a free port of the loopback address
// only, answers each connection's one request with a scripted reply and closes it, and records every
// request byte for byte. It is bounded: after maxRequests requests or maxSeconds seconds it stops
// answering and shuts itself down.
//
//   gdtest::HttpTestServer server;                       // starts listening at once
//   server.enqueueReply({200, "{\"status\":1}"});         // first request gets this, later ones the default
//   http->send(request with server.url("/api/x?y=1"));
//   ... drain the main-thread queue until the callback ran ...
//   auto reqs = server.requests();                         // method, path, query, headers, body
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace gdtest {

struct RecordedRequest {
    std::string method;   // "GET", "POST", ...
    std::string target;   // as on the request line: path and query
    std::string path;     // before '?'
    std::string query;    // after '?', without it ("" when none)
    std::string version;  // "HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers;  // in order, names as sent
    std::string body;     // exactly the bytes received (chunked bodies are de-chunked)

    // The value of the first header of that name (case-insensitive), "" when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
    // The first value of a field of the query or of a form body ("a=1&b=x%26y"), decoded; "" when absent.
    std::string queryParam(const std::string& name) const;
    std::string formParam(const std::string& name) const;
};

// Splits "a=1&b=2&&c" into its fields (percent-decoded, '+' as space); empty pieces are dropped.
std::vector<std::pair<std::string, std::string>> parseForm(const std::string& text);
std::string percentDecode(const std::string& text);

struct ScriptedReply {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // Content-Length is added
    int delayMs = 0;           // wait before answering (cut short when the server stops)
    bool closeWithoutReply = false;  // read the request, then close the connection without a byte

    ScriptedReply() = default;
    ScriptedReply(int s, std::string b = std::string(), int delay = 0) : status(s), body(std::move(b)), delayMs(delay) {}
};

class HttpTestServer {
public:
    struct Options {
        int maxRequests = 64;
        int maxSeconds = 60;
        size_t maxRequestBytes = 64u << 20;
    };

    HttpTestServer();
    explicit HttpTestServer(Options options);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    bool isRunning() const;
    uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string baseUrl() const;
    // baseUrl() + pathAndQuery (which should start with '/').
    std::string url(const std::string& pathAndQuery) const;

    // Replies are taken from, in order: the handler when set; the queue of enqueued replies (FIFO);
    // the reply routed for the request's path; the default reply (200 with an empty body).
    void setHandler(std::function<ScriptedReply(const RecordedRequest&)> handler);
    void enqueueReply(ScriptedReply reply);
    void route(const std::string& path, ScriptedReply reply);
    void setDefaultReply(ScriptedReply reply);

    // A copy of what was received so far, in arrival order.
    std::vector<RecordedRequest> requests() const;
    // The latest request (an empty record when none arrived).
    RecordedRequest lastRequest() const;
    size_t requestCount() const;
    // Waits until at least n requests arrived (true) or the time-out passed (false).
    bool waitForRequests(size_t n, int timeoutMs = 5000) const;

    // Stops listening, cuts delays short and joins the threads. Called by the destructor.
    void stop();

private:
    void acceptLoop();
    void serve(int fd);
    ScriptedReply pickReply(const RecordedRequest& r);

    Options options_;
    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::thread acceptThread_;
    std::vector<std::thread> connectionThreads_;
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    bool stopping_ = false;
    int accepted_ = 0;
    std::vector<RecordedRequest> requests_;
    std::vector<ScriptedReply> queue_;
    std::vector<std::pair<std::string, ScriptedReply>> routes_;
    ScriptedReply defaultReply_;
    std::function<ScriptedReply(const RecordedRequest&)> handler_;
    std::chrono::steady_clock::time_point deadline_;
};

// Runs the main-thread queue (as the director's tick does, autorelease pool included) until pred holds
// or timeoutMs passes; true when pred held. For tests that wait for HTTP callbacks without a director.
bool drainMainThreadUntil(const std::function<bool()>& pred, int timeoutMs = 10000);

// A loopback address where connecting never completes: a listening socket whose backlog is already
// full, so the kernel drops further connection attempts and a client runs into its connect time-out.
class StalledListener {
public:
    StalledListener();
    ~StalledListener();
    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;
    bool ok() const { return ok_; }
    uint16_t port() const { return port_; }
    std::string url(const std::string& pathAndQuery = "/") const;

private:
    int listenFd_ = -1;
    std::vector<int> fillers_;
    uint16_t port_ = 0;
    bool ok_ = false;
};

// A loopback port that nothing listens on (connections are refused).
uint16_t unusedLoopbackPort();

}  // namespace gdtest
