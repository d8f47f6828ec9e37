#pragma once
// The social-network friends and their scores from the level service.
//
// FBRole: one friend profile (id, name, picture address) from the social platform's JSON
//   {"id": "12", "name": "Ann", "picture": "https://..."}  or  "picture": {"data": {"url": "https://..."}}
// FBRoleList: the friends by id, and their ids joined for the friends-leaderboard request.
// RankList: the friends' scores (Network::requestFaceBookleaderboard), whose reply is
//   [{"uid": "12", "score": 900}, ...]  (an object holding "erron" is an error reply)
// and the score and place of a user id. Each reply replaces the entries, so a list fetched twice holds each
// friend once. GL thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class FBRole {
public:
    explicit FBRole(const char* json);
    void praseJson(const char* json);

    const std::string& getName() const { return name_; }
    const std::string& getId() const { return id_; }
    const std::string& getPictureUrl() const { return pictureUrl_; }

private:
    std::string name_;
    std::string id_;
    std::string pictureUrl_;
};

class FBRoleList {
public:
    explicit FBRoleList(const char* json);
    // An array of friends (filed by id, a later one of the same id replacing the earlier) or an object
    // (no friends) gives true; anything else false.
    bool praseFriendsJson(const char* json);
    const FBRole* getFBRole(const std::string& id) const;
    // Every friend id in ascending order, each followed by ",".
    std::string jointUids() const;
    size_t size() const { return roles_.size(); }

private:
    std::map<std::string, std::unique_ptr<FBRole>> roles_;
    std::map<std::string, std::unique_ptr<FBRole>> others_;  // kept as the data model has it; nothing fills it
};

class RankList {
public:
    using Entry = std::pair<std::string, int>;

    // Asks the level service for the friends' scores; on a good reply the entries are sorted by score,
    // highest first, and the success function runs; otherwise the failure function. A reply after the list
    // has gone does nothing.
    void start(int leaderboardId, const char* uids);
    // An array: its entries with a non-zero score replace the list (true); an object: true when it holds no
    // "erron" (the list is left); anything else false (the list is left).
    bool praseJson(const std::string& text);
    int getScore(const std::string& uid) const;
    // The 1-based place of the user id; 0 for a user id that is not listed.
    int getRankId(const std::string& uid) const;

    void setSuccessCallback(std::function<void()> fn) { success_ = std::move(fn); }
    void setFailureCallback(std::function<void()> fn) { failure_ = std::move(fn); }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    std::function<void()> success_;
    std::function<void()> failure_;
};
