#include "features/FeatureServices.h"

#include "engine/base/MainThreadQueue.h"

namespace {
FeatureServices*& installed() {
    static FeatureServices* s = nullptr;
    return s;
}
}  // namespace

void FeatureServices::submitRedeemCode(const std::string&, RedeemReply reply) {
    // No server: the caller hears a refused connection, as from a real request, never at once.
    engine::MainThreadQueue::getInstance().post([reply = std::move(reply)] {
        if (reply) reply(0, std::string());
    });
}

FeatureServices& FeatureServices::get() {
    static FeatureServices none;
    return installed() ? *installed() : none;
}

void FeatureServices::set(FeatureServices* services) { installed() = services; }
