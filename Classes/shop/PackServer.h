// What the payments ask of the game server: the server gift packs and their pictures. app/ installs
// the game's client (PaymentLogic::setPackServer); without one no request is sent.
#pragma once

#include <memory>
#include <string>

#include "engine/network/HttpClient.h"

class PackServer {
public:
    using Callback = engine::HttpResponseCallback;
    // The reply reaches the callback only while the token lives.
    using LifeToken = std::weak_ptr<void>;
    virtual ~PackServer() = default;
    // Asks for the gift packs of list `lid`.
    virtual void loadPaymentData(int lid, Callback callback, LifeToken token) = 0;
    virtual void downloadImage(const std::string& url, Callback callback, LifeToken token) = 0;
};
