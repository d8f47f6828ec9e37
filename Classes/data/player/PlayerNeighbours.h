// What the player's saved state asks of its neighbours, one small interface per neighbour: the UI
// refresh events, the platform SDK, the ad bridge, the sound switches, the sign-in cards, the road-gift
// state and the behaviour store. GameData holds one of each (GameData::uiEvents() ..., set... installs,
// not owned, null restores the default); the neighbour that owns the state installs its own when it is
// made, app/ installs the sound manager's and the UI manager's. Until then each default behaves like a
// build without that service: no UI events, the platform SDK asked directly, ads shown, sounds on,
// sign-in cards under "FillCheckCard", no road-gift save and no behaviour store.
#pragma once

#include <string>

// Queues (deferred) or runs a named UI refresh event. Default: nothing happens.
class PlayerUIEvents {
public:
    virtual ~PlayerUIEvents() = default;
    virtual void fire(const std::string& event, bool deferred = true) {}
};

// The platform SDK: a configuration value by number, the launch's extra data, whether a rewarded ad
// is ready. Default: QelSDK.
class PlayerPlatform {
public:
    virtual ~PlayerPlatform() = default;
    virtual std::string getConfig(int key);
    virtual std::string getExtraData();
    virtual bool hasRewardAd(const std::string& tag);
};

// The ad bridge's ads-display flag and first-day interstitial flag. Default: kept here (ads shown, no
// first-day interstitial), the first-day flag also saved under "firstShowFullAd".
class PlayerAdFlags {
public:
    virtual ~PlayerAdFlags() = default;
    virtual bool getAdsDisplay() { return ads_; }
    virtual void setAdsDisplay(bool on) { ads_ = on; }
    virtual bool getIsFirstShowFull() { return firstShowFull_; }
    virtual void setIsFirstShowFull(bool on);

private:
    bool ads_ = true;
    bool firstShowFull_ = false;
};

// The sound manager's music and sound switches. Default: kept here, both on.
class PlayerSoundSwitches {
public:
    virtual ~PlayerSoundSwitches() = default;
    virtual bool getMusicCanPlay() { return music_; }
    virtual void setMusicCanPlay(bool on) { music_ = on; }
    virtual bool getSoundCanPlay() { return sound_; }
    virtual void setSoundCanPlay(bool on) { sound_ = on; }

private:
    bool music_ = true;
    bool sound_ = true;
};

// The sign-in manager's make-up card count. Default: the saved "FillCheckCard".
class PlayerSignInCards {
public:
    virtual ~PlayerSignInCards() = default;
    virtual int getFillCheckCard();
    virtual void setFillCheckCard(int cards);
};

// The road-gift manager's save. Default: nothing to save.
class PlayerRoadGift {
public:
    virtual ~PlayerRoadGift() = default;
    virtual void saveRoadGift() {}
};

// The behaviour store: days on which the game was started, and today's interstitials (-1: there is
// no behaviour store). Default: one day, no store.
class PlayerBehaviorStore {
public:
    virtual ~PlayerBehaviorStore() = default;
    virtual int startDayCount() { return 1; }
    virtual int interstitialsToday() { return -1; }
    virtual void setInterstitialsToday(int count) {}
};
