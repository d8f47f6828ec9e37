/*
 * Gives each neighbour of the player state a default and lets other code swap in its own object at
 * run time. Two tables, made on first use, hold the state: pointers to the installed objects, and
 * one default of each kind. Each GameData getter chooses again on every call, so a setter takes
 * effect at the next getter call, while a reference fetched earlier still points at the former
 * object.
 */
#include "data/player/PlayerNeighbours.h"

#include "data/player/GameData.h"
#include "engine/platform/UserDefault.h"
#include "platform/QelSDK.h"

std::string PlayerPlatform::getConfig(int key) { return QelSDK::getConfig(key); }
std::string PlayerPlatform::getExtraData() { return QelSDK::getExtraData(); }
bool PlayerPlatform::hasRewardAd(const std::string& tag) { return QelSDK::hasRewardAd(tag); }

// The getter reads the member alone; the stored key is written here but not read back by this
// class.
void PlayerAdFlags::setIsFirstShowFull(bool on) {
    firstShowFull_ = on;
    engine::UserDefault::getInstance().setBoolForKey("firstShowFullAd", on);
}

int PlayerSignInCards::getFillCheckCard() {
    return engine::UserDefault::getInstance().getIntegerForKey("FillCheckCard", 0);
}

void PlayerSignInCards::setFillCheckCard(int cards) {
    engine::UserDefault::getInstance().setIntegerForKey("FillCheckCard", cards);
}

// ---- GameData's neighbours ----------------------------------------------------------------------

namespace {

// The defaults (made once, never destroyed: a neighbour may be asked while the process ends) and the
// installed neighbours, which outlive the instance GameData::resetInstanceForTests replaces.
struct Neighbours {
    PlayerUIEvents* uiEvents = nullptr;
    PlayerPlatform* platform = nullptr;
    PlayerAdFlags* adFlags = nullptr;
    PlayerSoundSwitches* sound = nullptr;
    PlayerSignInCards* signInCards = nullptr;
    PlayerRoadGift* roadGift = nullptr;
    PlayerBehaviorStore* behaviorStore = nullptr;
};

struct Defaults {
    PlayerUIEvents uiEvents;
    PlayerPlatform platform;
    PlayerAdFlags adFlags;
    PlayerSoundSwitches sound;
    PlayerSignInCards signInCards;
    PlayerRoadGift roadGift;
    PlayerBehaviorStore behaviorStore;
};

Neighbours& installed() {
    static Neighbours* n = new Neighbours();
    return *n;
}

Defaults& defaults() {
    static Defaults* d = new Defaults();
    return *d;
}

// Both arguments are evaluated before the call, so the first getter call makes the defaults even
// when a neighbour is installed.
template <class T>
T& pick(T* installed, T& fallback) {
    return installed ? *installed : fallback;
}

}  // namespace

PlayerUIEvents& GameData::uiEvents() { return pick(installed().uiEvents, defaults().uiEvents); }
PlayerPlatform& GameData::platform() { return pick(installed().platform, defaults().platform); }
PlayerAdFlags& GameData::adFlags() { return pick(installed().adFlags, defaults().adFlags); }
PlayerSoundSwitches& GameData::soundSwitches() { return pick(installed().sound, defaults().sound); }
PlayerSignInCards& GameData::signInCards() { return pick(installed().signInCards, defaults().signInCards); }
PlayerRoadGift& GameData::roadGift() { return pick(installed().roadGift, defaults().roadGift); }
PlayerBehaviorStore& GameData::behaviorStore() {
    return pick(installed().behaviorStore, defaults().behaviorStore);
}

// Only the pointer is kept. An object that goes away before the program ends must first be
// replaced, by null or by another one, or the next getter call would return a reference to a
// destroyed object.
void GameData::setUIEvents(PlayerUIEvents* n) { installed().uiEvents = n; }
void GameData::setPlatform(PlayerPlatform* n) { installed().platform = n; }
void GameData::setAdFlags(PlayerAdFlags* n) { installed().adFlags = n; }
void GameData::setSoundSwitches(PlayerSoundSwitches* n) { installed().sound = n; }
void GameData::setSignInCards(PlayerSignInCards* n) { installed().signInCards = n; }
void GameData::setRoadGift(PlayerRoadGift* n) { installed().roadGift = n; }
void GameData::setBehaviorStore(PlayerBehaviorStore* n) { installed().behaviorStore = n; }

// Assigns into the existing tables, so a reference to a default taken earlier stays valid and sees
// the starting values again. Keys already written to UserDefault keep their values.
void GameData::resetNeighboursForTests() {
    installed() = Neighbours();
    defaults() = Defaults();
}
