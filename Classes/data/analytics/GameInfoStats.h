/*
 * Offers the reports in two forms. statsEvent(), statsShowEvent() and statsClickEvent() take a
 * code from the enums here as a plain int and send nothing for a code they do not know; the other
 * methods are called directly and often put their argument into the event name. The static helpers
 * turn a level or an hour into a name or a part of one. Callers reach the methods through the
 * shared object of getInstance().
 */
#pragma once
// GameInfoStats: turns game occurrences (purchases, booster use, ads watched, offers shown and clicked,
// sign-in progress, costume unlocks, the start time of day) into named analytics events and sends each
// through DcUtil::onEvent. No state of its own. GL thread only.
#include <string>

#include "data/types/RewardTypes.h"

class GameInfoStats {
public:
    // Codes for statsEvent(). Its arg is a pay id for STATS_PAY, an item kind counted from 0 for
    // STATS_ITEM_USE, a WatchADPlace for STATS_WATCH_AD, and a number for the event name with
    // STATS_TOWER_STAR and STATS_TURNTABLE.
    enum StatsEventType : int {
        STATS_PAY = 0,
        STATS_TOWER_STAR = 1,
        STATS_COIN_REVIVAL = 2,
        STATS_DAILY_SIGN = 3,
        STATS_ITEM_USE = 4,
        STATS_TOWER_REWARD_AD = 5,
        STATS_DOUBLE_AD = 6,
        STATS_AD_REVIVAL = 7,
        STATS_DAILY_GIFT = 8,
        STATS_RETURN_GIFT = 9,
        STATS_UPDATE_GIFT = 10,
        STATS_TURNTABLE = 11,
        STATS_WATCH_AD = 12,
        STATS_ENTER_TOWER = 13,
        STATS_SHOP_CLOSE = 14,
        STATS_TOWER_ENERGY_AD = 15,
        STATS_BUY_TOWER_ENERGY = 16,
        STATS_TURNTABLE_TURN_ON = 17,
        STATS_PURSUE_GIFT = 18,
        STATS_PLAY_5 = 19,
    };
    // Codes for statsShowEvent(). The values 7 to 14 have no name and send nothing.
    enum EventShowStatsType : int {
        SHOW_DOUBLE_AD = 0,
        SHOW_AD_REVIVAL = 1,
        SHOW_AD_FREE = 2,
        SHOW_COIN_REVIVAL = 3,
        SHOW_WIN_VIDEO = 4,
        SHOW_LOSE_VIDEO = 5,
        SHOW_GIFT_EVENT = 6,
        SHOW_WARDROBE = 15,
    };
    // The values index the name table in statsClickEvent(), so they must run from 0 without gaps
    // and in the table's order.
    enum EventClickStatsType : int {
        CLICK_SALE_ICON = 0,
        CLICK_TV_VIDEO = 1,
        CLICK_REVIVAL_VIDEO = 2,
        CLICK_SPIN_VIDEO = 3,
        CLICK_STAR_VIDEO = 4,
        CLICK_PROPS_VIDEO = 5,
        CLICK_RETRY_VIDEO = 6,
        CLICK_CHASE_VIDEO = 7,
        CLICK_WARDROBE_STANDBY = 8,
    };
    // Watched-video places of statsWatchADEvent.
    enum WatchADPlace : int { WATCH_AD_MAP = 0, WATCH_AD_WIN = 1, WATCH_AD_LOSE = 2, WATCH_AD_SHOP = 3, WATCH_AD_RETRY = 4 };

    // Settings-store keys of the first-purchase report.
    static constexpr const char* kFirstPaymentFlagKey = "StatsGameFirstPaymentFlag";
    // Holds the time of the report in seconds and doubles as its done mark: 0 or absent means not
    // yet reported.
    static constexpr const char* kFirstPaymentTimestampKey = "GameFirstPaymentTimestamp";

    static GameInfoStats& getInstance();

    // ((L - 1) / 100) * 100 + 100 of the highest unlocked level L.
    static int levelBucket(int level);
    // The start-time event name of an hour 0..23.
    static const char* enterGameEventForHour(int hour);

    void statsEvent(int type, int arg);
    void statsPayEvent(int payId);
    void statsPayEventByUnlockLv(const std::string& name, int level);
    void statsTowerStarCountEvent(int n);
    void statsRevivalEvent();
    void statsDailySignInEvent();
    void statsUsePropEvent(int kind);
    void statsTowerADEvent();
    void statsDoubleADEvent();
    void statsADRevivalEvent();
    void statsDailyGiftEvent();
    void statsReturnGiftEvent();
    void statsUpdateGiftEvent();
    void statsTurntableCountEvent(int n);
    void statsWatchADEvent(int place);
    void statsShowEvent(int type);
    void statsClickEvent(int type);
    void statsBuyItem(int kind, int count);
    void statsMissionActive(int points);
    void statsEnterGameEventWithTime();
    void statsExtraPayEvent(int payId);
    void statsPartyGetEvent(int n);
    // May be called repeatedly: it reports once, after the first-payment flag is set.
    void statsLevelForFirstPayment();
    void statsSignIn28DaysEvent(int progress, int fillDay);
    void statsActivitySignInEvent(int day);
    // Kinds 0, 1 and 2 send winUItimes, loseUItimes and clickballoontimes; other values send
    // nothing.
    void statsFullShouldShowTimes(int kind);
    void statsContinuousSignInEvent(int n);
    void statsUnlockCloth(int clothId);
    void statsNewCoinRevive(int n);
    void statsRevive(int level);
    void statsSignIn7Days(int day);
    void statsInNewerMission(int kind);

private:
    static int bucket();
    static std::string format(const char* fmt, long long value);
};
