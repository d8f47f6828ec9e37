#pragma once
// qel::RankInfo and qel::RankManager: the player's own ranking record, the list of ranking rows, and the
// exchange of the player's record with the data server (DataServerTools). The record lives on the data
// server as one JSON object per user under the hash key "UserDefault"; its reply reads
//   {"data": {"<user id>": {"Country": "US", "Nickname": "...", "Unlocklv": 12, "Stars": 30, "Towerlv": 0,
//                           "Lauds": 4, "FBgift": false, "Laudvec": "a,b", "Item_0": 3, ...}}}
// Nothing is saved locally. GL thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
class HttpClient;
class HttpResponse;
}  // namespace engine

namespace qel {

struct RankInfo {
    std::string userId;
    int16_t rankIdx = 0;
    std::string country = "WW";
    std::string nickname;
    uint16_t unlockLevel = 0;
    uint16_t stars = 0;
    uint16_t towerLevel = 0;
    int32_t lauds = 0;
    bool fbGift = false;
    std::map<int32_t, int32_t> items;  // item number 0..16 -> count
    std::vector<std::string> laudVec;
};

class RankManager {
public:
    static constexpr const char* kRecordKey = "UserDefault";
    static constexpr const char* kNameFile = "rank/name.xml";
    static constexpr int kRecordExpireSeconds = 604800;
    static constexpr int kMaxItemNumber = 16;

    static RankManager& getInstance();

    // Fixes the nickname and the country, then logs in to the data server and pulls the player's record
    // and rank index (the login chain).
    void init();

    static std::vector<std::string> getRandNameVec();
    // The record in the reply under the logged-in user id, over a record with the initial values.
    static RankInfo parseUserDefaultJson(const std::string& json);
    // The same over a given record: only the fields the reply holds change.
    static RankInfo parseUserDefaultJson(const std::string& json, const RankInfo& onto);
    static std::string setUpUserDefaultJson(const RankInfo& info);
    static std::vector<std::string> parseLaudVec(const std::string& text);

    // The reply's "data" member as an integer, a boolean or a text; def on a failed or empty reply, a
    // body that is no JSON object, or a missing or differently typed "data".
    static int parseIntData(engine::HttpClient* client, engine::HttpResponse* response, int def);
    static bool parseBoolData(engine::HttpClient* client, engine::HttpResponse* response, bool def);
    static std::string parseStringData(engine::HttpClient* client, engine::HttpResponse* response,
                                       const std::string& def);

    static std::string getRankTag(unsigned short level);
    static unsigned dataToPost();
    static unsigned getLevelData(unsigned packed) { return packed >> 16; }
    static unsigned getStarsData(unsigned packed) { return packed & 0xFFFFu; }

    void updateData(const std::string& user, const char* key, const std::string& json);
    void pullData(const std::string& user, const char* key, const char* field, std::function<void()> done);

    RankInfo& getUserInfo() { return userInfo_; }
    const std::vector<RankInfo>& getRankList() const { return rankList_; }
    // The ranking rows (the host's viewer and tests fill them from recorded replies).
    void setRankList(std::vector<RankInfo> rows) { rankList_ = std::move(rows); }
    // Back to the initial values (tests).
    void reset();

private:
    void onLogin(engine::HttpResponse* response);

    RankInfo userInfo_;
    std::vector<RankInfo> rankList_;
};

}  // namespace qel
