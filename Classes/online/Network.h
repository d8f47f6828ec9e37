#pragma once
// Network: the game's small client of its own servers. It holds the identity values that every
// request carries (read once from the platform SDK at start-up) and offers one operation per request.
// Each operation builds one POST of the engine's HTTP client and hands the raw response to the
// caller's callback on the GL thread; Network never looks at a reply.
//
// Addresses: the gift-code and gift-pack requests go to the game server of the setting
// "Server.GameServerUrl" (qel::ServerSettings); the level and leaderboard requests go to the base
// address from the platform SDK's configuration value 2. While the address a request needs is empty
// nothing is sent and the callback gets a failed response (status 0) on the next tick, as for a
// refused connection; a picture request with an empty address is never answered.
//
// Every value put into a query string or a body is percent-encoded. Bodies have no length limit; the
// engine's HTTP client caps the size of replies. A caller that may be destroyed before its reply
// arrives passes a life token (a weak pointer to something it owns): the callback then runs only while
// the token lives. Replies to a Network that has been destroyed reach nobody. GL thread only.
#include <memory>
#include <string>

#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

class Network {
public:
    using Callback = engine::HttpResponseCallback;
    using LifeToken = std::weak_ptr<void>;

    static Network& getInstance();

    Network() = default;
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // Reads the seven identity values from the platform SDK and sets the HTTP client's connect
    // time-out to 10 s (for every later request of the game).
    void initConfig();

    void sumbitCDkey(const std::string& code, Callback callback, LifeToken token = LifeToken());
    void loadPaymentData(int lid, Callback callback, LifeToken token = LifeToken());
    void downloadImage(const std::string& url, Callback callback, LifeToken token = LifeToken());
    void synAssetExLevelInfo(int dataversion, Callback callback, LifeToken token = LifeToken());
    void requestFaceBookleaderboard(int leaderboardId, const std::string& uids, Callback callback,
                                    LifeToken token = LifeToken());
    void sumbitFaceBookleaderboard(int leaderboardId, const std::string& uid, int score, Callback callback,
                                   LifeToken token = LifeToken());
    void synActivityInfo(Callback callback, LifeToken token = LifeToken());
    // Placeholders of the user-data service: no address is known, so they answer with a failure.
    void uploadUserData(const std::string& data, Callback callback, LifeToken token = LifeToken());
    void downloadUserData(Callback callback, LifeToken token = LifeToken());

    // The score token: 32 lower-case hex digits of MD5(uid + suffix).
    static std::string scoreToken(const std::string& uid, const std::string& suffix);

    const std::string& getServerBase() const { return serverBase_; }
    const std::string& getApiVersion() const { return apiVersion_; }
    const std::string& getAppId() const { return appId_; }
    const std::string& getCountry() const { return country_; }
    const std::string& getLanguage() const { return language_; }
    const std::string& getGameVersion() const { return gameVersion_; }
    const std::string& getUserId() const { return userId_; }

    static constexpr const char* kRequestTag = "Network";
    static constexpr double kConnectTimeoutSeconds = 10.0;

private:
    // Sends a POST (body may be empty); with an empty url the callback gets a failed response instead.
    void post(const std::string& url, const std::string& body, Callback callback, LifeToken token);
    std::string levelUrl(const char* path, const std::string& query) const;

    std::string serverBase_;
    std::string apiVersion_;
    std::string appId_;
    std::string country_;
    std::string language_;
    std::string gameVersion_;
    std::string userId_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
