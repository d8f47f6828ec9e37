/*
 * Keeps the sale cycle of one offer: a cycle starts on the first menu query after the offer is
 * marked valid, and day and second stamps then decide whether it may pop up or be bought. The
 * queries work on fields in memory, so loadBeginnerGift has to run first. Day counts and the day's
 * interstitial count come from GameData's behaviour store.
 */
#include "data/player/BeginnerGiftConfig.h"

#include <memory>

#include "data/player/GameData.h"
#include "data/player/SaveText.h"
#include "engine/base/Clock.h"
#include "engine/platform/UserDefault.h"

namespace {
std::unique_ptr<BeginnerGiftConfig>& instance() {
    static std::unique_ptr<BeginnerGiftConfig> c = std::make_unique<BeginnerGiftConfig>();
    return c;
}
int nowSeconds() { return static_cast<int>(engine::WallClock::nowSeconds()); }
}  // namespace

BeginnerGiftConfig& BeginnerGiftConfig::getInstance() { return *instance(); }

void BeginnerGiftConfig::resetInstanceForTests() { instance() = std::make_unique<BeginnerGiftConfig>(); }

int BeginnerGiftConfig::startDayCount() {
    return GameData::behaviorStore().startDayCount();
}

bool BeginnerGiftConfig::isPopInMainMenu() {
    if (popFlag) return true;
    // A start day of 0 means no cycle yet, so once this call has started one, later calls answer
    // false unless popFlag is set.
    if (bought || !valid || startDay != 0) return false;
    startDay = startDayCount();
    startTime = nowSeconds();
    lastShownDay = startDay;
    saveBeginnerGift();
    return true;
}

void BeginnerGiftConfig::setLastPopBeginnerGiftDays() {
    popFlag = false;
    lastShownDay = startDayCount();
    saveBeginnerGift();
}

int BeginnerGiftConfig::getOverplusTimestamp() const {
    // Summed in 64 bits so a late stamp cannot overflow. Start 1000 and now 4000 leave 600; a
    // window that has passed gives zero or less.
    return static_cast<int>(static_cast<int64_t>(startTime) + kWindowSeconds - nowSeconds());
}

void BeginnerGiftConfig::loadBeginnerGift() {
    auto& ud = engine::UserDefault::getInstance();
    bought = ud.getBoolForKey("BeginnerGiftAlreadyBuy", false);
    valid = ud.getBoolForKey("BeginnerGiftVaild", false);
    startDay = ud.getIntegerForKey("BeginnerGiftStartDays", 0);
    startTime = ud.getIntegerForKey("BeginnerGiftTimestamp", 0);
    lastShownDay = ud.getIntegerForKey("BeginnerGiftLastPopDays", 0);
    const int ads = GameData::behaviorStore().interstitialsToday();
    interstitialsToday = ads < 0 ? 0 : ads;
    const int days = startDayCount();
    // A cycle begun on day 10 restarts on day 24 (14 > 13). The start time is left alone, so the
    // hour stays spent until setBeginnerGiftTimestamp runs.
    if (!bought && startDay != 0 && days - startDay > 13) {
        startDay = days;
        ud.setIntegerForKey("BeginnerGiftStartDays", startDay);
        savetext::commit();
    }
}

void BeginnerGiftConfig::saveBeginnerGift() {
    auto& ud = engine::UserDefault::getInstance();
    ud.setBoolForKey("BeginnerGiftAlreadyBuy", bought);
    ud.setBoolForKey("BeginnerGiftVaild", valid);
    ud.setIntegerForKey("BeginnerGiftStartDays", startDay);
    ud.setIntegerForKey("BeginnerGiftTimestamp", startTime);
    ud.setIntegerForKey("BeginnerGiftLastPopDays", lastShownDay);
    savetext::commit();
}

void BeginnerGiftConfig::setBeginnerGiftTimestamp() {
    startTime = nowSeconds();
    saveBeginnerGift();
}

void BeginnerGiftConfig::setBeginnerGiftVaild() {
    if (valid) return;
    valid = true;
    saveBeginnerGift();
}

void BeginnerGiftConfig::buyBeginnerGift() {
    bought = true;
    saveBeginnerGift();
}

bool BeginnerGiftConfig::isCanPopBeginnerGift() const {
    const int days = startDayCount();
    // With start day 10, day 16 still passes and day 17 does not. A pop-up on day 12 rules out day
    // 13, and the interstitial count must be exactly one.
    return !bought && startDay != 0 && days - startDay <= 6 && interstitialsToday == 1 && days - lastShownDay > 1;
}

void BeginnerGiftConfig::addFullAdTimes() {
    ++interstitialsToday;
    GameData::behaviorStore().setInterstitialsToday(interstitialsToday);
}

bool BeginnerGiftConfig::isBeginnerGiftBtnEnable() const {
    const int days = startDayCount();
    return !bought && valid && startDay != 0 && days - startDay <= 6 && getOverplusTimestamp() > 0;
}
