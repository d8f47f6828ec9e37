// What the player's saved state asks of its neighbours: the UI refresh events, the platform SDK,
// the ad bridge, the sound switches, the sign-in cards, the road-gift state and the behaviour store.
// The platform SDK hooks call QelSDK; the owners of the other services install their functions here
// at start-up, and until then each hook behaves like a build without that service (ads shown, sounds
// on, sign-in cards under "FillCheckCard", no behaviour store, no UI events).
#pragma once

#include <functional>
#include <string>

struct PlayerServices {
    // Queues (deferred) or runs a named UI refresh event.
    std::function<void(const std::string& event, bool deferred)> fireUIEvent;

    // Platform SDK: configuration value by number, launch extra data, whether a rewarded ad is ready.
    std::function<std::string(int)> getConfig;
    std::function<std::string()> getExtraData;
    std::function<bool(const std::string&)> hasRewardAd;

    // Ad bridge: the ads-display flag and the first-day interstitial flag.
    std::function<bool()> getAdsDisplay;
    std::function<void(bool)> setAdsDisplay;
    std::function<bool()> getIsFirstShowFull;
    std::function<void(bool)> setIsFirstShowFull;

    // Sound manager switches.
    std::function<bool()> getMusicCanPlay;
    std::function<void(bool)> setMusicCanPlay;
    std::function<bool()> getSoundCanPlay;
    std::function<void(bool)> setSoundCanPlay;

    // Sign-in manager's make-up card count.
    std::function<int()> getFillCheckCard;
    std::function<void(int)> setFillCheckCard;

    // Road-gift manager's save.
    std::function<void()> saveRoadGift;

    // Behaviour store: days on which the game was started, and today's interstitials
    // (-1: there is no behaviour store).
    std::function<int()> startDayCount;
    std::function<int()> interstitialsToday;
    std::function<void(int)> setInterstitialsToday;

    static PlayerServices& get();
    // Restores every default (tests).
    static void reset();

    // Helpers that apply the defaults.
    static void fire(const std::string& event, bool deferred = true);
};
