/*
 * Builds signed form bodies for a key/value and ranking server and posts them through the shared
 * online request helper. Most public calls follow one path: getConfig makes the common signed
 * fields, the call appends its own, and post joins the command's path to the base address and
 * hands over to send. The signature depends on the static serverTimestamp, which requestServerTime
 * fills, so that call belongs before the signed ones. Log-in goes unsigned, and initUserID then
 * takes the user id out of its reply.
 */
#include "online/DataServerTools.h"

#include <cctype>

#include "data/analytics/AnalyticsPlatform.h"
#include "data/analytics/ServerSettings.h"
#include "data/analytics/UrlEncode.h"
#include "engine/base/Log.h"
#include "engine/platform/DataPath.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "online/OnlineRequest.h"
#include "qelCore/tools/MD5.h"

#include <rapidjson/document.h>

// Checked first by base(); while it is empty, the stored setting under kServerUrlKey is read on
// each request instead.
std::string DataServerTools::serverURL;
std::string DataServerTools::user_ID;
// Stays 0 until a server time reply is accepted; requests signed before that carry stamp 0 in both
// the field and the token.
int DataServerTools::serverTimestamp = 0;

namespace {

// Indexed directly by RequestCommand, so the order must match the enum: SubmitScore is 6 and picks
// "/Appdata/setRankList". A new command needs its path at the same position, and the upper bound
// in getUrl has to move with the last one.
const char* const kPaths[] = {
    "/User/myid",           "/Appdata/commit",       "/Appdata/hcommit",     "/Appdata/get",
    "/Appdata/hget",        "/Appdata/hgetall",      "/Appdata/setRankList", "/Appdata/getRankRange",
    "/Appdata/getRankList", "/Appdata/getScore",     "/Appdata/getLevel",    "/Upload",
    "/Upload/getFile",      "/Appdata/getFriendsRank", "/Appdata/setFixedLenRank", "/Appdata/deleteRankUser",
    "/api/index/gettime",
};

// Each field brings its own leading "&", so fields can be joined in any number without separators;
// the body therefore starts with "&" too. The key is written as it is, only the value is encoded:
// "rk" with "a&b" becomes "&rk=a%26b".
std::string field(const char* key, const std::string& value) {
    return std::string("&") + key + "=" + qel::urlEncode(value);
}
// Taken by the int and unsigned short arguments, which widen to long long. Decimal digits and a
// minus sign need no encoding, so 1200 for "score" becomes "&score=1200".
std::string field(const char* key, long long value) { return std::string("&") + key + "=" + std::to_string(value); }

// A configuration value of the platform SDK: "{}" when its method is missing, "" when it gives no text.
std::string config(int key) {
    // The text is used only when the platform reports Text; the two other outcomes stay
    // distinguishable for callers, as "{}" and "".
    std::string out;
    const auto result = qel::analyticsPlatform().getConfig(key, out);
    if (result == qel::AnalyticsPlatform::ConfigResult::Missing) return "{}";
    if (result != qel::AnalyticsPlatform::ConfigResult::Text) return std::string();
    return out;
}

// Removes all trailing slashes because every entry of kPaths begins with one; an address ending in
// "//" loses both. An empty result means that no address is set.
std::string base() {
    std::string url = DataServerTools::serverURL;
    if (url.empty()) url = engine::UserDefault::getInstance().getStringForKey(DataServerTools::kServerUrlKey, "");
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

// An empty address is not stopped here: getUrl then gives "" and send deals with it, so the
// callback is still passed on.
void post(int command, const std::string& body, DataServerTools::Callback callback) {
    DataServerTools::send(DataServerTools::getUrl(command), body, std::move(callback));
}

}  // namespace

// Without a base address the result is empty, not a bare path, which is what send tests for. A
// command outside 0 to 16 gives the base address alone, and that check also keeps the index inside
// kPaths.
std::string DataServerTools::getUrl(int command) {
    const std::string b = base();
    if (b.empty()) return std::string();
    if (command < 0 || command > RequestServerTime) return b;
    return b + kPaths[command];
}

// None and unknown numbers give an empty text, so the body then holds "&plat=" with no value.
std::string DataServerTools::getPlatform(int platform) {
    switch (platform) {
        case Facebook: return "facebook";
        case Twitter: return "twitter";
        case Google: return "google";
        default: return std::string();
    }
}

// Hashes the raw values, not their percent-encoded forms, joined without separators. Order and
// spelling are part of the contract with the server: any change here gives a different token for
// the same request. The stamp is hashed as decimal text, the same form that field() writes.
std::string DataServerTools::signToken(const std::string& user, const std::string& uuid) {
    return MD5(user + qel::ServerSettings::dataServerSignWord() + getAPPID() + uuid + std::to_string(serverTimestamp))
        .toString();
}

// The stamp field and the token both read serverTimestamp within this one call, so they agree. A
// body must not be kept and combined with a token made after a later time reply.
std::string DataServerTools::getConfig(const std::string& user, const std::string& uuid) {
    return field("app_id", getAPPID()) + field("user_id", user) + field("uuid", uuid) +
           field("stamp", serverTimestamp) + field("token", signToken(user, uuid));
}

// An empty address is only logged; the request still goes to sendOnlineRequest so that the
// caller's callback gets its failed response and does not wait forever.
void DataServerTools::send(const std::string& url, const std::string& body, Callback callback) {
    qel::OnlineRequest r;
    r.url = url;
    r.body = body;
    r.tag = "DataServerTools";
    if (url.empty()) engine::logWarning("DataServerTools: \"%s\" is not set; nothing sent", kServerUrlKey);
    qel::sendOnlineRequest(r, std::move(callback));
}

// Carries no token, since the user id that a token needs is only known from this reply. user_ID is
// not set here: the caller's callback has to pass the reply text to initUserID.
void DataServerTools::login(int platform, const std::string& platformId, Callback callback) {
    post(Login,
         field("app_id", getAPPID()) + field("uuid", getDeviceUID()) + field("plat", getPlatform(platform)) +
             field("plat_id", platformId),
         std::move(callback));
}

// Runs done only after a valid stamp has been stored. On a failed request or an unreadable reply
// nothing is called, so a caller must not rely on done to learn of a failure.
void DataServerTools::requestServerTime(std::function<void()> done) {
    send(getUrl(RequestServerTime), std::string(), [done = std::move(done)](engine::HttpClient*, engine::HttpResponse* r) {
        if (!r || !r->isSucceed()) return;
        const std::string body = r->getResponseDataString();
        // A decimal integer, surrounding white space allowed; anything else leaves the stamp alone.
        size_t i = 0;
        while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
        // Only a minus sign is accepted; a leading "+" is no digit and makes the reply invalid.
        bool negative = i < body.size() && body[i] == '-';
        if (negative) ++i;
        const size_t first = i;
        long long v = 0;
        for (; i < body.size() && std::isdigit(static_cast<unsigned char>(body[i])); ++i) {
            v = v * 10 + (body[i] - '0');
            // Tested after every digit, so v cannot overflow however long the reply is: 2147483647
            // passes, 2147483648 is refused. The limit is on the magnitude, so the lowest accepted
            // value is -2147483647 and the cast to int below loses nothing.
            if (v > 0x7fffffffLL) return;
        }
        while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
        // The first test refuses replies without digits, such as "" or "-"; the second refuses
        // trailing text, as in "12ab".
        if (i == first || i != body.size()) return;
        serverTimestamp = static_cast<int>(negative ? -v : v);
        if (done) done();
    });
}

void DataServerTools::uploadStringData(const std::string& user, const std::string& uuid, const std::string& key,
                                       const std::string& value, int expire, Callback callback) {
    post(UploadStringData, getConfig(user, uuid) + field("rk", key) + field("rv", value) + field("expire", expire),
         std::move(callback));
}

// The JSON travels as one encoded value and is not parsed here, so malformed text is sent as it
// stands.
void DataServerTools::uploadJsonData(const std::string& user, const std::string& uuid, const std::string& key,
                                     const std::string& json, int expire, Callback callback) {
    post(UploadJsonData, getConfig(user, uuid) + field("rk", key) + field("json", json) + field("expire", expire),
         std::move(callback));
}

void DataServerTools::requestStringData(const std::string& user, const std::string& uuid, const std::string& key,
                                        Callback callback) {
    post(RequestStringData, getConfig(user, uuid) + field("rk", key), std::move(callback));
}

void DataServerTools::requestJsonData(const std::string& user, const std::string& uuid, const std::string& key,
                                      const std::string& subKey, Callback callback) {
    post(RequestJsonData, getConfig(user, uuid) + field("rk", key) + field("sk", subKey), std::move(callback));
}

void DataServerTools::requestAllJsonData(const std::string& user, const std::string& uuid, const std::string& key,
                                         Callback callback) {
    post(RequestAllJsonData, getConfig(user, uuid) + field("rk", key), std::move(callback));
}

void DataServerTools::submitScore(const std::string& user, const std::string& uuid, const std::string& rankKey,
                                  int score, int expire, Callback callback) {
    post(SubmitScore,
         getConfig(user, uuid) + field("rank_key", rankKey) + field("score", score) + field("expire", expire),
         std::move(callback));
}

// start, end and order go out unchecked; which ranks they select is decided by the server.
void DataServerTools::requestRankListAroundUser(const std::string& user, const std::string& uuid,
                                                const std::string& rankKey, int start, int end, int order,
                                                Callback callback) {
    post(RequestRankListAroundUser,
         getConfig(user, uuid) + field("rank_key", rankKey) + field("start", start) + field("end", end) +
             field("order", order),
         std::move(callback));
}

void DataServerTools::requestRankList(const std::string& user, const std::string& uuid, const std::string& rankKey,
                                      int order, unsigned short count, Callback callback) {
    post(RequestRankList,
         getConfig(user, uuid) + field("rank_key", rankKey) + field("order", order) + field("num", count),
         std::move(callback));
}

void DataServerTools::requestUserScore(const std::string& user, const std::string& uuid, const std::string& rankKey,
                                       Callback callback) {
    post(RequestUserScore, getConfig(user, uuid) + field("rank_key", rankKey), std::move(callback));
}

void DataServerTools::requestUserRankIdx(const std::string& user, const std::string& uuid, const std::string& rankKey,
                                         Callback callback) {
    post(RequestUserRankIdx, getConfig(user, uuid) + field("rank_key", rankKey), std::move(callback));
}

// False means that nothing was sent and the callback will not run. True only means that the
// request was handed over; the server's answer comes through the callback.
bool DataServerTools::uploadUserFile(const std::string& user, const std::string& uuid, const std::string& localPath,
                                     const std::string& fileName, int expire, Callback callback) {
    // Tested before the path reaches any file lookup, so a refused path is never resolved or read.
    if (!engine::isSafeDataPath(localPath)) {
        engine::logError("DataServerTools::uploadUserFile: refused path \"%s\"", localPath.c_str());
        return false;
    }
    auto& files = engine::FileUtils::getInstance();
    const std::string full = files.fullPathForFilename(localPath);
    if (full.empty() || !files.isFileExist(full)) {
        engine::logError("DataServerTools::uploadUserFile: no file \"%s\"", localPath.c_str());
        return false;
    }
    // The file's text opens the body; encoded like every value, so it cannot add fields.
    post(UploadUserFile,
         "&" + qel::urlEncode(files.getStringFromFile(full)) + getConfig(user, uuid) + field("file_name", fileName) +
             field("expire", expire),
         std::move(callback));
    return true;
}

void DataServerTools::requestUserFileUrl(const std::string& user, const std::string& uuid, const std::string& fileName,
                                         Callback callback) {
    post(RequestUserFileUrl, getConfig(user, uuid) + field("file_name", fileName), std::move(callback));
}

// friendIds is sent as one text in the "fb_id" field whatever the platform; the "plat" field tells
// them apart.
void DataServerTools::requestFriendRankList(const std::string& user, const std::string& uuid,
                                            const std::string& rankKey, const std::string& friendIds, int platform,
                                            int order, Callback callback) {
    post(RequestFriendRankList,
         getConfig(user, uuid) + field("rank_key", rankKey) + field("order", order) + field("fb_id", friendIds) +
             field("plat", getPlatform(platform)),
         std::move(callback));
}

bool DataServerTools::submitScoreLimitCount(const std::string& user, const std::string& uuid,
                                            const std::string& rankKey, int score, int maxLength, Callback callback) {
    // A length of exactly 5000 is still sent, 5001 is not. On refusal the callback is dropped
    // without being called, so callers must look at the result.
    if (maxLength > kMaxLimitedRankLength) {
        engine::logWarning("DataServerTools::submitScoreLimitCount: a table of %d is over %d; nothing sent", maxLength,
                           kMaxLimitedRankLength);
        return false;
    }
    // The version code opens the body as a value without a key, ahead of the signed fields;
    // deleteRankUser does the same.
    post(SubmitScoreLimitCount,
         "&" + qel::urlEncode(getVerCode()) + getConfig(user, uuid) + field("rank_key", rankKey) +
             field("score", score) + field("max_len", maxLength),
         std::move(callback));
    return true;
}

void DataServerTools::deleteRankUser(const std::string& user, const std::string& uuid, const std::string& rankKey,
                                     Callback callback) {
    post(DeleteRankUser, "&" + qel::urlEncode(getVerCode()) + getConfig(user, uuid) + field("rank_key", rankKey),
         std::move(callback));
}

bool DataServerTools::initUserID(const std::string& reply) {
    rapidjson::Document d;
    // The iterative parser keeps its state on the heap, so deeply nested replies cannot exhaust
    // the call stack.
    d.Parse<rapidjson::kParseIterativeFlag>(reply.c_str(), reply.size());
    if (d.HasParseError() || !d.IsObject()) return false;
    auto it = d.FindMember("data");
    // An empty text counts as a failure, so an id obtained earlier is not wiped.
    if (it == d.MemberEnd() || !it->value.IsString() || it->value.GetStringLength() == 0) return false;
    user_ID.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

// Goes into both the body and the token. If the platform lacks the method, both use the text "{}",
// so they still agree.
std::string DataServerTools::getAPPID() { return config(qel::SDK_CONFIG_APP_ID); }
// Reads the same configuration key as getDeviceUID, so the two give the same device id.
std::string DataServerTools::getUUID() { return config(qel::SDK_CONFIG_DEVICE_ID); }
std::string DataServerTools::getDeviceUID() { return config(qel::SDK_CONFIG_DEVICE_ID); }
std::string DataServerTools::getVerCode() { return config(qel::SDK_CONFIG_VERSION_CODE); }
