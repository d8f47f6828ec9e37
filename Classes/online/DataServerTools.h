#pragma once
// DataServerTools: the client of the key/value and ranking data server: log-in by device or social
// platform, server time, per-user texts and JSON hashes with expiry, score tables, friend ranks,
// size-limited tables and user files. Every request but the log-in and the server time carries a signed
// query (see getConfig). Only static members; every request is a POST of the engine's HTTP client whose
// callback gets the engine's response unchanged, on the GL thread.
//
// Settings: the data server's base address is "Server.DataServerUrl" (serverURL, when set, wins); the
// signature's shared word is "Server.DataServerSignWord" (never logged). Every value put into a body is
// percent-encoded, so no value can add or change a field. Nothing is sent while no address is set: the
// callback then gets a failed response (status 0) on the next tick.
#include <functional>
#include <string>

#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

class DataServerTools {
public:
    using Callback = engine::HttpResponseCallback;

    enum RequestCommand : int {
        Login = 0,
        UploadStringData = 1,
        UploadJsonData = 2,
        RequestStringData = 3,
        RequestJsonData = 4,
        RequestAllJsonData = 5,
        SubmitScore = 6,
        RequestRankListAroundUser = 7,
        RequestRankList = 8,
        RequestUserScore = 9,
        RequestUserRankIdx = 10,
        UploadUserFile = 11,
        RequestUserFileUrl = 12,
        RequestFriendRankList = 13,
        SubmitScoreLimitCount = 14,
        DeleteRankUser = 15,
        RequestServerTime = 16,
    };
    enum PlatFormType : int { None = 0, Facebook = 1, Twitter = 2, Google = 3 };
    enum RankOrder : int { Descending = 0, Ascending = 1 };

    static constexpr const char* kServerUrlKey = "Server.DataServerUrl";
    static constexpr int kMaxLimitedRankLength = 5000;

    static std::string serverURL;
    static std::string user_ID;
    static int serverTimestamp;

    static std::string getUrl(int command);
    static std::string getPlatform(int platform);
    // The signed query "&app_id=..&user_id=..&uuid=..&stamp=..&token=..", values encoded.
    static std::string getConfig(const std::string& user, const std::string& uuid);
    // The token: lower-case hex MD5 of user id, shared word, application id, device user id and stamp.
    static std::string signToken(const std::string& user, const std::string& uuid);

    static void login(int platform, const std::string& platformId, Callback callback);
    static void requestServerTime(std::function<void()> done);
    static void uploadStringData(const std::string& user, const std::string& uuid, const std::string& key,
                                 const std::string& value, int expire, Callback callback);
    static void uploadJsonData(const std::string& user, const std::string& uuid, const std::string& key,
                               const std::string& json, int expire, Callback callback);
    static void requestStringData(const std::string& user, const std::string& uuid, const std::string& key,
                                  Callback callback);
    static void requestJsonData(const std::string& user, const std::string& uuid, const std::string& key,
                                const std::string& subKey, Callback callback);
    static void requestAllJsonData(const std::string& user, const std::string& uuid, const std::string& key,
                                   Callback callback);
    static void submitScore(const std::string& user, const std::string& uuid, const std::string& rankKey, int score,
                            int expire, Callback callback);
    static void requestRankListAroundUser(const std::string& user, const std::string& uuid, const std::string& rankKey,
                                          int start, int end, int order, Callback callback);
    static void requestRankList(const std::string& user, const std::string& uuid, const std::string& rankKey,
                                int order, unsigned short count, Callback callback);
    static void requestUserScore(const std::string& user, const std::string& uuid, const std::string& rankKey,
                                 Callback callback);
    static void requestUserRankIdx(const std::string& user, const std::string& uuid, const std::string& rankKey,
                                   Callback callback);
    // Reads the local file (a relative path through the search paths) and sends its text first.
    static bool uploadUserFile(const std::string& user, const std::string& uuid, const std::string& localPath,
                               const std::string& fileName, int expire, Callback callback);
    static void requestUserFileUrl(const std::string& user, const std::string& uuid, const std::string& fileName,
                                   Callback callback);
    static void requestFriendRankList(const std::string& user, const std::string& uuid, const std::string& rankKey,
                                      const std::string& friendIds, int platform, int order, Callback callback);
    // Tables longer than kMaxLimitedRankLength are refused (nothing sent, false).
    static bool submitScoreLimitCount(const std::string& user, const std::string& uuid, const std::string& rankKey,
                                      int score, int maxLength, Callback callback);
    static void deleteRankUser(const std::string& user, const std::string& uuid, const std::string& rankKey,
                               Callback callback);

    // Takes the user id from the log-in reply's "data" text; false (user_ID unchanged) otherwise.
    static bool initUserID(const std::string& reply);

    static std::string getAPPID();
    static std::string getUUID();
    static std::string getDeviceUID();
    static std::string getVerCode();

    static void send(const std::string& url, const std::string& body, Callback callback);
};
