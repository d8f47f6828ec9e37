#pragma once
// The engine's shared HTTP client. Requests are sent from the main thread; the transfers run on one
// worker thread (libcurl); every response callback runs on the main thread, through the main-thread
// queue that the director drains at the start of each tick.
//
// Cancelling: a request is never answered after it was cancelled (cancelByTag, cancelAll, or
// destroyInstance at shutdown), and never when its life token (HttpRequest::setLifeToken) has expired.
// So an object that may die before its replies arrive either cancels its tag in its destructor or hands
// its requests a life token it owns.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

namespace engine {

class HttpClient {
public:
    static HttpClient* getInstance();
    // Cancels every pending request (no callback will run for them), stops the worker and frees the
    // client. The next getInstance() builds a fresh one with default settings.
    static void destroyInstance();

    // Queues the request; its callback runs later on the main thread with the response. The settings
    // below are taken as they stand at this call. A null request is ignored.
    void send(HttpRequest* request);

    // Time allowed to establish the connection (default 30 s). Shared by all later requests.
    void setTimeoutForConnect(double seconds);
    double getTimeoutForConnect() const { return connectMs_ / 1000.0; }
    // Time allowed for the whole transfer, connection included (default 60 s).
    void setTimeoutForRead(double seconds);
    double getTimeoutForRead() const { return totalMs_ / 1000.0; }

    // Limits on body sizes (defaults 4 MiB request, 16 MiB response). A request over its limit is not
    // sent; a response over its limit is abandoned. Both fail with an explanatory error text.
    void setMaxRequestBodySize(size_t bytes) { maxRequest_ = bytes; }
    size_t getMaxRequestBodySize() const { return maxRequest_; }
    void setMaxResponseBodySize(size_t bytes) { maxResponse_ = bytes; }
    size_t getMaxResponseBodySize() const { return maxResponse_; }

    // Cancels the pending requests with that tag; returns how many.
    size_t cancelByTag(const std::string& tag);
    // Cancels every pending request.
    size_t cancelAll();
    // Requests sent whose callback has not run yet.
    size_t getPendingCount() const;

    struct Impl;

private:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    std::shared_ptr<Impl> impl_;
    long connectMs_ = 30000;
    long totalMs_ = 60000;
    size_t maxRequest_ = 4u << 20;
    size_t maxResponse_ = 16u << 20;
};

}  // namespace engine
