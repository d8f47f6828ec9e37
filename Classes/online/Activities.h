#pragma once
// Timed server activities from the level service (Network::synActivityInfo).
//
// An Activity is one timed offer: an icon and a picture fetched from addresses, a countdown in seconds with
// begin, update and end functions, a pay id and a goods list. Its JSON:
//   {"location": 1, "countDown": 3600, "payid": 104, "iconurl": "https://...", "picurl": "https://...",
//    "goods": [{"id": 0, "count": 500}]}
// ActivityManager keeps one Activity per screen location and checks every 10 s until every activity's
// pictures are loaded. Pictures come only from https hosts listed in the setting
// "Server.ActivityPictureHosts" (comma-separated; empty: none), at most kMaxPictureBytes each, and must
// decode as a picture. A picture that fails is tried again at most kMaxPictureRetries times, 10 s, 20 s and
// 40 s later; the checks stop when nothing is missing or every retry is spent. The activity list itself is
// asked again only while no list has arrived (at most kMaxListRetries times). GL thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/network/HttpClient.h"
#include "engine/network/HttpResponse.h"

namespace engine {
class Texture2D;
}

class Activity {
public:
    struct Goods {
        int id = 0;
        int count = 0;
    };
    using Fetcher = std::function<void(const std::string& url, engine::HttpResponseCallback done)>;

    static constexpr size_t kMaxPictureBytes = 2u << 20;
    static constexpr int kMaxPictureRetries = 3;
    static constexpr const char* kPictureHostsKey = "Server.ActivityPictureHosts";

    explicit Activity(const std::string& json);
    ~Activity();
    Activity(const Activity&) = delete;
    Activity& operator=(const Activity&) = delete;

    bool praseJson(const std::string& json);
    bool isValid() const { return valid_; }
    // Sends the requests of the pictures still missing (refused addresses are not sent).
    void start();
    // The picture is loaded and, for location 1, the icon too.
    bool isDone() const;
    // Whether a missing picture may still be tried again at the check of that number (10 s each).
    bool retryDue(int check);
    bool retriesSpent() const { return attempts_ > kMaxPictureRetries; }

    // The begin function runs at once when the countdown is running; update gets the seconds left.
    void setTimeBeginCallback(std::function<void()> fn);
    void setTimeOverCallback(std::function<void()> fn) { timeOver_ = std::move(fn); }
    void setTimeUpdateCallback(std::function<void(int)> fn) { timeUpdate_ = std::move(fn); }

    int getLocation() const { return location_; }
    int getPayId() const { return payId_; }
    int getCountDown() const { return countDown_; }
    const std::vector<Goods>& getGoods() const { return goods_; }
    engine::Texture2D* getIconTexture() const { return icon_; }
    engine::Texture2D* getPicTexture() const { return pic_; }
    const std::string& getIconKey() const { return iconKey_; }
    const std::string& getPicKey() const { return picKey_; }

    // Replaces how pictures are fetched (tests); an empty function restores Network::downloadImage.
    static void setFetcher(Fetcher fetcher);

private:
    void tick();
    void fetch(const std::string& url, const std::string& key, bool icon);

    engine::Texture2D* icon_ = nullptr;
    engine::Texture2D* pic_ = nullptr;
    std::string picUrl_;
    int location_ = 0;
    int payId_ = 0;
    std::string iconUrl_;
    std::string iconKey_;
    std::string picKey_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    int countDown_ = 0;
    std::function<void()> timeBegin_;
    std::function<void()> timeOver_;
    std::function<void(int)> timeUpdate_;
    std::vector<Goods> goods_;
    bool valid_ = false;
    bool running_ = false;
    int attempts_ = 0;
    int nextCheck_ = 0;
};

class ActivityManager {
public:
    static constexpr float kCheckSeconds = 10.f;
    static constexpr int kMaxListRetries = 3;

    ActivityManager();
    ~ActivityManager();

    void start();
    void download();
    // The activity list reply: an array of activities, or an object without "erron" (no activities).
    bool praseJson(const std::string& text);
    bool isDone() const;
    bool isDone(int location) const;
    bool isPolling() const { return polling_; }

    engine::Texture2D* getIconTexture(int location) const;
    engine::Texture2D* getPicTexture(int location) const;
    int getPayId(int location) const;
    std::vector<Activity::Goods> getGoodsList(int location) const;
    void registerTimeBeginCallBack(int location, std::function<void()> fn);
    void registerTimeOverCallBack(int location, std::function<void()> fn);
    void registerTimeUpdateCallBack(int location, std::function<void(int)> fn);
    size_t size() const { return activities_.size(); }

private:
    void check();
    Activity* find(int location) const;

    std::map<int, std::unique_ptr<Activity>> activities_;
    std::vector<std::string> pendingList_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    bool listArrived_ = false;
    bool polling_ = false;
    int listRetries_ = 0;
    int checks_ = 0;
};
