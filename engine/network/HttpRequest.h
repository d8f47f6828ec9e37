#pragma once
// One HTTP request of the engine's HTTP client (see HttpClient.h). Built and sent on the main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

// Called on the main thread with the client and the response (never null).
using HttpResponseCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

class HttpRequest : public Ref {
public:
    enum class Type { Get, Post, Put, Delete, Head };

    // Autoreleased, like every create().
    static HttpRequest* create();
    HttpRequest() = default;

    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }

    void setRequestType(Type t) { type_ = t; }
    Type getRequestType() const { return type_; }

    // The body bytes, sent as they are (no terminating zero is added).
    void setRequestData(const char* data, size_t size) { data_.assign(data, data + size); }
    void setRequestData(const std::string& data) { data_.assign(data.begin(), data.end()); }
    const std::vector<char>& getRequestData() const { return data_; }

    // Extra header lines, each "Name: value".
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    void addHeader(const std::string& line) { headers_.push_back(line); }
    const std::vector<std::string>& getHeaders() const { return headers_; }

    // A caller's name for the request; HttpClient::cancelByTag cancels every pending request of a tag.
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }

    void setResponseCallback(HttpResponseCallback cb) { callback_ = std::move(cb); }
    const HttpResponseCallback& getResponseCallback() const { return callback_; }

    // Life token: when set, the callback runs only while the object behind the token still lives.
    // Typical use: an owner keeps a std::shared_ptr<int> member and passes it here; when the owner is
    // destroyed the token expires and a late reply is dropped without touching the owner.
    // The whole transfer's time-out of this request alone, in milliseconds (0: the client's).
    void setTimeoutMs(long ms) { timeoutMs_ = ms > 0 ? ms : 0; }
    long getTimeoutMs() const { return timeoutMs_; }

    void setLifeToken(std::weak_ptr<void> token) {
        lifeToken_ = std::move(token);
        hasLifeToken_ = true;
    }
    bool hasLifeToken() const { return hasLifeToken_; }
    bool isLifeTokenAlive() const { return !hasLifeToken_ || !lifeToken_.expired(); }

private:
    std::string url_;
    Type type_ = Type::Get;
    std::vector<char> data_;
    std::vector<std::string> headers_;
    std::string tag_;
    HttpResponseCallback callback_;
    std::weak_ptr<void> lifeToken_;
    bool hasLifeToken_ = false;
    long timeoutMs_ = 0;
};

}  // namespace engine
