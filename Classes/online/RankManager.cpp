/*
 * Keeps the player's rank record: picks a nickname and country, logs in, loads the stored record
 * and then the player's rank index. init starts a chain in which each request is sent from the
 * callback of the one before; a login or record reply without a body ends it and leaves userInfo_
 * as it stood. The record is converted to and from JSON here, and small readers take single values
 * out of a reply's "data" member. Level and star totals come from LevelManager.
 */
#include "online/RankManager.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "data/analytics/AnalyticsPlatform.h"
#include "data/analytics/RDBehaviorData.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/LevelManager.h"
#include "engine/base/Random.h"
#include "engine/network/HttpResponse.h"
#include "engine/platform/FileUtils.h"
#include "engine/xml/SaxParser.h"
#include "online/DataServerTools.h"
#include "qelCore/base/SingletonT.h"

namespace qel {

namespace {

// The names of "rank/name.xml": from the root's first "Name" child on, the "name" of it and of every
// following sibling.
class NameList : public engine::SaxDelegate {
public:
    std::vector<std::string> names;
    void startElement(const std::string& name, const engine::XmlAttributes& a) override {
        ++depth_;
        // The root counts as depth 1, so only its direct children pass; an element nested inside a
        // "Name" is at depth 3 and is ignored.
        if (depth_ != 2) return;
        if (!started_ && name != "Name") return;
        started_ = true;
        const std::string* v = a.find("name");
        if (v && !v->empty()) names.push_back(*v);
    }
    void endElement(const std::string&) override { --depth_; }
    void textHandler(const std::string&) override {}

private:
    int depth_ = 0;
    bool started_ = false;
};

// A response that succeeded with a body.
bool hasBody(engine::HttpResponse* r) { return r && r->isSucceed() && !r->getResponseData().empty(); }

// The reply's "data" member, or null.
const rapidjson::Value* dataOf(rapidjson::Document& d, engine::HttpResponse* r) {
    if (!hasBody(r)) return nullptr;
    const std::string body = r->getResponseDataString();
    // The returned pointer points into d, so the caller must keep the document alive while it
    // reads the value. The body may go, because this parse copies its strings into d.
    d.Parse<rapidjson::kParseIterativeFlag>(body.c_str(), body.size());
    if (d.HasParseError() || !d.IsObject()) return nullptr;
    auto it = d.FindMember("data");
    return it == d.MemberEnd() ? nullptr : &it->value;
}

std::string deviceUid() { return DataServerTools::getDeviceUID(); }

}  // namespace

RankManager& RankManager::getInstance() {
    static RankManager* instance = new RankManager();  // lives until exit; fw::SingletonT<RankManager> reaches it
    return *instance;
}

void RankManager::reset() {
    userInfo_ = RankInfo();
    rankList_.clear();
}

std::vector<std::string> RankManager::getRandNameVec() {
    auto& files = engine::FileUtils::getInstance();
    if (!files.isFileExist(kNameFile)) return {};
    NameList list;
    engine::SaxParser parser(&list);
    // A parse error drops the names gathered before it too; init then falls back to a numbered
    // "Player" name.
    if (!parser.parse(files.getStringFromFile(kNameFile))) return {};
    return list.names;
}

std::vector<std::string> RankManager::parseLaudVec(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // Empty pieces are skipped: "a,,b," gives "a" and "b". After a trailing comma start equals the
    // text's size, which find accepts, and the loop ends there.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const size_t end = comma == std::string::npos ? text.size() : comma;
        if (end > start) out.push_back(text.substr(start, end - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

RankInfo RankManager::parseUserDefaultJson(const std::string& json) { return parseUserDefaultJson(json, RankInfo()); }

RankInfo RankManager::parseUserDefaultJson(const std::string& json, const RankInfo& onto) {
    // Starts from a copy of onto and overwrites only the fields present with the expected type, so
    // a partial record keeps the rest and an unreadable one returns onto unchanged.
    RankInfo info = onto;
    rapidjson::Document d;
    d.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (d.HasParseError() || !d.IsObject()) return info;
    auto data = d.FindMember("data");
    if (data == d.MemberEnd() || !data->value.IsObject()) return info;
    // The record lies in "data" under the player's own id, so user_ID must be set by the login
    // before this can find anything.
    const std::string& uid = DataServerTools::user_ID;
    auto rec = data->value.FindMember(rapidjson::StringRef(uid.c_str(), uid.size()));
    if (rec == data->value.MemberEnd() || !rec->value.IsObject()) return info;
    const rapidjson::Value& r = rec->value;
    auto str = [&r](const char* k, std::string& out) {
        auto it = r.FindMember(k);
        if (it != r.MemberEnd() && it->value.IsString()) out.assign(it->value.GetString(), it->value.GetStringLength());
    };
    // Fractions are cut toward zero, 7.9 giving 7. A value beyond the range of long long becomes
    // 0, since converting it directly would be undefined; a whole number too wide for the field
    // keeps its low bits, so 4294967301 read into a 32-bit count gives 5.
    auto num = [&r](const char* k, auto& out) {
        auto it = r.FindMember(k);
        if (it == r.MemberEnd() || !it->value.IsNumber()) return;
        const double v = it->value.GetDouble();
        using T = std::decay_t<decltype(out)>;
        // The integer value, cut to the field's width.
        const long long whole = v >= -9.2e18 && v <= 9.2e18 ? static_cast<long long>(v) : 0;
        out = static_cast<T>(whole);
    };
    str("Country", info.country);
    str("Nickname", info.nickname);
    num("Unlocklv", info.unlockLevel);
    num("Stars", info.stars);
    num("Towerlv", info.towerLevel);
    num("Lauds", info.lauds);
    auto gift = r.FindMember("FBgift");
    if (gift != r.MemberEnd() && gift->value.IsBool()) info.fbGift = gift->value.GetBool();
    std::string lauds;
    auto lv = r.FindMember("Laudvec");
    if (lv != r.MemberEnd() && lv->value.IsString()) info.laudVec = parseLaudVec(lv->value.GetString());
    for (int n = 0; n <= kMaxItemNumber; ++n) {
        const std::string key = "Item_" + std::to_string(n);
        auto it = r.FindMember(rapidjson::StringRef(key.c_str(), key.size()));
        // Checked before num is called, because num leaves count at 0 for a missing item and that
        // 0 would then overwrite the count taken from onto.
        if (it == r.MemberEnd() || !it->value.IsNumber()) continue;
        int32_t count = 0;
        num(key.c_str(), count);
        info.items[n] = count;
    }
    return info;
}

// Writes the bare record, without the "data" and user id levels that parseUserDefaultJson looks
// through. userId and rankIdx are not part of it.
std::string RankManager::setUpUserDefaultJson(const RankInfo& info) {
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    auto s = [&w](const std::string& v) { w.String(v.c_str(), static_cast<rapidjson::SizeType>(v.size())); };
    w.StartObject();
    w.Key("Country");
    s(info.country);
    w.Key("Nickname");
    s(info.nickname);
    w.Key("Unlocklv");
    w.Uint(info.unlockLevel);
    w.Key("Stars");
    w.Uint(info.stars);
    w.Key("Towerlv");
    w.Uint(info.towerLevel);
    w.Key("Lauds");
    w.Int(info.lauds);
    w.Key("FBgift");
    w.Bool(info.fbGift);
    std::string joined;
    for (const std::string& l : info.laudVec) {
        // Empty entries are left out, as parseLaudVec does on reading: "a", "", "b" becomes "a,b".
        // An entry must hold no comma itself, or it would come back as two.
        if (l.empty()) continue;
        if (!joined.empty()) joined += ',';
        joined += l;
    }
    w.Key("Laudvec");
    s(joined);
    for (const auto& [n, count] : info.items) {
        const std::string key = "Item_" + std::to_string(n);
        w.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
        w.Int(count);
    }
    w.EndObject();
    return std::string(sb.GetString(), sb.GetSize());
}

// Only a whole number within 32 bits counts: {"data": 12} gives 12, while "12" as text, 12.5 or a
// failed response gives def.
int RankManager::parseIntData(engine::HttpClient*, engine::HttpResponse* response, int def) {
    rapidjson::Document d;
    const rapidjson::Value* v = dataOf(d, response);
    return v && v->IsInt() ? v->GetInt() : def;
}

bool RankManager::parseBoolData(engine::HttpClient*, engine::HttpResponse* response, bool def) {
    rapidjson::Document d;
    const rapidjson::Value* v = dataOf(d, response);
    return v && v->IsBool() ? v->GetBool() : def;
}

std::string RankManager::parseStringData(engine::HttpClient*, engine::HttpResponse* response, const std::string& def) {
    rapidjson::Document d;
    const rapidjson::Value* v = dataOf(d, response);
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : def;
}

// Level 50 still belongs to "1_50" and level 51 starts "51_150", which also takes every higher
// level.
std::string RankManager::getRankTag(unsigned short level) {
    return DataServerTools::getAPPID() + (level <= 50 ? "1_50" : "51_150");
}

unsigned RankManager::dataToPost() {
    LevelManager* levels = LevelManager::getInstance();
    if (!levels) return 0;
    const unsigned level = static_cast<unsigned>(levels->currentLevel) & 0xFFFFu;
    const unsigned stars = static_cast<unsigned>(levels->countTotalStarNum()) & 0xFFFFu;
    // Packs the level into the upper 16 bits and the stars into the lower 16: level 3 with 45
    // stars gives 3 * 65536 + 45 = 196653. The masks above keep a large star count from spilling
    // into the level.
    return (level << 16) + stars;
}

void RankManager::init() {
    RDBehaviorData* store = UserBehaviorAnalyze::getInstance().getBehaviorData();
    std::string nick = store ? store->displayName() : std::string();
    // A saved display name wins. A name picked here is stored when there is a store, so later
    // starts find it instead of drawing another.
    if (nick.empty()) {
        const std::vector<std::string> names = getRandNameVec();
        if (names.empty()) {
            // The added 1 moves the range off zero: a remainder of 41 gives "Player42".
            nick = "Player" + std::to_string(engine::crand() % 100000 + 1);
        } else {
            nick = names[static_cast<size_t>(engine::crand()) % names.size()];
        }
        if (store) store->setDisplayName(nick);
    }
    std::string country;
    const auto result = analyticsPlatform().getConfig(SDK_CONFIG_COUNTRY, country);
    // Results other than Missing and Text leave the country as it was.
    if (result == AnalyticsPlatform::ConfigResult::Missing) {
        userInfo_.country = "{}";
    } else if (result == AnalyticsPlatform::ConfigResult::Text) {
        userInfo_.country = country;
    }
    userInfo_.nickname = nick;
    // Nickname and country are set before this call because the record reply is merged over them.
    // The callback holds a plain this, so the manager must outlive the reply, as the one from
    // getInstance does.
    DataServerTools::login(DataServerTools::None, std::string(),
                           [this](engine::HttpClient*, engine::HttpResponse* r) { onLogin(r); });
}

void RankManager::onLogin(engine::HttpResponse* response) {
    if (!hasBody(response)) return;
    if (!DataServerTools::initUserID(response->getResponseDataString())) return;
    DataServerTools::requestServerTime([this]() {
        // Copied because the replies come later; the requests and the stored userId then keep the
        // same id throughout.
        const std::string user = DataServerTools::user_ID;
        DataServerTools::requestAllJsonData(
            user, deviceUid(), kRecordKey, [this, user](engine::HttpClient*, engine::HttpResponse* r) {
                if (!hasBody(r)) return;
                // The reply is read over the player's record, so a new player's chosen nickname and
                // country stay when the server has no record yet.
                RankInfo parsed = parseUserDefaultJson(r->getResponseDataString(), userInfo_);
                // The parser does not fill userId, so it is set before the record replaces
                // userInfo_.
                parsed.userId = user;
                userInfo_ = parsed;
                // Sent only after the record is in place, since the tag depends on the loaded
                // unlock level: 60 asks for the "51_150" list.
                DataServerTools::requestUserRankIdx(
                    user, deviceUid(), getRankTag(userInfo_.unlockLevel),
                    [this](engine::HttpClient* c, engine::HttpResponse* rr) {
                        // A reply without a whole number in "data" gives index 0; others are cut
                        // to 16 bits.
                        userInfo_.rankIdx = static_cast<int16_t>(parseIntData(c, rr, 0));
                    });
            });
    });
}

void RankManager::updateData(const std::string& user, const char* key, const std::string& json) {
    // The key is copied into a string because the upload runs in a later callback, when the
    // caller's pointer may no longer be valid.
    const std::string k = key ? key : "";
    DataServerTools::requestServerTime([user, k, json]() {
        // No callback is passed, so the caller does not learn whether the upload worked.
        DataServerTools::uploadJsonData(user, deviceUid(), k, json, kRecordExpireSeconds, nullptr);
    });
}

void RankManager::pullData(const std::string& user, const char* key, const char* field, std::function<void()> done) {
    const std::string k = key ? key : "";
    const std::string f = field ? field : "";
    DataServerTools::requestServerTime([user, k, f, done = std::move(done)]() {
        DataServerTools::requestJsonData(user, deviceUid(), k, f, [done](engine::HttpClient*, engine::HttpResponse* r) {
            // done learns only that a body came, not what it holds, and it does not run when the
            // request fails or the body is empty.
            if (hasBody(r) && done) done();
        });
    });
}

}  // namespace qel
