/*
 * Sends game data such as feedback, scores and registrations to a configurable web service and
 * hands the JSON replies to callbacks as typed values. A typical call builds a form, wraps the
 * caller's callback in a ReplyHandler and passes both to send, which judges the reply by its
 * envelope kind; the handler then runs a serverjson parser over the body. Calls guarded by
 * needConfigured fail until initConfig has run, and two of them register the user first. Pending
 * work is tied to the token life_. Pictures, server time and the country look-up build their own
 * requests.
 */
#include "qelCore/online/ServerFunction.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/ParseInt.h"
#include "engine/image/Image.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "qelCore/base/SingletonT.h"
#include "qelCore/tools/UrlEncode.h"

namespace fw {

namespace {

using Value = rapidjson::Value;

std::string setting(const char* key) { return engine::UserDefault::getInstance().getStringForKey(key, std::string()); }

// A text field of a record: a JSON text as it is, a number as its decimal text.
std::string text(const Value& o, const char* key) {
    // Booleans, null, arrays and objects give an empty string, the same as a missing member, so
    // callers cannot tell these cases apart.
    if (!o.IsObject()) return std::string();
    auto it = o.FindMember(key);
    if (it == o.MemberEnd()) return std::string();
    const Value& v = it->value;
    if (v.IsString()) return std::string(v.GetString(), v.GetStringLength());
    if (v.IsInt64()) return std::to_string(v.GetInt64());
    if (v.IsUint64()) return std::to_string(v.GetUint64());
    if (v.IsDouble()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", v.GetDouble());
        return buf;
    }
    return std::string();
}

// A number field of a record: a JSON integer, or a text holding one; 0 otherwise (and out of range).
int number(const Value& o, const char* key) {
    if (!o.IsObject()) return 0;
    auto it = o.FindMember(key);
    if (it == o.MemberEnd()) return 0;
    const Value& v = it->value;
    // A number written with a fraction, even 3.0, is held as a double by the parser and gives 0;
    // the text "12" gives 12.
    if (v.IsInt()) return v.GetInt();
    if (v.IsString()) {
        int n = 0;
        return engine::parseInt(v.GetString(), n, INT32_MIN, INT32_MAX, engine::kIntBlanksBefore) ? n : 0;
    }
    return 0;
}

// A member's JSON text (compact), "" when absent.
std::string rawJson(const Value& o, const char* key) {
    if (!o.IsObject()) return std::string();
    auto it = o.FindMember(key);
    if (it == o.MemberEnd()) return std::string();
    // A string member comes back as its bare text, without quotes or escapes. Other types are
    // written out again without blanks, so { "a" : 1 } becomes {"a":1}.
    if (it->value.IsString()) return std::string(it->value.GetString(), it->value.GetStringLength());
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    it->value.Accept(w);
    return std::string(sb.GetString(), sb.GetSize());
}

std::vector<GoodsData> goodsList(const Value& o, const char* key, const char* type, const char* id, const char* num) {
    std::vector<GoodsData> out;
    if (!o.IsObject()) return out;
    auto it = o.FindMember(key);
    if (it == o.MemberEnd() || !it->value.IsArray()) return out;
    for (const Value& g : it->value.GetArray()) {
        // Entries that are not objects are dropped, while a missing number inside an object
        // becomes 0 and the entry stays.
        if (!g.IsObject()) continue;
        out.push_back({number(g, type), number(g, id), number(g, num)});
    }
    return out;
}

// The reply's "data" array (a reply without one gives an empty list).
template <class T, class Fn>
std::vector<T> eachData(const std::string& body, Fn fill, const char* member = nullptr) {
    std::vector<T> out;
    rapidjson::Document d;
    // The iterative flag makes the parser use its own stack instead of recursion, so deeply nested
    // input does not use up the call stack.
    d.Parse<rapidjson::kParseIterativeFlag>(body.c_str(), body.size());
    if (d.HasParseError() || !d.IsObject()) return out;
    auto it = d.FindMember("data");
    if (it == d.MemberEnd()) return out;
    const Value* arr = &it->value;
    // With a member name the array is looked for one level deeper, as in data -> emails; without
    // one, data itself has to be the array. Any other shape gives an empty list, which callers
    // cannot tell from an empty array.
    if (member) {
        if (!arr->IsObject()) return out;
        auto m = arr->FindMember(member);
        if (m == arr->MemberEnd()) return out;
        arr = &m->value;
    }
    if (!arr->IsArray()) return out;
    out.reserve(arr->Size());
    for (const Value& e : arr->GetArray()) {
        if (!e.IsObject()) continue;
        out.push_back(fill(e));
    }
    return out;
}

// Form fields: every value percent-encoded.
class Form {
public:
    Form& add(const char* key, const std::string& value) {
        // The separator goes in front of a field, so the first field gets it only in the leading
        // form: uid 7 and lid 1 give "uid=7&lid=1", or "&uid=7&lid=1" from leading(). Keys are
        // written unencoded and must therefore be plain words.
        if (!text_.empty() || leadingAmp_) text_ += '&';
        text_ += key;
        text_ += '=';
        text_ += urlEncode(value);
        return *this;
    }
    Form& add(const char* key, long long value) { return add(key, std::to_string(value)); }
    // The gift-code body starts with '&' as the server expects it.
    static Form leading() {
        Form f;
        f.leadingAmp_ = true;
        return f;
    }
    const std::string& str() const { return text_; }

private:
    std::string text_;
    bool leadingAmp_ = false;
};

// Pads to at least two digits, 7 to "07", so that values up to 99 appended to a year keep a fixed
// width.
std::string two(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

}  // namespace

// The word serves both as the member name in getExData and as the plain type field in
// pullRankIncentive. The empty string is the result for a value outside the enumeration.
const char* leaderBoardWord(LeaderBoradType type) {
    switch (type) {
        case LeaderBoradType::AllTime: return "allrak";
        case LeaderBoradType::Month: return "month";
        case LeaderBoradType::Week: return "week";
        case LeaderBoradType::Day: return "day";
    }
    return "";
}

Time Time::now() {
    const std::time_t t = static_cast<std::time_t>(engine::WallClock::nowSeconds());
    std::tm tm{};
    // Converts to the device's local time zone, so the periods built from this time change at
    // local midnight.
    localtime_r(&t, &tm);
    Time out;
    out.year = static_cast<uint16_t>(tm.tm_year + 1900);
    out.month = static_cast<uint8_t>(tm.tm_mon + 1);
    out.day = static_cast<uint8_t>(tm.tm_mday);
    out.hour = static_cast<uint8_t>(tm.tm_hour);
    out.minute = static_cast<uint8_t>(tm.tm_min);
    out.second = static_cast<uint8_t>(tm.tm_sec);
    return out;
}

// Counts weeks from the first Monday of the year, the days before it being week 0. If the year
// starts on a Sunday, its first day has tm_yday 0 and mondayBased 6, so (0 + 7 - 6) / 7 = 0; the
// next day, a Monday, gives (1 + 7 - 0) / 7 = 1.
int Time::toWeek() const {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    // Noon keeps the normalised time within the same day if a daylight saving change shifts it by
    // an hour.
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    std::mktime(&tm);  // fills tm_yday and tm_wday
    const int mondayBased = (tm.tm_wday + 6) % 7;  // 0 on Monday
    return (tm.tm_yday + 7 - mondayBased) / 7;
}

namespace serverjson {

std::vector<ReplyData> parseReplies(const std::string& body) {
    return eachData<ReplyData>(body, [](const Value& e) {
        return ReplyData{text(e, "hashKey"), text(e, "response"), text(e, "reply"), text(e, "time")};
    });
}

std::vector<AnnouncementData> parseAnnouncements(const std::string& body) {
    return eachData<AnnouncementData>(body, [](const Value& e) {
        return AnnouncementData{text(e, "big_title"), text(e, "content"), number(e, "ncatid")};
    });
}

std::vector<LampData> parseLamps(const std::string& body) {
    return eachData<LampData>(body, [](const Value& e) { return LampData{text(e, "content")}; });
}

std::vector<EmailData> parseEmails(const std::string& body) {
    auto fill = [](const Value& e) {
        return EmailData{text(e, "id"), text(e, "eTitle"), text(e, "eContent"), text(e, "efrom"),
                         goodsList(e, "goods", "goods_type", "goods_id", "goods_num")};
    };
    // The mail list is "data" -> "emails"; a reply with the mails right under "data" is read too.
    std::vector<EmailData> mails = eachData<EmailData>(body, fill, "emails");
    // The first pass finds nothing when data is an array, because a member can only be looked up
    // in an object. When data is an object, this second pass finds no array and stays empty, so
    // mails are not listed twice.
    if (mails.empty()) mails = eachData<EmailData>(body, fill);
    return mails;
}

std::vector<ActiveData> parseActivities(const std::string& body) {
    return eachData<ActiveData>(body, [](const Value& e) {
        ActiveData a;
        a.goodsId = number(e, "goods_id");
        a.cgid = number(e, "cgid");
        a.position = number(e, "position");
        a.goodsType = number(e, "goods_type");
        a.goodsNum = number(e, "goods_num");
        a.imgurl = text(e, "imgurl");
        a.saedate = text(e, "saedate");
        a.goods = goodsList(e, "goods", "goods_type", "goods_id", "goods_num");
        return a;
    });
}

std::vector<LevelActivityData> parseLevelActivities(const std::string& body) {
    return eachData<LevelActivityData>(body, [](const Value& e) {
        return LevelActivityData{text(e, "stime"), text(e, "etime"), text(e, "pro_tag"),
                                 goodsList(e, "goods", "goods_type", "goods_id", "goods_num")};
    });
}

std::vector<LeaderBoardData> parseLeaderBoard(const std::string& body) {
    return eachData<LeaderBoardData>(body, [](const Value& e) {
        LeaderBoardData row;
        row.rank = number(e, "r");
        row.uid = text(e, "u");
        row.score = text(e, "s");
        auto it = e.FindMember("i");
        if (it != e.MemberEnd()) {
            // The user info is an object, or an object written into a text.
            rapidjson::Document info;
            const Value* v = &it->value;
            if (v->IsString()) {
                // info is declared outside this branch because v points into it until the row's
                // fields have been copied. A text that does not parse sets v to null, and the row
                // keeps its rank, uid and score without user info.
                info.Parse<rapidjson::kParseIterativeFlag>(v->GetString(), v->GetStringLength());
                v = info.HasParseError() ? nullptr : &info;
            }
            if (v && v->IsObject()) {
                row.countryCode = text(*v, "countryCode");
                row.nick = text(*v, "nick");
                // Reverses what userInfo writes: an embedded JSON value comes back as compact JSON
                // and a plain text as that text.
                row.extraData = rawJson(*v, "extraData");
            }
        }
        return row;
    });
}

// Key 0 holds the rank group and key 1 the score group; config selects which pair of member names
// is read. A group that is missing or not an array gets no key, while an empty array gets a key
// with an empty list.
std::map<int, std::vector<RankIncentiveInfo>> parseRankIncentives(const std::string& body, bool config) {
    std::map<int, std::vector<RankIncentiveInfo>> out;
    rapidjson::Document d;
    d.Parse<rapidjson::kParseIterativeFlag>(body.c_str(), body.size());
    if (d.HasParseError() || !d.IsObject()) return out;
    auto data = d.FindMember("data");
    if (data == d.MemberEnd() || !data->value.IsObject()) return out;
    const char* groups[2] = {config ? "rankLevelInfo" : "rankawak", config ? "scoreLevelInfo" : "scorekawak"};
    for (int key = 0; key < 2; ++key) {
        auto g = data->value.FindMember(groups[key]);
        if (g == data->value.MemberEnd() || !g->value.IsArray()) continue;
        auto& list = out[key];
        for (const Value& e : g->value.GetArray()) {
            if (!e.IsObject()) continue;
            RankIncentiveInfo r;
            r.title = text(e, "rs_title");
            r.desc = text(e, "rs_desc");
            r.ceil = number(e, "rs_ceil");
            r.lower = number(e, "rs_lower");
            r.level = number(e, "rs_level");
            r.surTime = text(e, "sur_time");
            r.misUid = text(e, "mis_uid");
            r.misScore = text(e, "mis_score");
            r.award = goodsList(e, "award", "g_type", "g_id", "g_num");
            // goods is read only when award yields nothing, whether it is missing or empty.
            if (r.award.empty()) r.award = goodsList(e, "goods", "g_type", "g_id", "g_num");
            list.push_back(std::move(r));
        }
    }
    return out;
}

std::vector<CDkeyReward> parseCDkeyRewards(const std::string& body) {
    return eachData<CDkeyReward>(body, [](const Value& e) {
        return CDkeyReward{number(e, "goods_id"), number(e, "goods_num")};
    });
}

// The second part of a pair is the user info as text, whether the reply carries it as a string or
// as an object.
std::vector<std::pair<std::string, std::string>> parseChallenges(const std::string& body) {
    return eachData<std::pair<std::string, std::string>>(
        body, [](const Value& e) { return std::make_pair(text(e, "fuid"), rawJson(e, "fuinfo")); });
}

}  // namespace serverjson

ServerFunction& ServerFunction::getInstance() {
    static ServerFunction* instance = new ServerFunction();  // lives until exit; SingletonT<ServerFunction> reaches it
    return *instance;
}

// Sends nothing: the country look-up is its own call (getCountryCode), off unless a setting turns it on.
ServerFunction::ServerFunction() = default;
ServerFunction::~ServerFunction() = default;

std::string ServerFunction::baseUrl() const {
    std::string base = setting(kBaseUrlKey);
    // The second setting is only a fallback for an empty first one. With both empty the result is
    // empty too, which apiUrl passes on and send reports as a missing address.
    if (base.empty()) {
        base = setting(kGameServerUrlKey);
        if (base.empty()) return std::string();
    }
    // The paths given to apiUrl start without a slash, so the base has to end in one.
    if (base.back() != '/') base += '/';
    return base;
}

std::string ServerFunction::apiUrl(const char* path, bool withAppId) const {
    const std::string base = baseUrl();
    if (base.empty()) return std::string();
    std::string url = base + path;
    if (!withAppId) return url;
    // Some callers' paths already end in "?appid=", which is 7 characters long, and it is added
    // only to the others. api/Index/setUserInfo and api/Section/getAllrs?appid= thus both end in a
    // single ?appid= followed by the encoded id.
    const size_t n = std::char_traits<char>::length(path);
    const bool endsWithAppId = n >= 7 && std::string(path + n - 7) == "?appid=";
    if (!endsWithAppId) url += "?appid=";
    return url + urlEncode(appId_);
}

// Answers through the main-thread queue instead of calling the handler directly, so a refused call
// gets its answer later, as a real request does. The weak token is checked first: once life_ has
// been replaced and the old token is gone, the handler is dropped.
void ServerFunction::failLater(ReplyHandler handler, const std::string& message) {
    engine::runOnMainThread([life = std::weak_ptr<int>(life_), handler = std::move(handler), message]() {
        if (life.expired()) return;
        Reply r;
        r.message = message;
        handler(r);
    });
}

// On false the failure answer is already queued, so the caller has to return without calling the
// handler itself.
bool ServerFunction::needConfigured(const char* what, const ReplyHandler& handler) {
    if (configured_) return true;
    engine::logWarning("ServerFunction: %s before initConfig; nothing sent", what);
    failLater(handler, "not configured");
    return false;
}

// Common path of the form calls. An empty address or an oversized body is answered through
// failLater before a request is created. Otherwise the response callback runs the handler once on
// whichever branch it takes: r.ok tells whether the status matched, and r.message holds the
// reply's error text or a fixed phrase for an earlier failure.
void ServerFunction::send(const std::string& url, bool post, const std::string& body, const char* tag,
                          Envelope envelope, ReplyHandler handler) {
    if (url.empty()) {
        engine::logWarning("ServerFunction: %s: no server address is set; nothing sent", tag);
        failLater(std::move(handler), "no server address");
        return;
    }
    // The body is measured after percent-encoding, so the limit applies to the bytes that would be
    // sent.
    if (body.size() > kMaxBodyBytes) {
        engine::logError("ServerFunction: %s: a body of %zu bytes is over %zu; nothing sent", tag, body.size(),
                         kMaxBodyBytes);
        failLater(std::move(handler), "request too long");
        return;
    }
    engine::HttpClient::getInstance()->setTimeoutForConnect(kConnectTimeoutSeconds);
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl(url);
    request->setRequestType(post ? engine::HttpRequest::Type::Post : engine::HttpRequest::Type::Get);
    if (!body.empty()) request->setRequestData(body);
    request->setTag(tag);
    request->setTimeoutMs(transferTimeoutMs_);
    request->setLifeToken(life_);
    // The tag is copied into a string and the handler moved in, because the callback runs when
    // this method's arguments may be gone.
    request->setResponseCallback([envelope, tag = std::string(tag), handler = std::move(handler)](
                                     engine::HttpClient*, engine::HttpResponse* response) {
        Reply r;
        const long code = response ? response->getResponseCode() : 0;
        const bool second = envelope == Envelope::Second || envelope == Envelope::SecondGiftCode;
        // r.body stays empty here, so list handlers deliver an empty list along with the message.
        if (!response || code != 200) {
            r.message = second ? "network error" : envelope == Envelope::FirstConnect ? "connect timeout"
                                                                                      : "connection timeout";
            if (envelope == Envelope::FirstConnect) {
                engine::log("ServerFunction %s %ld  e: %s", tag.c_str(), code,
                                response ? response->getErrorBuffer().c_str() : "no response");
            }
            handler(r);
            return;
        }
        // Filled before the checks below, so the handler also gets the body of a reply that fails
        // them; list handlers then parse it even with r.ok false.
        r.body = response->getResponseDataString();
        if (envelope == Envelope::FirstConnect) {
            engine::log("ServerFunction %s %ld  e: %s d: %zu bytes", tag.c_str(), code,
                            response->getErrorBuffer().c_str(), r.body.size());
        }
        rapidjson::Document d;
        d.Parse<rapidjson::kParseIterativeFlag>(r.body.c_str(), r.body.size());
        if (d.HasParseError() || !d.IsObject()) {
            r.message = "parse error";
            handler(r);
            return;
        }
        // The First envelopes need a status member to be present at all. For the Second ones a
        // missing status counts as 0 in the comparison below and ends as not ok, with the reply's
        // error text as the message.
        if (!second && !d.HasMember("status")) {
            r.message = "server error";
            handler(r);
            return;
        }
        const int want = envelope == Envelope::SecondGiftCode ? 200 : 1;
        // number accepts the status as an integer or as text, so 1 and "1" both match a wanted 1.
        r.ok = number(d, "status") == want;
        r.message = text(d, "error");
        handler(r);
    });
    engine::HttpClient::getInstance()->send(request);
}

// Builds the JSON that is sent as the uinfo field; registration leaves the extra data out and
// score posts include it.
std::string ServerFunction::userInfo(bool withExtra) const {
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    w.StartObject();
    w.Key("countryCode");
    w.String(countryCode_.c_str(), static_cast<rapidjson::SizeType>(countryCode_.size()));
    w.Key("nick");
    w.String(nickName_.c_str(), static_cast<rapidjson::SizeType>(nickName_.size()));
    if (withExtra) {
        w.Key("extraData");
        rapidjson::Document extra;
        extra.Parse<rapidjson::kParseIterativeFlag>(extraData_.c_str(), extraData_.size());
        // Valid JSON in extraData_ is embedded as a value, anything else as a quoted string:
        // {"a":1} gives "extraData":{"a":1}, while hello gives "extraData":"hello". An empty text
        // is written as an empty string.
        if (!extraData_.empty() && !extra.HasParseError()) {
            extra.Accept(w);
        } else {
            w.String(extraData_.c_str(), static_cast<rapidjson::SizeType>(extraData_.size()));
        }
    }
    w.EndObject();
    return std::string(sb.GetString(), sb.GetSize());
}

std::string ServerFunction::getExData(LeaderBoradType type) { return getExData(type, Time::now()); }

// Makes an object with one member named by the period's word: AllTime gives {"allrak":"allrak"},
// and Month for year 2030 and month 3 gives {"month":"203003"}.
std::string ServerFunction::getExData(LeaderBoradType type, const Time& at) {
    std::string value;
    const std::string year = std::to_string(at.year);
    switch (type) {
        case LeaderBoradType::AllTime: value = "allrak"; break;
        case LeaderBoradType::Month: value = year + two(at.month); break;
        case LeaderBoradType::Week: value = year + two(at.toWeek() + 1); break;
        case LeaderBoradType::Day: value = year + two(at.day + 1); break;
    }
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    w.StartObject();
    w.Key(leaderBoardWord(type));
    w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    w.EndObject();
    return std::string(sb.GetString(), sb.GetSize());
}

void ServerFunction::initConfig(const std::string& appId, const std::string& userId, const std::string& nickName,
                                const std::string& version, LanguageID languageId, const std::string& countryCode,
                                bool registerNow) {
    appId_ = appId;
    userId_ = userId;
    nickName_ = nickName;
    version_ = version;
    languageId_ = languageId;
    countryCode_ = countryCode;
    // Sends nothing unless the look-up setting is on. If it is, the reply may replace
    // countryCode_, and the callback can register the user as well. The pointer to the member
    // stays valid because the shared instance lives until exit.
    getCountryCode(&countryCode_, true);
    // The user id and the nickname stay out of the log.
    engine::log("ServerFunction__ appid:%s uid:%s nickName:%s version:%s languangeID:%d countryCode:%s",
                    appId_.c_str(), userId_.empty() ? "" : "(set)", nickName_.empty() ? "" : "(set)",
                    version_.c_str(), static_cast<int>(languageId_), countryCode_.c_str());
    // Opens the calls guarded by needConfigured; registerUserInfo has no such guard of its own.
    configured_ = true;
    // Skipped without a country code, which is part of the registered user info.
    if (registerNow && !countryCode_.empty() && !registered_) registerUserInfo(nullptr);
}

template <class T, class Parse>
static void deliverList(const std::function<void(bool, const std::string&, const std::vector<T>&)>& done,
                        const std::string& body, bool ok, const std::string& message, Parse parse) {
    // Parses any body that arrived, whatever ok says; an empty body skips the parser and gives an
    // empty list.
    if (!done) return;
    done(ok, message, body.empty() ? std::vector<T>() : parse(body));
}

void ServerFunction::postFeedback(const std::string& response, ResultCallback done) {
    // The handler is built before the configuration check so that a refused call and a real reply
    // reach done the same way. The other guarded calls follow this pattern.
    ReplyHandler h = [done](const Reply& r) { if (done) done(r.ok, r.message); };
    if (!needConfigured("postFeedback", h)) return;
    const std::string body =
        Form().add("uid", userId_).add("nickname", nickName_).add("version", version_).add("response", response).str();
    send(apiUrl("api/Response/addResponse", true), true, body, "feedback", Envelope::First, h);
}

void ServerFunction::pullReply(ListCallback<ReplyData> done) {
    ReplyHandler h = [done](const Reply& r) { deliverList(done, r.body, r.ok, r.message, serverjson::parseReplies); };
    if (!needConfigured("pullReply", h)) return;
    send(apiUrl("api/Response/getResByauid", true), true, Form().add("uid", userId_).str(), "reply", Envelope::First, h);
}

void ServerFunction::pullAnnouncement(ListCallback<AnnouncementData> done) {
    ReplyHandler h = [done](const Reply& r) {
        deliverList(done, r.body, r.ok, r.message, serverjson::parseAnnouncements);
    };
    if (!needConfigured("pullAnnouncement", h)) return;
    send(apiUrl("api/Notice/getNotInfo", true), true, Form().add("lid", languageId_).str(), "announcement",
         Envelope::First, h);
}

void ServerFunction::pullHrLamp(ListCallback<LampData> done) {
    ReplyHandler h = [done](const Reply& r) { deliverList(done, r.body, r.ok, r.message, serverjson::parseLamps); };
    if (!needConfigured("pullHrLamp", h)) return;
    send(apiUrl("api/Hrlamp/getHrLampInfo", true), true, Form().add("lid", languageId_).str(), "hrLamp",
         Envelope::First, h);
}

void ServerFunction::pullEmailData(ListCallback<EmailData> done) {
    ReplyHandler h = [done](const Reply& r) { deliverList(done, r.body, r.ok, r.message, serverjson::parseEmails); };
    if (!needConfigured("pullEmailData", h)) return;
    send(apiUrl("api/Email/getEmailInfo", true), true, Form().add("uid", userId_).add("lid", languageId_).str(),
         "email", Envelope::First, h);
}

void ServerFunction::notifyServerDeleteFeedback(const std::string& hashKey, ResultCallback done) {
    ReplyHandler h = [done](const Reply& r) { if (done) done(r.ok, r.message); };
    if (!needConfigured("notifyServerDeleteFeedback", h)) return;
    send(apiUrl("api/Response/delResInfo", true), true, Form().add("hashKey", hashKey).add("uid", userId_).str(),
         "delete", Envelope::First, h);
}

void ServerFunction::notifyServerDeleteEmail(const std::string& id, ResultCallback done) {
    ReplyHandler h = [done](const Reply& r) { if (done) done(r.ok, r.message); };
    if (!needConfigured("notifyServerDeleteEmail", h)) return;
    send(apiUrl("api/Email/delEmailInfo", true), true, Form().add("uid", userId_).add("id", id).str(), "delete",
         Envelope::First, h);
}

void ServerFunction::pullActiveInfo(ListCallback<ActiveData> done) {
    ReplyHandler h = [done](const Reply& r) {
        deliverList(done, r.body, r.ok, r.message, serverjson::parseActivities);
    };
    if (!needConfigured("pullActiveInfo", h)) return;
    send(apiUrl("api/Active/getActiveInfo", true), true, Form().add("lid", languageId_).str(), "announcement",
         Envelope::First, h);
}

void ServerFunction::pullLevelActivityData(ListCallback<LevelActivityData> done) {
    ReplyHandler h = [done](const Reply& r) {
        deliverList(done, r.body, r.ok, r.message, serverjson::parseLevelActivities);
    };
    if (!needConfigured("pullLevelActivityData", h)) return;
    // There are no form fields: with an empty body send sets no request data, and the app id in
    // the address is the only parameter.
    send(apiUrl("api/Acttg/getActtgInfo", true), true, std::string(), "levelActivity", Envelope::First, h);
}

// Does not go through needConfigured, so the user fields have to be set beforehand. The country
// code and nickname travel as JSON in uinfo, next to the user id.
void ServerFunction::registerUserInfo(ResultCallback done) {
    ReplyHandler h = [this, life = std::weak_ptr<int>(life_), done](const Reply& r) {
        // Only the write to the member depends on the token. done is called either way, which is
        // why the callback that withRegistration passes checks the token itself.
        if (!life.expired() && r.ok) registered_ = true;
        if (done) done(r.ok, r.message);
    };
    send(apiUrl("api/Index/setUserInfo", true), true, Form().add("uinfo", userInfo(false)).add("uid", userId_).str(),
         "registUser", Envelope::FirstConnect, h);
}

// Runs then at once, inside this call, when the user is already registered; otherwise it sends a
// registration and waits for the reply. Calls made before the first success each send their own
// registration. If registration fails, failed gets the message and the postponed work is dropped.
void ServerFunction::withRegistration(std::function<void()> then, ResultCallback failed) {
    if (registered_) {
        then();
        return;
    }
    registerUserInfo([life = std::weak_ptr<int>(life_), then = std::move(then), failed](bool ok, const std::string& m) {
        if (life.expired()) return;
        if (ok) {
            then();
        } else if (failed) {
            failed(false, m);
        }
    });
}

void ServerFunction::postRankScore(const std::string& score, const std::string& tag, LeaderBoradType period,
                                   ResultCallback done, bool isCover, bool sendCover) {
    ReplyHandler h = [done](const Reply& r) { if (done) done(r.ok, r.message); };
    if (!needConfigured("postRankScore", h)) return;
    withRegistration(
        [this, score, tag, period, h, isCover, sendCover]() {
            // The form is put together only once the registration is settled, so it uses the user
            // fields and the period of that moment, not those of the original call.
            Form f;
            f.add("uid", userId_).add("tag", tag).add("score", score).add("uinfo", userInfo(true)).add(
                "type", getExData(period));
            if (sendCover) f.add("iscover", isCover ? 1 : 0);
            send(apiUrl("api/Index/setRaktype", true), true, f.str(), "commitScore", Envelope::FirstConnect, h);
        },
        done);
}

void ServerFunction::pullRankData(const std::string& tag, LeaderBoradType period, int start, int end,
                                  ListCallback<LeaderBoardData> done) {
    ReplyHandler h = [done](const Reply& r) {
        deliverList(done, r.body, r.ok, r.message, serverjson::parseLeaderBoard);
    };
    if (!needConfigured("pullRankData", h)) return;
    const std::string body = Form()
                                 .add("uid", userId_)
                                 .add("tag", tag)
                                 .add("type", getExData(period))
                                 .add("start", start)
                                 .add("end", end)
                                 .str();
    send(apiUrl("api/Index/getUserRakInfo", true), true, body, "commitScore", Envelope::FirstConnect, h);
}

void ServerFunction::postUserDefaultData(const std::string& data, ResultCallback done) {
    ReplyHandler h = [done](const Reply& r) { if (done) done(r.ok, r.message); };
    if (!needConfigured("postUserDefaultData", h)) return;
    withRegistration(
        [this, data, h]() {
            send(apiUrl("api/Index/setUserData", true), true, Form().add("uid", userId_).add("udata", data).str(),
                 "registUser", Envelope::FirstConnect, h);
        },
        done);
}

void ServerFunction::pullUserDefaultData(TextCallback done) {
    ReplyHandler h = [done](const Reply& r) {
        if (!done) return;
        std::string data;
        if (!r.body.empty()) {
            rapidjson::Document d;
            d.Parse<rapidjson::kParseIterativeFlag>(r.body.c_str(), r.body.size());
            // A string under data is passed on as its bare text, another type as compact JSON.
            // rawJson also covers a reply that is not an object and gives an empty text for it.
            if (!d.HasParseError()) data = rawJson(d, "data");
        }
        done(r.ok, r.message, data);
    };
    if (!needConfigured("pullUserDefaultData", h)) return;
    send(apiUrl("api/Index/getUserData", true), true, Form().add("uid", userId_).str(), "registUser",
         Envelope::FirstConnect, h);
}

// The type field is the bare period word here, "month" for instance, while pullRankIncentiveConfig
// sends the object made by getExData. Without a reply body the parser gets an empty text, which
// does not parse and so gives an empty map.
void ServerFunction::pullRankIncentive(const std::string& tag, LeaderBoradType period, IncentiveCallback done) {
    ReplyHandler h = [done](const Reply& r) {
        if (done) done(r.ok, r.message, serverjson::parseRankIncentives(r.body, false));
    };
    const std::string body = Form()
                                 .add("uid", userId_)
                                 .add("tag", tag)
                                 .add("lid", languageId_)
                                 .add("type", leaderBoardWord(period))
                                 .str();
    send(apiUrl("api/Section/getAwardByuid?appid=", true), true, body, "commitScore", Envelope::Second, h);
}

// Sends no uid, so the request is not about one user, and passes true to make the parser read the
// rankLevelInfo and scoreLevelInfo groups.
void ServerFunction::pullRankIncentiveConfig(const std::string& tag, LeaderBoradType period,
                                             IncentiveCallback done) {
    ReplyHandler h = [done](const Reply& r) {
        if (done) done(r.ok, r.message, serverjson::parseRankIncentives(r.body, true));
    };
    const std::string body = Form().add("tag", tag).add("lid", languageId_).add("type", getExData(period)).str();
    send(apiUrl("api/Section/getAllrs?appid=", true), true, body, "commitScore", Envelope::Second, h);
}

void ServerFunction::notifyServerDeleteRankIncentive(const std::string& tag, LeaderBoradType period,
                                                     const std::string& key, ResultCallback done) {
    ReplyHandler h = [done](const Reply& r) { if (done) done(r.ok, r.message); };
    const std::string body =
        Form().add("uid", userId_).add("tag", tag).add("type", getExData(period)).add("key", key).str();
    send(apiUrl("api/Section/delAwardBykey?appid=", true), true, body, "delete", Envelope::Second, h);
}

// suinfo and fuinfo are texts the caller has prepared; they are only percent-encoded here, with no
// check that they hold JSON.
void ServerFunction::postChallengeResult(const std::string& tag, LeaderBoradType period, const std::string& suid,
                                         const std::string& suinfo, const std::string& fuid,
                                         const std::string& fuinfo, ResultCallback done) {
    ReplyHandler h = [done](const Reply& r) { if (done) done(r.ok, r.message); };
    const std::string body = Form()
                                 .add("tag", tag)
                                 .add("type", getExData(period))
                                 .add("suid", suid)
                                 .add("suinfo", suinfo)
                                 .add("fuid", fuid)
                                 .add("fuinfo", fuinfo)
                                 .str();
    send(apiUrl("api/Revenge/fuchou?appid=", true), true, body, "commitScore", Envelope::Second, h);
}

void ServerFunction::pullChallengeRank(const std::string& tag, LeaderBoradType period, ChallengeCallback done) {
    ReplyHandler h = [done](const Reply& r) {
        deliverList(done, r.body, r.ok, r.message, serverjson::parseChallenges);
    };
    // This call has its own address setting and does not fall back to baseUrl. Trailing slashes
    // are stripped because the path appended below starts with one. An empty setting leaves url
    // empty, which send answers with a failure.
    std::string url = setting(kChallengeUrlKey);
    if (!url.empty()) {
        while (!url.empty() && url.back() == '/') url.pop_back();
        url += "/api/Revenge/getRev?appid=" + urlEncode(appId_);
    }
    const std::string body = Form().add("uid", userId_).add("tag", tag).add("type", getExData(period)).str();
    send(url, true, body, "commitScore", Envelope::Second, h);
}

void ServerFunction::getRecordCount(LeaderBoradType period, const std::string& tag, CountCallback done) {
    ReplyHandler h = [done](const Reply& r) {
        if (!done) return;
        int count = 0;
        // send sets ok only after the body has parsed as an object, so the second parse here
        // succeeds too. On a failed call count stays 0.
        if (r.ok) {
            rapidjson::Document d;
            d.Parse<rapidjson::kParseIterativeFlag>(r.body.c_str(), r.body.size());
            auto data = d.IsObject() ? d.FindMember("data") : d.MemberEnd();
            if (d.IsObject() && data != d.MemberEnd()) count = number(data->value, "count");
        }
        done(r.ok, count);
    };
    const std::string body = Form().add("tag", tag).add("type", getExData(period)).str();
    send(apiUrl("api/Index/getRecordCount?appid=", true), true, body, "commitScore", Envelope::First, h);
}

// Bypasses send because the expected reply is a bare decimal number, not a JSON object with a
// status. 0 reports a failure, from a missing address to a body that is not a number, and a
// missing address is answered through the queue like other refused calls.
void ServerFunction::getServerTime(TimeCallback done) {
    const std::string url = apiUrl("api/index/gettime", false);
    auto answer = [done](uint64_t t) {
        if (done) done(t);
    };
    if (url.empty()) {
        engine::runOnMainThread([life = std::weak_ptr<int>(life_), answer]() {
            if (!life.expired()) answer(0);
        });
        return;
    }
    engine::HttpClient::getInstance()->setTimeoutForConnect(kConnectTimeoutSeconds);
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl(url);
    request->setRequestType(engine::HttpRequest::Type::Get);
    request->setTag("serverTime");
    request->setTimeoutMs(transferTimeoutMs_);
    request->setLifeToken(life_);
    request->setResponseCallback([answer](engine::HttpClient*, engine::HttpResponse* response) {
        if (!response || response->getResponseCode() != 200) return answer(0);
        const std::string body = response->getResponseDataString();
        uint64_t t = 0;
        size_t i = 0;
        while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
        const size_t first = i;
        for (; i < body.size() && body[i] >= '0' && body[i] <= '9'; ++i) {
            // Refuses t before the multiplication could overflow: the bound (UINT64_MAX - 9) / 10
            // leaves room for ten times t plus a digit of up to 9.
            if (t > (UINT64_MAX - 9) / 10) return answer(0);
            t = t * 10 + static_cast<uint64_t>(body[i] - '0');
        }
        while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
        // i == first means no digit was read, and i short of the end means other characters
        // follow: " 123 " gives 123, while "12a" and an empty body give 0.
        answer(i == first || i != body.size() ? 0 : t);
    });
    engine::HttpClient::getInstance()->send(request);
}

void ServerFunction::sumbitCDkey(const std::string& code, ListCallback<CDkeyReward> done) {
    ReplyHandler h = [done](const Reply& r) {
        deliverList(done, r.body, r.ok, r.message, serverjson::parseCDkeyRewards);
    };
    // The app id goes into the form body here, so apiUrl is called without it. The SecondGiftCode
    // envelope makes send expect a status of 200 instead of 1.
    const std::string body = Form::leading().add("appid", appId_).add("uid", userId_).add("redcode", code).str();
    send(apiUrl("api/Redcode/authRedCode", false), true, body, "commitScore", Envelope::SecondGiftCode, h);
}

// Returns whether a request was sent, not whether a code was found. out is written when the reply
// arrives, so it has to stay valid until then. It is left unchanged when the request fails or the
// code is rejected.
bool ServerFunction::getCountryCode(std::string* out, bool registerAfter) {
    if (!engine::UserDefault::getInstance().getBoolForKey(kCountryLookupKey, false)) return false;
    const std::string url = setting(kGeoLocationUrlKey);
    if (url.empty()) {
        engine::logWarning("ServerFunction: the country look-up is on but \"%s\" is not set", kGeoLocationUrlKey);
        return false;
    }
    engine::HttpClient::getInstance()->setTimeoutForConnect(kConnectTimeoutSeconds);
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl(url);
    request->setRequestType(engine::HttpRequest::Type::Get);
    request->setTag("getCountryCode");
    request->setTimeoutMs(transferTimeoutMs_);
    request->setLifeToken(life_);
    request->setResponseCallback([this, out, registerAfter](engine::HttpClient*, engine::HttpResponse* response) {
        if (!response) {
            engine::logError("getCountryCode failed ,no Response");
        } else if (!response->isSucceed()) {
            engine::logError("getCountryCode failed : %s", response->getErrorBuffer().c_str());
        } else {
            const std::string body = response->getResponseDataString();
            rapidjson::Document d;
            d.Parse<rapidjson::kParseIterativeFlag>(body.c_str(), body.size());
            if (d.HasParseError()) {
                engine::logError("getCountryCode GetParseError %u\n", static_cast<unsigned>(d.GetParseError()));
                return;
            }
            const std::string code = d.IsObject() ? text(d, "countryCode") : std::string();
            // The code names a flag picture, so only two letters are taken.
            const bool twoLetters = code.size() == 2 && std::isalpha(static_cast<unsigned char>(code[0])) &&
                                    std::isalpha(static_cast<unsigned char>(code[1]));
            if (twoLetters && out) {
                *out = code;
            } else if (!code.empty()) {
                engine::logWarning("getCountryCode: the reply's country code is not two letters; ignored");
            }
        }
        // Also reached when the request failed or the code was rejected; registration then uses
        // the country code held before.
        if (registerAfter) registerUserInfo(nullptr);
    });
    engine::HttpClient::getInstance()->send(request);
    return true;
}

// A limit of 0 is raised to 1, so the newest picture survives the trimming. Keys leave from the
// front, where the oldest download stands: with a, b, c and a new limit of 2, a is removed from
// the texture cache.
void ServerFunction::setMaxCachedImages(size_t n) {
    maxCachedImages_ = std::max<size_t>(n, 1);
    while (cachedKeys_.size() > maxCachedImages_) {
        engine::TextureCache::getInstance().removeTextureForKey(cachedKeys_.front());
        cachedKeys_.pop_front();
    }
}

void ServerFunction::remember(const std::string& key) {
    // An existing entry is taken out first, so a key occurs once and moves to the end when its
    // picture is downloaded again. Setting the unchanged limit afterwards runs the trimming loop.
    cachedKeys_.erase(std::remove(cachedKeys_.begin(), cachedKeys_.end(), key), cachedKeys_.end());
    cachedKeys_.push_back(key);
    setMaxCachedImages(maxCachedImages_);
}

void ServerFunction::resetForTests() {
    // Textures are dropped from the shared cache before the keys are cleared, since the keys are
    // this class's record of the entries it added.
    for (const std::string& k : cachedKeys_) engine::TextureCache::getInstance().removeTextureForKey(k);
    cachedKeys_.clear();
    maxImageBytes_ = 2u << 20;
    maxCachedImages_ = 64;
    appId_.clear();
    userId_.clear();
    nickName_.clear();
    version_.clear();
    languageId_ = kDefaultLanguageID;
    countryCode_ = "WW";
    configured_ = false;
    registered_ = false;
    extraData_.clear();
    transferTimeoutMs_ = 15000;
    // Gives up this object's hold on the old token. Queued failure answers and registration
    // replies keep only weak copies, so they find it expired once no other holder is left.
    life_ = std::make_shared<int>(0);
}

// The address doubles as the cache key. A picture already cached is delivered before this call
// returns, a new one from the response callback, so done has to work in both situations. A failed
// download or decoding is reported as a null texture.
void ServerFunction::cacheImage(const std::string& url, TextureCallback done) {
    if (!done) {
        engine::logError("ServerFunction::cacheImage: no callback for %s", url.c_str());
        return;
    }
    // A hit does not go through remember, so the eviction order follows downloads, not last use.
    if (engine::Texture2D* cached = engine::TextureCache::getInstance().getTextureForKey(url)) {
        done(cached);
        return;
    }
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl(url);
    request->setRequestType(engine::HttpRequest::Type::Get);
    request->setTag("cacheImage");
    request->setTimeoutMs(transferTimeoutMs_);
    request->setLifeToken(life_);
    request->setResponseCallback([this, url, done](engine::HttpClient*, engine::HttpResponse* response) {
        if (!response || !response->isSucceed()) {
            engine::logError("Error buffer: %s", response ? response->getErrorBuffer().c_str() : "no response");
            done(nullptr);
            return;
        }
        const auto& body = response->getResponseData();
        if (body.size() > maxImageBytes_) {
            engine::logError("Error buffer: picture of %zu bytes over the limit of %zu (%s)", body.size(),
                             maxImageBytes_, url.c_str());
            done(nullptr);
            return;
        }
        engine::Image image;
        if (body.empty() || !image.initWithImageData(reinterpret_cast<const uint8_t*>(body.data()), body.size())) {
            engine::logError("Error buffer: not a picture (%s)", url.c_str());
            done(nullptr);
            return;
        }
        engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(image, url);
        // Trimming may run here, before done is called; the limit of at least 1 keeps this newest
        // texture in the cache.
        if (texture) remember(url);
        done(texture);
    });
    engine::HttpClient::getInstance()->send(request);
}

}  // namespace fw
