// Test doubles of the player data's neighbours (data/player/PlayerNeighbours.h). Whatever a double
// does not override keeps the default's behaviour.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <functional>
#include <vector>

#include "data/player/GameData.h"

namespace gdtest {

struct FiredEvent {
    std::string name;
    bool deferred;
};

// Records every UI refresh event the player data fires.
class RecordingUIEvents : public PlayerUIEvents {
public:
    explicit RecordingUIEvents(std::vector<FiredEvent>& out) : out_(out) {}
    void fire(const std::string& event, bool deferred) override { out_.push_back({event, deferred}); }

private:
    std::vector<FiredEvent>& out_;
};

// A platform SDK without configuration: config values come from `config` (empty when missing); the
// launch extra data and the rewarded ads are the SDK's own unless `extraData` / `readyAds` are set.
class FakePlatform : public PlayerPlatform {
public:
    std::map<int, std::string> config;
    std::optional<std::string> extraData;
    std::optional<std::set<std::string>> readyAds;

    std::string getConfig(int key) override {
        auto it = config.find(key);
        return it == config.end() ? std::string() : it->second;
    }
    std::string getExtraData() override { return extraData ? *extraData : PlayerPlatform::getExtraData(); }
    bool hasRewardAd(const std::string& tag) override {
        return readyAds ? readyAds->count(tag) > 0 : PlayerPlatform::hasRewardAd(tag);
    }
};

// The ad bridge's flags held in plain fields.
class FakeAdFlags : public PlayerAdFlags {
public:
    bool adsDisplay = true;
    bool firstShowFull = false;
    bool getAdsDisplay() override { return adsDisplay; }
    void setAdsDisplay(bool on) override { adsDisplay = on; }
    bool getIsFirstShowFull() override { return firstShowFull; }
    void setIsFirstShowFull(bool on) override { firstShowFull = on; }
};

// A behaviour store held in plain fields; setInterstitialsToday writes `stored`.
class FakeBehaviorStore : public PlayerBehaviorStore {
public:
    int days = 1;
    int interstitials = -1;
    int stored = 0;
    int startDayCount() override { return days; }
    int interstitialsToday() override { return interstitials; }
    void setInterstitialsToday(int count) override { stored = count; }
};

// A road-gift save that runs a test's action.
class FakeRoadGift : public PlayerRoadGift {
public:
    std::function<void()> onSave;
    void saveRoadGift() override {
        if (onSave) onSave();
    }
};

}  // namespace gdtest
