/*
 * Fills one process-wide table of callable hooks with defaults, which other code replaces by
 * assigning to its members. The flag hooks share a small static record, the card hooks go to
 * UserDefault and the platform hooks to QelSDK. A reset refills the same table, so references to
 * it stay valid.
 */
#include "data/player/PlayerServices.h"

#include "engine/platform/UserDefault.h"
#include "platform/QelSDK.h"

namespace {

struct Defaults {
    bool ads = true;
    bool firstShowFull = false;
    bool music = true;
    bool sound = true;
};

Defaults& defaults() {
    static Defaults d;
    return d;
}

// Assigning an empty table first drops every installed function, so a hook that gets no default
// below would be left empty.
void install(PlayerServices& s) {
    defaults() = Defaults();
    s = PlayerServices();
    s.fireUIEvent = [](const std::string&, bool) {};
    s.getConfig = [](int key) { return QelSDK::getConfig(key); };
    s.getExtraData = [] { return QelSDK::getExtraData(); };
    s.hasRewardAd = [](const std::string& tag) { return QelSDK::hasRewardAd(tag); };
    s.getAdsDisplay = [] { return defaults().ads; };
    s.setAdsDisplay = [](bool v) { defaults().ads = v; };
    s.getIsFirstShowFull = [] { return defaults().firstShowFull; };
    s.setIsFirstShowFull = [](bool v) {
        defaults().firstShowFull = v;
        engine::UserDefault::getInstance().setBoolForKey("firstShowFullAd", v);
    };
    s.getMusicCanPlay = [] { return defaults().music; };
    s.setMusicCanPlay = [](bool v) { defaults().music = v; };
    s.getSoundCanPlay = [] { return defaults().sound; };
    s.setSoundCanPlay = [](bool v) { defaults().sound = v; };
    // The sign-in manager keeps its cards under "FillCheckCard".
    s.getFillCheckCard = [] { return engine::UserDefault::getInstance().getIntegerForKey("FillCheckCard", 0); };
    s.setFillCheckCard = [](int v) { engine::UserDefault::getInstance().setIntegerForKey("FillCheckCard", v); };
    s.saveRoadGift = [] {};
    s.startDayCount = [] { return 1; };
    s.interstitialsToday = [] { return -1; };
    s.setInterstitialsToday = [](int) {};
}

}  // namespace

// The initialiser calls install directly: reset calls get, which would enter this static's
// initialisation again before it had finished.
PlayerServices& PlayerServices::get() {
    static PlayerServices* s = [] {
        auto* p = new PlayerServices();
        install(*p);
        return p;
    }();
    return *s;
}

void PlayerServices::reset() { install(get()); }

// Calling an empty std::function throws, so an event without a handler is dropped here.
void PlayerServices::fire(const std::string& event, bool deferred) {
    auto& f = get().fireUIEvent;
    if (f) f(event, deferred);
}
