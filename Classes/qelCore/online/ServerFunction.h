#pragma once
// fw::ServerFunction: the framework's client of the game-server API: feedback and its replies, notices,
// the message lamp, server mail, activities, level activities, user registration, leaderboards by period
// with their rewards and challenges, user data, record counts, server time, gift codes, the country code
// and a picture cache.
//
// Every request is one request of the engine's HTTP client; every reply is parsed from JSON into the plain
// records below and handed to the caller's callback on the GL thread, exactly once per request: a failed
// transfer, a status other than 200, a body that is no JSON, a request that needs initConfig before it, or
// a body over kMaxBodyBytes all answer (false, message). Replies that arrive after the client has been
// destroyed reach nobody.
//
// Bodies are form fields whose values are all percent-encoded, and the JSON parts of a body (the user info,
// the period tag) are built with a JSON writer, so no value can add or change a field. User ids and
// nicknames are never logged.
//
// Addresses (settings of the engine's settings store, read on each request):
//   "Server.ApiBaseUrl"      the API's base address, ending with '/'; when empty, the game server's address
//                            ("Server.GameServerUrl") followed by '/'; with neither, nothing is sent
//   "Server.ChallengeUrl"    the challenge service's address (pullChallengeRank)
//   "Server.GeoLocationUrl"  the geolocation service that answers {"countryCode": "XX"}
//   "Server.CountryLookup"   bool, default false: getCountryCode asks the geolocation service only when on
//
// The picture download (cacheImage) decodes the body into an image and keeps it in the engine's texture
// cache under the address; a picture already there is answered at once without a request. A body larger
// than maxImageBytes is refused; the pictures this client added to the texture cache are bounded by
// maxCachedImages (the oldest added is dropped first).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Texture2D;
class HttpClient;
class HttpResponse;
}  // namespace engine

namespace fw {

enum LanguageID : int32_t { kDefaultLanguageID = 4 };

enum class LeaderBoradType : int { AllTime = 0, Month = 1, Week = 2, Day = 3 };
// "allrak", "month", "week", "day"; "" for a value outside the four.
const char* leaderBoardWord(LeaderBoradType type);

// A plain local date and time.
struct Time {
    uint16_t year = 1970;
    uint8_t month = 1;  // 1..12
    uint8_t day = 1;    // 1..31
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;

    // The local time of the engine's wall clock.
    static Time now();
    // Week of the year with Monday as its first day (weeks before the first Monday are week 0): 0..53.
    int toWeek() const;
};

// One good of a reward list ("goods_type", "goods_id", "goods_num"; "g_type", "g_id", "g_num" in rank
// rewards).
struct GoodsData {
    int type = 0;
    int id = 0;
    int num = 0;
};

// One reply to the player's feedback.
struct ReplyData {
    std::string hashKey;   // "hashKey"
    std::string response;  // "response": the player's text
    std::string reply;     // "reply": the answer
    std::string time;      // "time"
};

struct AnnouncementData {
    std::string bigTitle;  // "big_title"
    std::string content;   // "content"
    int ncatid = 0;        // "ncatid"
};

struct LampData {
    std::string content;
};

struct EmailData {
    std::string id;       // "id"
    std::string title;    // "eTitle"
    std::string content;  // "eContent"
    std::string from;     // "efrom"
    std::vector<GoodsData> goods;
};

struct ActiveData {
    int goodsId = 0;
    int cgid = 0;
    int position = 0;
    int goodsType = 0;
    int goodsNum = 0;
    std::string imgurl;
    std::string saedate;
    std::vector<GoodsData> goods;
};

struct LevelActivityData {
    std::string stime;
    std::string etime;
    std::string proTag;  // "pro_tag"
    std::vector<GoodsData> goods;
};

struct LeaderBoardData {
    int rank = 0;               // "r"
    std::string uid;            // "u"
    std::string score;          // "s"
    std::string countryCode;    // "i" -> "countryCode"
    std::string nick;           // "i" -> "nick"
    std::string extraData;      // "i" -> "extraData", as JSON text
};

struct RankIncentiveInfo {
    std::string title;  // "rs_title"
    std::string desc;   // "rs_desc"
    int ceil = 0;       // "rs_ceil"
    int lower = 0;      // "rs_lower"
    int level = 0;      // "rs_level"
    std::string surTime;   // "sur_time"
    std::string misUid;    // "mis_uid"
    std::string misScore;  // "mis_score"
    std::vector<GoodsData> award;  // "award" (or "goods") with "g_type", "g_id", "g_num"
};

struct CDkeyReward {
    int goodsId = 0;
    int goodsNum = 0;
};

// The reply parsers, public for tests and fuzzing. Each takes the reply's "data" member.
namespace serverjson {
std::vector<ReplyData> parseReplies(const std::string& body);
std::vector<AnnouncementData> parseAnnouncements(const std::string& body);
std::vector<LampData> parseLamps(const std::string& body);
std::vector<EmailData> parseEmails(const std::string& body);
std::vector<ActiveData> parseActivities(const std::string& body);
std::vector<LevelActivityData> parseLevelActivities(const std::string& body);
std::vector<LeaderBoardData> parseLeaderBoard(const std::string& body);
// Rank groups ("rankawak" / "rankLevelInfo") under key 0, score groups under key 1.
std::map<int, std::vector<RankIncentiveInfo>> parseRankIncentives(const std::string& body, bool config);
std::vector<CDkeyReward> parseCDkeyRewards(const std::string& body);
std::vector<std::pair<std::string, std::string>> parseChallenges(const std::string& body);
}  // namespace serverjson

class ServerFunction {
public:
    using TextureCallback = std::function<void(engine::Texture2D*)>;
    using ResultCallback = std::function<void(bool ok, const std::string& message)>;
    template <class T>
    using ListCallback = std::function<void(bool ok, const std::string& message, const std::vector<T>& list)>;
    using TextCallback = std::function<void(bool ok, const std::string& message, const std::string& text)>;
    using IncentiveCallback =
        std::function<void(bool ok, const std::string& message, const std::map<int, std::vector<RankIncentiveInfo>>&)>;
    using ChallengeCallback = ListCallback<std::pair<std::string, std::string>>;
    using CountCallback = std::function<void(bool ok, int count)>;
    using TimeCallback = std::function<void(uint64_t serverTime)>;

    static constexpr size_t kMaxBodyBytes = 3071;
    static constexpr double kConnectTimeoutSeconds = 5.0;
    static constexpr const char* kBaseUrlKey = "Server.ApiBaseUrl";
    static constexpr const char* kGameServerUrlKey = "Server.GameServerUrl";
    static constexpr const char* kChallengeUrlKey = "Server.ChallengeUrl";
    static constexpr const char* kGeoLocationUrlKey = "Server.GeoLocationUrl";
    static constexpr const char* kCountryLookupKey = "Server.CountryLookup";

    static ServerFunction& getInstance();

    ServerFunction();
    ~ServerFunction();
    ServerFunction(const ServerFunction&) = delete;
    ServerFunction& operator=(const ServerFunction&) = delete;

    // Keeps the six values, asks for the country code (with a registration after it) and marks the
    // client configured; with registerNow, a country code and no registration yet it registers at once.
    void initConfig(const std::string& appId, const std::string& userId, const std::string& nickName,
                    const std::string& version, LanguageID languageId, const std::string& countryCode,
                    bool registerNow);

    void postFeedback(const std::string& response, ResultCallback done);
    void pullReply(ListCallback<ReplyData> done);
    void pullAnnouncement(ListCallback<AnnouncementData> done);
    void pullHrLamp(ListCallback<LampData> done);
    void pullEmailData(ListCallback<EmailData> done);
    void notifyServerDeleteFeedback(const std::string& hashKey, ResultCallback done);
    void notifyServerDeleteEmail(const std::string& id, ResultCallback done);
    void pullActiveInfo(ListCallback<ActiveData> done);
    void pullLevelActivityData(ListCallback<LevelActivityData> done);
    void registerUserInfo(ResultCallback done);
    void postRankScore(const std::string& score, const std::string& tag, LeaderBoradType period, ResultCallback done,
                       bool isCover = false, bool sendCover = false);
    void pullRankData(const std::string& tag, LeaderBoradType period, int start, int end,
                      ListCallback<LeaderBoardData> done);
    void postUserDefaultData(const std::string& data, ResultCallback done);
    void pullUserDefaultData(TextCallback done);
    void pullRankIncentive(const std::string& tag, LeaderBoradType period, IncentiveCallback done);
    void pullRankIncentiveConfig(const std::string& tag, LeaderBoradType period, IncentiveCallback done);
    void notifyServerDeleteRankIncentive(const std::string& tag, LeaderBoradType period, const std::string& key,
                                         ResultCallback done);
    void postChallengeResult(const std::string& tag, LeaderBoradType period, const std::string& suid,
                             const std::string& suinfo, const std::string& fuid, const std::string& fuinfo,
                             ResultCallback done);
    void pullChallengeRank(const std::string& tag, LeaderBoradType period, ChallengeCallback done);
    void getRecordCount(LeaderBoradType period, const std::string& tag, CountCallback done);
    void getServerTime(TimeCallback done);
    void sumbitCDkey(const std::string& code, ListCallback<CDkeyReward> done);
    // Asks the geolocation service (only while "Server.CountryLookup" is on and its address is set; false
    // otherwise). A two-letter code in the reply is written into *out, which must live as long as this
    // client; with registerAfter a registration follows (except after an unreadable reply).
    bool getCountryCode(std::string* out, bool registerAfter);

    // done must be set (a call without it is refused and logged).
    void cacheImage(const std::string& url, TextureCallback done);

    // The period's JSON tag for the current local time, e.g. {"month":"202612"}.
    static std::string getExData(LeaderBoradType type);
    static std::string getExData(LeaderBoradType type, const Time& at);

    bool isConfigured() const { return configured_; }
    bool isRegistered() const { return registered_; }
    const std::string& getCountryCodeValue() const { return countryCode_; }
    void setExtraData(const std::string& json) { extraData_ = json; }
    // The whole transfer's time-out of each request, besides the connect time-out.
    void setTransferTimeout(double seconds) { transferTimeoutMs_ = static_cast<long>(seconds * 1000.0); }

    void setMaxImageBytes(size_t bytes) { maxImageBytes_ = bytes; }
    size_t getMaxImageBytes() const { return maxImageBytes_; }
    void setMaxCachedImages(size_t n);
    size_t getMaxCachedImages() const { return maxCachedImages_; }
    // The texture-cache keys this client added, oldest first.
    const std::deque<std::string>& cachedKeys() const { return cachedKeys_; }
    // Back to a new client: drops what this client added to the texture cache, its configuration and
    // its settings; replies still under way reach nobody (tests).
    void resetForTests();

private:
    enum class Envelope { First, FirstConnect, Second, SecondGiftCode };
    struct Reply {
        bool ok = false;
        std::string message;
        std::string body;  // the whole body when ok or the envelope was readable
    };
    using ReplyHandler = std::function<void(const Reply&)>;

    std::string baseUrl() const;
    std::string apiUrl(const char* path, bool withAppId) const;
    // Sends a form body (already encoded) and answers once through handler with the envelope's reading.
    void send(const std::string& url, bool post, const std::string& body, const char* tag, Envelope envelope,
              ReplyHandler handler);
    // Answers (false, message) on the next tick.
    void failLater(ReplyHandler handler, const std::string& message);
    bool needConfigured(const char* what, const ReplyHandler& handler);
    std::string userInfo(bool withExtra) const;
    void withRegistration(std::function<void()> then, ResultCallback failed);
    void remember(const std::string& key);

    std::string appId_, userId_, nickName_, version_;
    LanguageID languageId_ = kDefaultLanguageID;
    std::string countryCode_ = "WW";
    bool configured_ = false;
    bool registered_ = false;
    std::string extraData_;
    long transferTimeoutMs_ = 15000;

    size_t maxImageBytes_ = 2u << 20;
    size_t maxCachedImages_ = 64;
    std::deque<std::string> cachedKeys_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace fw
