/*
 * Each getter reads its setting from the engine's store on every call, and the two request
 * addresses are built by joining a fixed path to the game server address.
 */
#include "data/analytics/ServerSettings.h"

#include "engine/platform/UserDefault.h"

namespace qel {

namespace {
std::string read(const char* key) { return engine::UserDefault::getInstance().getStringForKey(key, std::string()); }

std::string onGameServer(const char* path) {
    std::string base = ServerSettings::gameServerUrl();
    // Tested before joining, since a bare path would look like a usable address to callers.
    // Trailing slashes are then trimmed, so "host//" and "/api" give "host/api".
    if (base.empty()) return std::string();
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + path;
}
}  // namespace

std::string ServerSettings::analyticsDotUrl() { return read(kAnalyticsDotUrlKey); }
std::string ServerSettings::gameServerUrl() { return read(kGameServerUrlKey); }
std::string ServerSettings::scoreTokenSuffix() { return read(kScoreTokenSuffixKey); }
std::string ServerSettings::dataServerSignWord() { return read(kDataServerSignWordKey); }
std::string ServerSettings::giftCodeUrl() { return onGameServer(kGiftCodePath); }
std::string ServerSettings::giftPackUrl() { return onGameServer(kGiftPackPath); }

}  // namespace qel
