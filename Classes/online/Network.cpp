#include "online/Network.h"

#include "data/analytics/AnalyticsPlatform.h"
#include "data/analytics/ServerSettings.h"
#include "data/analytics/UrlEncode.h"
#include "engine/base/Log.h"
#include "online/OnlineRequest.h"
#include "qelCore/base/SingletonT.h"
#include "qelCore/tools/MD5.h"

namespace {
std::string field(const char* key, const std::string& value) { return std::string("&") + key + "=" + qel::urlEncode(value); }
std::string field(const char* key, int value) { return std::string("&") + key + "=" + std::to_string(value); }

// A configuration value: the answer when the SDK gives one; otherwise the field keeps what it had.
// A missing method leaves the field as it is too (it is not filled with a placeholder text).
void readConfig(int key, std::string& field) {
    std::string answer;
    if (qel::analyticsPlatform().getConfig(key, answer) == qel::AnalyticsPlatform::ConfigResult::Text) field = answer;
}
}  // namespace

Network& Network::getInstance() {
    static Network* instance = new Network();  // lives until exit; fw::SingletonT<Network> reaches it
    return *instance;
}

// Replies that arrive after this object has gone are dropped by the callbacks themselves (see post), so
// the destructor needs nothing of the HTTP client, which may be gone already at exit.
Network::~Network() = default;

void Network::initConfig() {
    readConfig(qel::SDK_CONFIG_SERVER_BASE, serverBase_);
    readConfig(qel::SDK_CONFIG_APP_ID, appId_);
    readConfig(qel::SDK_CONFIG_COUNTRY, country_);
    readConfig(qel::SDK_CONFIG_LANGUAGE, language_);
    readConfig(qel::SDK_CONFIG_API_VERSION, apiVersion_);
    readConfig(qel::SDK_CONFIG_GAME_VERSION, gameVersion_);
    readConfig(qel::SDK_CONFIG_DEVICE_ID, userId_);
    engine::HttpClient::getInstance()->setTimeoutForConnect(kConnectTimeoutSeconds);
}

void Network::post(const std::string& url, const std::string& body, Callback callback, LifeToken token) {
    qel::OnlineRequest r;
    r.url = url;
    r.body = body;
    r.tag = kRequestTag;
    // A token given by the caller has an owner (even once expired); the default one has none.
    r.hasToken = qel::hasOwner(token);
    r.token = std::move(token);
    // Nothing reaches the caller once this Network has gone.
    qel::sendOnlineRequest(r, [self = std::weak_ptr<int>(alive_), cb = std::move(callback)](engine::HttpClient* c,
                                                                                          engine::HttpResponse* resp) {
        if (!self.expired() && cb) cb(c, resp);
    });
}

void Network::sumbitCDkey(const std::string& code, Callback callback, LifeToken token) {
    post(qel::ServerSettings::giftCodeUrl(), field("appid", appId_) + field("uid", userId_) + field("redcode", code),
         std::move(callback), std::move(token));
}

void Network::loadPaymentData(int lid, Callback callback, LifeToken token) {
    post(qel::ServerSettings::giftPackUrl(), field("appid", appId_) + field("lid", lid), std::move(callback),
         std::move(token));
}

void Network::downloadImage(const std::string& url, Callback callback, LifeToken token) {
    if (url.empty()) return;
    post(url, std::string(), std::move(callback), std::move(token));
}

std::string Network::levelUrl(const char* path, const std::string& query) const {
    if (serverBase_.empty()) return std::string();
    std::string base = serverBase_;
    while (!base.empty() && base.back() == '/') base.pop_back();
    // The first field starts the query: "?apiversion=..." in place of "&apiversion=...".
    return base + path + "?" + query.substr(1);
}

void Network::synAssetExLevelInfo(int dataversion, Callback callback, LifeToken token) {
    const std::string query = field("apiversion", apiVersion_) + field("appid", appId_) +
                              field("gameversion", gameVersion_) + field("dataversion", dataversion) +
                              field("land", country_) + field("language", language_);
    post(levelUrl("/Level/getLevel", query), std::string(), std::move(callback), std::move(token));
}

void Network::requestFaceBookleaderboard(int leaderboardId, const std::string& uids, Callback callback, LifeToken token) {
    const std::string query = field("apiversion", apiVersion_) + field("appid", appId_) + field("uids", uids) +
                              field("leaderboardId", leaderboardId) + field("land", country_) +
                              field("language", language_);
    post(levelUrl("/Level/getFbList", query), std::string(), std::move(callback), std::move(token));
}

std::string Network::scoreToken(const std::string& uid, const std::string& suffix) { return MD5(uid + suffix).toString(); }

void Network::sumbitFaceBookleaderboard(int leaderboardId, const std::string& uid, int score, Callback callback,
                                        LifeToken token) {
    const std::string query = field("apiversion", apiVersion_) + field("appid", appId_) + field("uid", uid) +
                              field("leaderboardId", leaderboardId) + field("score", score) +
                              field("token", scoreToken(uid, qel::ServerSettings::scoreTokenSuffix())) +
                              field("land", country_) + field("language", language_);
    post(levelUrl("/Level/setFbScore", query), std::string(), std::move(callback), std::move(token));
}

void Network::synActivityInfo(Callback callback, LifeToken token) {
    const std::string query = field("apiversion", apiVersion_) + field("appid", appId_) + field("land", country_) +
                              field("language", language_);
    post(levelUrl("/Level/getActList", query), std::string(), std::move(callback), std::move(token));
}

void Network::uploadUserData(const std::string&, Callback callback, LifeToken token) {
    post(std::string(), std::string(), std::move(callback), std::move(token));
}

void Network::downloadUserData(Callback callback, LifeToken token) {
    post(std::string(), std::string(), std::move(callback), std::move(token));
}
