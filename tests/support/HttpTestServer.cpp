/*
 * Answers HTTP requests on loopback sockets from scripted replies, and offers ports that stall or
 * refuse. One thread accepts connections and hands each to a thread of its own, which reads one
 * request, records it, wakes the waiting test, picks a reply and closes. The script, the record
 * and the stop flag are shared between these threads and the test under one mutex; the condition
 * variable wakes both tests that wait for requests and replies that are being delayed. Blocking
 * reads and accepts are polled in short slices, so that stopping or the deadline is noticed soon.
 */
#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"

namespace gdtest {

namespace {

// Answers the listening descriptor, which the caller must close, or -1 on failure; `port` is
// written only on success, so callers start it at 0.
int openLoopbackListener(int backlog, uint16_t* port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, so parallel test runs do not collide;
    // getsockname() below reads back which one it chose.
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    *port = ntohs(addr.sin_port);
    return fd;
}

// The sizes are compared first because strncasecmp() looks at a.size() characters only: without
// that, "Content" would match "Content-Length".
bool iequals(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

const char* reasonFor(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

// send() may take only part of the data, so the loop goes on from the offset reached. MSG_NOSIGNAL
// turns a client that has already hung up into a false result; a SIGPIPE would by default end the
// whole test process.
bool writeAll(int fd, const std::string& s) {
    size_t off = 0;
    while (off < s.size()) {
        ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return false;
        off += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& h : headers) {
        if (iequals(h.first, name)) return h.second;
    }
    return std::string();
}

bool RecordedRequest::hasHeader(const std::string& name) const {
    for (const auto& h : headers) {
        if (iequals(h.first, name)) return true;
    }
    return false;
}

std::string percentDecode(const std::string& t) {
    std::string o;
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        auto hex = [](char h) -> int {
            if (h >= '0' && h <= '9') return h - '0';
            if (h >= 'a' && h <= 'f') return h - 'a' + 10;
            if (h >= 'A' && h <= 'F') return h - 'A' + 10;
            return -1;
        };
        // An escape needs two hex digits after the '%': "%26" gives 2 * 16 + 6 = 38, which is '&'.
        // A cut-off or malformed one such as "%4" or "%zz" falls through and is kept literally.
        if (c == '%' && i + 2 < t.size() && hex(t[i + 1]) >= 0 && hex(t[i + 2]) >= 0) {
            o += static_cast<char>(hex(t[i + 1]) * 16 + hex(t[i + 2]));
            i += 2;
        } else if (c == '+') {
            o += ' ';
        } else {
            o += c;
        }
    }
    return o;
}

// Splits before decoding, so an escaped '&' or '=' stays inside its field: "a=1&b=x%26y" gives (a,
// 1) and (b, x&y). Order and duplicates are kept.
std::vector<std::pair<std::string, std::string>> parseForm(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t i = 0;
    // The bound includes size() so that text ending in '&' or empty text still yields a last,
    // empty piece, which is dropped; i then becomes size() + 1 and ends the loop.
    while (i <= text.size()) {
        size_t amp = text.find('&', i);
        if (amp == std::string::npos) amp = text.size();
        std::string piece = text.substr(i, amp - i);
        if (!piece.empty()) {
            // Only the first '=' separates, so "k=a=b" has the value "a=b"; a piece without one
            // becomes a name with an empty value.
            size_t eq = piece.find('=');
            if (eq == std::string::npos) {
                out.emplace_back(percentDecode(piece), std::string());
            } else {
                out.emplace_back(percentDecode(piece.substr(0, eq)), percentDecode(piece.substr(eq + 1)));
            }
        }
        i = amp + 1;
    }
    return out;
}

namespace {
std::string firstField(const std::string& text, const std::string& name) {
    for (const auto& [k, v] : parseForm(text)) {
        if (k == name) return v;
    }
    return std::string();
}
}  // namespace

// An absent field and a field with an empty value look the same here; parseForm() tells them
// apart. The body is parsed as a form whatever its Content-Type says.
std::string RecordedRequest::queryParam(const std::string& name) const { return firstField(query, name); }
std::string RecordedRequest::formParam(const std::string& name) const { return firstField(body, name); }

bool drainMainThreadUntil(const std::function<bool()>& pred, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        engine::MainThreadQueue::getInstance().drain();
        engine::AutoreleasePool::current().clear();
        // The predicate is tested after a drain and before the clock, so even a time-out of 0 runs
        // the queue once and a result that arrives in the last round still counts.
        if (pred()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

HttpTestServer::HttpTestServer() : HttpTestServer(Options()) {}

HttpTestServer::HttpTestServer(Options options) : options_(options) {
    // The deadline counts from construction. It and the listening socket must be set before the
    // thread starts, since acceptLoop() reads both. If no socket could be opened, no thread starts
    // and isRunning() is false.
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(options_.maxSeconds);
    listenFd_ = openLoopbackListener(64, &port_);
    if (listenFd_ >= 0) acceptThread_ = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer() { stop(); }

bool HttpTestServer::isRunning() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return listenFd_ >= 0 && !stopping_;
}

std::string HttpTestServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
std::string HttpTestServer::url(const std::string& pathAndQuery) const { return baseUrl() + pathAndQuery; }

// May be called while requests are being served. An empty function gives control back to the
// queue, the routes and the default reply.
void HttpTestServer::setHandler(std::function<ScriptedReply(const RecordedRequest&)> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

void HttpTestServer::enqueueReply(ScriptedReply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(reply));
}

void HttpTestServer::route(const std::string& path, ScriptedReply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_.emplace_back(path, std::move(reply));
}

void HttpTestServer::setDefaultReply(ScriptedReply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    defaultReply_ = std::move(reply);
}

// Hands out a copy because connection threads may append, and so move the vector's storage, as
// soon as the lock is released. A request enters the record when its body is complete, so the
// order can differ from that of the connections.
std::vector<RecordedRequest> HttpTestServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

RecordedRequest HttpTestServer::lastRequest() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.empty() ? RecordedRequest() : requests_.back();
}

size_t HttpTestServer::requestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

bool HttpTestServer::waitForRequests(size_t n, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= n; });
}

// Can be called again: the second time nothing is joinable and the descriptor is -1. It must not
// be called from a handler, which runs on a connection thread that would then join itself.
void HttpTestServer::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    // The accepting thread is joined first because it alone adds to connectionThreads_; afterwards
    // the vector can be walked without a lock. The listening socket is closed last, when nobody
    // polls it any more.
    if (acceptThread_.joinable()) acceptThread_.join();
    for (auto& t : connectionThreads_) {
        if (t.joinable()) t.join();
    }
    connectionThreads_.clear();
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
    }
}

void HttpTestServer::acceptLoop() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The limit counts accepted connections, including those that never send a complete
            // request.
            if (stopping_ || accepted_ >= options_.maxRequests || std::chrono::steady_clock::now() > deadline_) break;
        }
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms slice bounds how long stop() waits for this thread; a time-out or an
        // interrupted poll just leads back to the checks above.
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++accepted_;
        }
        connectionThreads_.emplace_back([this, fd] { serve(fd); });
    }
    // Refuse whatever comes later.
    ::shutdown(listenFd_, SHUT_RDWR);
}

// A queued reply is used up by being picked, while routes and the default reply can be given again
// and again. Routes match the exact path without the query, and the first one added for a path
// wins.
ScriptedReply HttpTestServer::pickReply(const RecordedRequest& r) {
    std::function<ScriptedReply(const RecordedRequest&)> handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!handler_) {
            if (!queue_.empty()) {
                ScriptedReply rep = queue_.front();
                queue_.erase(queue_.begin());
                return rep;
            }
            for (const auto& [path, rep] : routes_) {
                if (path == r.path) return rep;
            }
            return defaultReply_;
        }
        // The handler is copied and called without the lock, so it may itself use the server, for
        // example requests(), without a deadlock. Handlers for simultaneous connections can
        // therefore run at the same time.
        handler = handler_;
    }
    return handler(r);
}

void HttpTestServer::serve(int fd) {
    std::string buf;
    // Appends whatever one recv() delivers and answers true; false means stop, deadline, a buffer
    // over the limit, a socket error or a client that closed. Callers loop until they have enough,
    // since a request can arrive in pieces of any size.
    auto readMore = [&]() -> bool {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stopping_ || std::chrono::steady_clock::now() > deadline_) return false;
            }
            if (buf.size() > options_.maxRequestBytes) return false;
            pollfd p{fd, POLLIN, 0};
            int pr = ::poll(&p, 1, 50);
            if (pr == 0) continue;
            if (pr < 0) return false;
            char tmp[65536];
            ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
            if (n <= 0) return false;
            buf.append(tmp, static_cast<size_t>(n));
            return true;
        }
    };

    RecordedRequest req;
    size_t headerEnd;
    while ((headerEnd = buf.find("\r\n\r\n")) == std::string::npos) {
        if (!readMore()) {
            ::close(fd);
            return;
        }
    }
    // Request line and headers.
    std::string head = buf.substr(0, headerEnd);
    // The head excludes the blank line, so with no headers there is no line break in it and npos
    // makes the request line the whole head.
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    // The first and last spaces bound the target: in "GET /a?b=1 HTTP/1.1" they are at 3 and 10,
    // giving "/a?b=1". With fewer than two spaces the connection is closed and nothing is
    // recorded.
    size_t s1 = requestLine.find(' ');
    size_t s2 = requestLine.rfind(' ');
    if (s1 == std::string::npos || s2 == s1) {
        ::close(fd);
        return;
    }
    req.method = requestLine.substr(0, s1);
    req.target = requestLine.substr(s1 + 1, s2 - s1 - 1);
    req.version = requestLine.substr(s2 + 1);
    size_t q = req.target.find('?');
    req.path = req.target.substr(0, q);
    req.query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        size_t e = head.find("\r\n", pos);
        if (e == std::string::npos) e = head.size();
        std::string line = head.substr(pos, e - pos);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            size_t b = value.find_first_not_of(" \t");
            size_t en = value.find_last_not_of(" \t");
            value = b == std::string::npos ? std::string() : value.substr(b, en - b + 1);
            req.headers.emplace_back(line.substr(0, colon), value);
        }
        pos = e + 2;
    }
    // What is left in the buffer is the start of the body, so the offsets below count from 0.
    buf.erase(0, headerEnd + 4);

    // Must go out before the body is read: a client that sent this header may hold the body back
    // until it gets the interim answer.
    if (iequals(req.header("Expect"), "100-continue")) writeAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");

    bool bodyOk = true;
    if (iequals(req.header("Transfer-Encoding"), "chunked")) {
        // Offset of the next unread byte. For "4\r\nWiki\r\n0\r\n\r\n" the size line ends at 1,
        // the data starts at 3 and `at` moves to 9; the size 0 read there ends the body, which is
        // "Wiki".
        size_t at = 0;
        for (;;) {
            size_t e;
            while ((e = buf.find("\r\n", at)) == std::string::npos) {
                // This break leaves only the inner loop, hence the check of bodyOk right after it.
                if (!readMore()) { bodyOk = false; break; }
            }
            if (!bodyOk) break;
            size_t len = std::strtoul(buf.substr(at, e - at).c_str(), nullptr, 16);
            at = e + 2;
            // The 2 covers the line break that follows each chunk's data.
            while (buf.size() < at + len + 2) {
                if (!readMore()) { bodyOk = false; break; }
            }
            if (!bodyOk) break;
            req.body.append(buf, at, len);
            at += len + 2;
            if (len == 0) break;
        }
    } else if (req.hasHeader("Content-Length")) {
        size_t len = std::strtoull(req.header("Content-Length").c_str(), nullptr, 10);
        // A declared length over the limit is turned down before any waiting for the body.
        if (len > options_.maxRequestBytes) bodyOk = false;
        while (bodyOk && buf.size() < len) {
            if (!readMore()) bodyOk = false;
        }
        if (bodyOk) req.body = buf.substr(0, len);
    }
    if (!bodyOk) {
        ::close(fd);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before the reply is chosen, so a client that has its answer is sure to find its
        // request in requests().
        requests_.push_back(req);
    }
    cv_.notify_all();

    ScriptedReply reply = pickReply(req);
    if (reply.delayMs > 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Other requests also notify this condition, so the predicate keeps the delay running
        // unless the server stops; in that case the connection closes without an answer.
        if (cv_.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [&] { return stopping_; })) {
            lock.unlock();
            ::close(fd);
            return;
        }
    }
    if (!reply.closeWithoutReply) {
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonFor(reply.status) + "\r\n";
        bool hasLength = false;
        for (const auto& h : reply.headers) {
            // A scripted length or transfer encoding is sent as given and suppresses the computed
            // one, so the two cannot contradict each other.
            if (iequals(h.first, "Content-Length") || iequals(h.first, "Transfer-Encoding")) hasLength = true;
            out += h.first + ": " + h.second + "\r\n";
        }
        if (!hasLength) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        // A HEAD answer still announces the body's length but carries no body.
        if (req.method != "HEAD") out += reply.body;
        writeAll(fd, out);
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

// If the listener cannot be opened, ok() stays false and the port 0.
StalledListener::StalledListener() {
    listenFd_ = openLoopbackListener(0, &port_);
    if (listenFd_ < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port_);
    // Fill the accept queue (it is never drained): later handshakes are not answered.
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, so that connect() returns at once even when the queue is full. The
        // descriptors stay open until the destructor, which keeps their places in the queue taken.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) break;
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers_.push_back(fd);
    }
    // Gives the kernel time to settle the fillers' handshakes before a test connects.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ok_ = true;
}

StalledListener::~StalledListener() {
    for (int fd : fillers_) ::close(fd);
    if (listenFd_ >= 0) ::close(listenFd_);
}

std::string StalledListener::url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
}

// Lets the kernel pick a port and gives it up again at once; 0 when no listener could be opened.
uint16_t unusedLoopbackPort() {
    uint16_t port = 0;
    int fd = openLoopbackListener(1, &port);
    if (fd >= 0) ::close(fd);
    return port;
}

}  // namespace gdtest
