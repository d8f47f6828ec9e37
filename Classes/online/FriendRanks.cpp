/*
 * Reads friend profiles and friend scores from JSON text and fetches the scores through Network.
 * FBRoleList splits an array into elements and hands each one, as text, to FBRole, which picks out
 * its own fields. RankList::start sends the request, lets praseJson fill the entries and then
 * sorts them; getRankId reads a place straight from that order.
 */
#include "online/FriendRanks.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "online/Network.h"

namespace {

bool parse(rapidjson::Document& d, const char* json) {
    if (!json) return false;
    // The iterative parser keeps its nesting state off the call stack, so parsing a deeply nested
    // reply does not use up the thread's stack.
    d.Parse<rapidjson::kParseIterativeFlag>(json);
    return !d.HasParseError();
}

std::string textOf(const rapidjson::Value& o, const char* key) {
    auto it = o.FindMember(key);
    if (it == o.MemberEnd() || !it->value.IsString()) return std::string();
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

}  // namespace

FBRole::FBRole(const char* json) { praseJson(json); }

void FBRole::praseJson(const char* json) {
    rapidjson::Document d;
    // Text that fails to parse leaves the fields as they were, while an object lacking "id" or
    // "name" sets that field to empty.
    if (!parse(d, json) || !d.IsObject()) return;
    id_ = textOf(d, "id");
    name_ = textOf(d, "name");
    auto pic = d.FindMember("picture");
    if (pic == d.MemberEnd()) return;
    if (pic->value.IsString()) {
        pictureUrl_.assign(pic->value.GetString(), pic->value.GetStringLength());
    } else if (pic->value.IsObject()) {
        auto data = pic->value.FindMember("data");
        if (data != pic->value.MemberEnd() && data->value.IsObject()) pictureUrl_ = textOf(data->value, "url");
    }
}

FBRoleList::FBRoleList(const char* json) { praseFriendsJson(json); }

bool FBRoleList::praseFriendsJson(const char* json) {
    rapidjson::Document d;
    if (!parse(d, json)) return false;
    if (d.IsObject()) return true;
    if (!d.IsArray()) return false;
    for (const auto& e : d.GetArray()) {
        if (!e.IsObject()) continue;
        rapidjson::StringBuffer sb;
        rapidjson::Writer<rapidjson::StringBuffer> w(sb);
        // FBRole takes only text, so the element is written back out as JSON and parsed a second
        // time.
        e.Accept(w);
        auto role = std::make_unique<FBRole>(sb.GetString());
        roles_[textOf(e, "id")] = std::move(role);
    }
    return true;
}

const FBRole* FBRoleList::getFBRole(const std::string& id) const {
    auto it = roles_.find(id);
    return it == roles_.end() ? nullptr : it->second.get();
}

std::string FBRoleList::jointUids() const {
    std::string out;
    // The order is that of text, not of numbers: ids "7" and "12" give "12,7,".
    for (const auto& [id, role] : roles_) out += id + ",";
    return out;
}

void RankList::start(int leaderboardId, const char* uids) {
    Network::getInstance().requestFaceBookleaderboard(
        leaderboardId, uids ? uids : "",
        [this](engine::HttpClient*, engine::HttpResponse* r) {
            if (r && r->isSucceed() && praseJson(r->getResponseDataString())) {
                // The sort is stable, so friends with equal scores stay in the order of the reply.
                std::stable_sort(entries_.begin(), entries_.end(),
                                 [](const Entry& a, const Entry& b) { return a.second > b.second; });
                if (success_) success_();
            } else if (failure_) {
                failure_();
            }
        },
        life_);
}

bool RankList::praseJson(const std::string& text) {
    rapidjson::Document d;
    if (!parse(d, text.c_str())) return false;
    if (d.IsObject()) return !d.HasMember("erron");
    if (!d.IsArray()) return false;
    // A reply is the whole list: a second reply replaces the first, so no friend is listed twice.
    entries_.clear();
    for (const auto& e : d.GetArray()) {
        if (!e.IsObject()) continue;
        auto score = e.FindMember("score");
        // IsInt refuses text, fractions and numbers beyond 32 bits, so such entries are skipped
        // like a zero score.
        if (score == e.MemberEnd() || !score->value.IsInt() || score->value.GetInt() == 0) continue;
        entries_.emplace_back(textOf(e, "uid"), score->value.GetInt());
    }
    return true;
}

int RankList::getScore(const std::string& uid) const {
    for (const Entry& e : entries_)
        if (e.first == uid) return e.second;
    return 0;
}

int RankList::getRankId(const std::string& uid) const {
    // Equal scores still get different places: 900, 700, 700 rank as 1, 2, 3.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].first == uid) return static_cast<int>(i + 1);
    return 0;
}
