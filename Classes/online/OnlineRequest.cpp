/*
 * Turns an OnlineRequest into an engine request and sends it, or answers with a response built
 * here when the address is empty, so callers handle both cases in one callback.
 */
#include "online/OnlineRequest.h"

#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"

namespace qel {

void sendOnlineRequest(const OnlineRequest& r, engine::HttpResponseCallback callback) {
    auto request = engine::RefPtr<engine::HttpRequest>::adopt(new engine::HttpRequest());
    request->setUrl(r.url);
    request->setRequestType(r.type);
    if (!r.body.empty()) request->setRequestData(r.body);
    request->setTag(r.tag);
    request->setTimeoutMs(r.timeoutMs);
    // An empty weak pointer reads as expired, just like one whose owner has died, so hasToken
    // decides whether a token applies at all.
    if (r.hasToken) request->setLifeToken(r.token);
    if (r.url.empty()) {
        // No address to send to: answer like a connection that failed, on the next tick.
        engine::runOnMainThread([keep = request, callback = std::move(callback)]() {
            // The owner may go between queuing and this tick, so the token is checked here.
            if (!keep->isLifeTokenAlive() || !callback) return;
            auto response = engine::RefPtr<engine::HttpResponse>::adopt(new engine::HttpResponse(keep.get()));
            response->setSucceed(false);
            response->setResponseCode(0);
            response->setErrorKind(engine::HttpResponse::ErrorKind::CannotConnect);
            response->setErrorBuffer("no server address is configured");
            callback(engine::HttpClient::getInstance(), response.get());
        });
        return;
    }
    request->setResponseCallback(std::move(callback));
    engine::HttpClient::getInstance()->send(request.get());
}

}  // namespace qel
