#pragma once
// The addresses and shared words of the game's own servers, in one place. They are settings of the
// build, read from the engine's settings store (engine::UserDefault) under the keys below; a key that
// is absent reads as its default. The defaults are empty: with an empty address nothing is sent.
//
//   key                          default  meaning
//   "Server.AnalyticsDotUrl"     ""       analytics service address ending in "/api/Dot/"; the report
//                                         names ("OnEventVer", "StartLevelVer", ...) are appended to it
//   "Server.GameServerUrl"       ""       game server address without a trailing '/'; the gift-code
//                                         ("/api/Redcode/authRedCode") and gift-pack
//                                         ("/api/Active/getActiveInfo") paths are appended to it
//   "Server.ScoreTokenSuffix"    ""       word appended to the user id before the MD5 digest of the
//                                         leaderboard score token (agreed with the leaderboard service)
//   "Server.DataServerSignWord"  ""       word of the data server's signed queries (agreed with it)
//
// The values are read afresh on every call, so a test or a configuration step can change them with
// UserDefault::set...ForKey at any time. Nothing here is ever logged.
#include <string>

namespace qel {

struct ServerSettings {
    static constexpr const char* kAnalyticsDotUrlKey = "Server.AnalyticsDotUrl";
    static constexpr const char* kGameServerUrlKey = "Server.GameServerUrl";
    static constexpr const char* kScoreTokenSuffixKey = "Server.ScoreTokenSuffix";
    static constexpr const char* kDataServerSignWordKey = "Server.DataServerSignWord";

    static constexpr const char* kGiftCodePath = "/api/Redcode/authRedCode";
    static constexpr const char* kGiftPackPath = "/api/Active/getActiveInfo";

    static std::string analyticsDotUrl();
    static std::string gameServerUrl();
    static std::string scoreTokenSuffix();
    static std::string dataServerSignWord();

    // Game server address + path, or "" when the game server address is not set.
    static std::string giftCodeUrl();
    static std::string giftPackUrl();
};

}  // namespace qel
