#pragma once
// One request of the engine's HTTP client for the game's online clients (Network, DataServerTools, the
// download processors). With an empty address nothing is sent and the callback gets a failed response
// (status 0, a refused connection) on the next tick. A request with a life token answers only while the
// token lives.
#include <memory>
#include <string>

#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

namespace qel {

struct OnlineRequest {
    std::string url;
    engine::HttpRequest::Type type = engine::HttpRequest::Type::Post;
    std::string body;
    std::string tag;
    std::weak_ptr<void> token;
    bool hasToken = false;
    long timeoutMs = 0;  // the whole transfer; 0: the client's
};

void sendOnlineRequest(const OnlineRequest& r, engine::HttpResponseCallback callback);

// True when the weak pointer was made from an owner (even an expired one).
inline bool hasOwner(const std::weak_ptr<void>& token) {
    return token.owner_before(std::weak_ptr<void>{}) || std::weak_ptr<void>{}.owner_before(token);
}

}  // namespace qel
