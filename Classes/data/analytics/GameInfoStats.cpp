/*
 * Translates event codes and counts into event names and hands them to DcUtil::onEvent through the
 * local send(). Some methods choose a fixed name by code, others put a number into the name, and a
 * few add a second event whose name ends in the level bucket, so results can be split by progress.
 * Two methods differ: statsRevive() posts a level report instead, and statsLevelForFirstPayment()
 * keeps a mark in the settings store so that it reports once.
 */
#include "data/analytics/GameInfoStats.h"

#include <cstdint>
#include <cstdio>

#include "data/analytics/AnalyticsServices.h"
#include "data/analytics/DcUtil.h"
#include "engine/base/Clock.h"
#include "engine/platform/UserDefault.h"

namespace {
void send(const std::string& name) { DcUtil::onEvent(name); }
int highest() { return qel::AnalyticsServices::get().highestUnlockedLevel(); }
}  // namespace

GameInfoStats& GameInfoStats::getInstance() {
    static GameInfoStats instance;
    return instance;
}

// Rounds up to the end of the level's hundred: 1 and 100 give 100, 101 gives 200. Level 0 also
// gives 100, because integer division cuts toward zero.
int GameInfoStats::levelBucket(int level) {
    // Computed in 64 bits because the last bucket passes the int range: level 2147483647 gives
    // 2147483700, which is then cut to INT32_MAX.
    const long long b = ((static_cast<long long>(level) - 1) / 100) * 100 + 100;
    return b > INT32_MAX ? INT32_MAX : static_cast<int>(b);
}

int GameInfoStats::bucket() { return levelBucket(highest()); }

// fmt must hold exactly one %lld; the parameter widens an int argument to the type that conversion
// reads. Text beyond 255 characters is cut.
std::string GameInfoStats::format(const char* fmt, long long value) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, value);
    return buf;
}

// A boundary hour belongs to the later range: 5 gives EnterGame_0_6 and 6 gives EnterGame_6_12.
// Hours below 0 fall into the first range, those above 23 into the last.
const char* GameInfoStats::enterGameEventForHour(int hour) {
    if (hour < 6) return "EnterGame_0_6";
    if (hour < 12) return "EnterGame_6_12";
    if (hour < 18) return "EnterGame_12_18";
    return "EnterGame_18_24";
}

void GameInfoStats::statsEvent(int type, int arg) {
    switch (type) {
        case STATS_PAY: statsPayEvent(arg); break;
        case STATS_TOWER_STAR: statsTowerStarCountEvent(arg); break;
        case STATS_COIN_REVIVAL: statsRevivalEvent(); break;
        case STATS_DAILY_SIGN: statsDailySignInEvent(); break;
        case STATS_ITEM_USE: statsUsePropEvent(arg); break;
        case STATS_TOWER_REWARD_AD: statsTowerADEvent(); break;
        case STATS_DOUBLE_AD: statsDoubleADEvent(); break;
        case STATS_AD_REVIVAL: statsADRevivalEvent(); break;
        case STATS_DAILY_GIFT: statsDailyGiftEvent(); break;
        case STATS_RETURN_GIFT: statsReturnGiftEvent(); break;
        case STATS_UPDATE_GIFT: statsUpdateGiftEvent(); break;
        case STATS_TURNTABLE: statsTurntableCountEvent(arg); break;
        case STATS_WATCH_AD: statsWatchADEvent(arg); break;
        case STATS_ENTER_TOWER:
            send("EnterTower");
            // With arg 0 one entry sends three events; at highest level 150 the last is
            // EnterTower_nf200.
            if (arg == 0) {
                send("EnterTower_nf");
                send(format("EnterTower_nf%lld", bucket()));
            }
            break;
        case STATS_SHOP_CLOSE: send("shop_close_record"); break;
        case STATS_TOWER_ENERGY_AD: send("Tower_Energy_AD"); break;
        case STATS_BUY_TOWER_ENERGY: send("buy_TowerEnergy"); break;
        case STATS_TURNTABLE_TURN_ON: send("turntableTurnon"); break;
        case STATS_PURSUE_GIFT:
            // A nonzero arg goes into the name, so 3 sends pursuegift_pass3.
            if (arg != 0) {
                send(format("pursuegift_pass%lld", arg));
            } else {
                send("show_pursuegift");
            }
            break;
        case STATS_PLAY_5: send("play_5"); break;
        default: break;
    }
}

// Ids without a case send nothing here; statsExtraPayEvent() puts whatever id it gets into the
// name.
void GameInfoStats::statsPayEvent(int payId) {
    switch (payId) {
        case 60: send("100coins"); break;
        case 61: send("550coins"); break;
        case 62: send("1200coins"); break;
        case 63: send("2500coins"); break;
        case 64: send("3900coins"); break;
        case 65: send("7000coins"); break;
        case 66: send("15000coins"); break;
        case 100:
            send("value_gift");
            // The second event carries the bucket: highest level 150 adds value_gift_200 to the
            // plain value_gift.
            statsPayEventByUnlockLv("value_gift", highest());
            break;
        case 101: send("super_gift"); break;
        case 102:
            send("revival_gift");
            statsPayEventByUnlockLv("revival_gift", highest());
            break;
        case 103: send("super_revival_gift"); break;
        case 104: send("first_value_gift"); break;
        case 105: send("first_super_gift"); break;
        default: break;
    }
}

void GameInfoStats::statsPayEventByUnlockLv(const std::string& name, int level) {
    send(name + "_" + std::to_string(levelBucket(level)));
}

void GameInfoStats::statsTowerStarCountEvent(int n) { send(format("tower_star_%lld", n)); }
void GameInfoStats::statsRevivalEvent() { send("Coin_Revival"); }

void GameInfoStats::statsDailySignInEvent() {
    send("daily_sign");
    send(format("daily_sign_%lld", bucket()));
}

// Kinds count from 0 but names from 1, so kind 0 sends item_use_1. Adding 1LL keeps the sum in 64
// bits, clear of int overflow.
void GameInfoStats::statsUsePropEvent(int kind) { send(format("item_use_%lld", kind + 1LL)); }
void GameInfoStats::statsTowerADEvent() { send("Tower_Reward_AD"); }
void GameInfoStats::statsDoubleADEvent() { send("Double_AD"); }
void GameInfoStats::statsADRevivalEvent() { send("AD_Revival"); }
void GameInfoStats::statsDailyGiftEvent() { send("daily_gift"); }
void GameInfoStats::statsReturnGiftEvent() { send("return_gift"); }
void GameInfoStats::statsUpdateGiftEvent() { send("update_gift"); }
void GameInfoStats::statsTurntableCountEvent(int n) { send(format("turntable_%lld", n)); }

void GameInfoStats::statsWatchADEvent(int place) {
    // A retry returns before watch_ad is sent, so that event does not include retries. A place
    // without a case below still sends watch_ad.
    if (place == WATCH_AD_RETRY) {
        send("watch_ad_retry");
        return;
    }
    send("watch_ad");
    switch (place) {
        case WATCH_AD_MAP: send("watch_ad_map"); break;
        case WATCH_AD_WIN: send("watch_ad_win"); break;
        case WATCH_AD_LOSE: send("watch_ad_lose"); break;
        case WATCH_AD_SHOP: send("watch_ad_fromshop"); break;
        default: break;
    }
}

void GameInfoStats::statsShowEvent(int type) {
    switch (type) {
        case SHOW_DOUBLE_AD: send("show_Double_AD"); break;
        case SHOW_AD_REVIVAL: send("show_AD_Revival"); break;
        case SHOW_AD_FREE: send("show_ad_free"); break;
        case SHOW_COIN_REVIVAL: send("show_Coin_Revival"); break;
        case SHOW_WIN_VIDEO: send("show_win_video"); break;
        case SHOW_LOSE_VIDEO: send("show_lose_video"); break;
        case SHOW_GIFT_EVENT: send("show_gift_event"); break;
        case SHOW_WARDROBE: send("wardrobe_show"); break;
        default: break;
    }
}

void GameInfoStats::statsClickEvent(int type) {
    // Indexed by EventClickStatsType, so the order must follow the enum: type 5 sends
    // clickpropsvideo.
    static const char* const kNames[] = {"Click_sale_icon",  "clickTVvideo",    "clickrevivalvideo",
                                         "clickspinvideo",   "clickstarvideo",  "clickpropsvideo",
                                         "clickretryvideo",  "clickchasevideo", "wardrobe_standby_click"};
    if (type >= 0 && type < static_cast<int>(sizeof kNames / sizeof kNames[0])) send(kNames[type]);
}

// Two numbers go into the name, so format() does not fit; kind 0 and count 3 give
// item_1_buy_3_record.
void GameInfoStats::statsBuyItem(int kind, int count) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "item_%lld_buy_%d_record", kind + 1LL, count);
    send(buf);
}

void GameInfoStats::statsMissionActive(int points) { send(format("task_points%lld", points)); }

void GameInfoStats::statsEnterGameEventWithTime() {
    send(enterGameEventForHour(qel::AnalyticsServices::get().localNow().tm_hour));
}

void GameInfoStats::statsExtraPayEvent(int payId) { send("PayId_" + std::to_string(payId)); }
void GameInfoStats::statsPartyGetEvent(int n) { send(format("party_%lld", n)); }

void GameInfoStats::statsLevelForFirstPayment() {
    engine::UserDefault& ud = engine::UserDefault::getInstance();
    // The flag is read here but not set, so until other code sets it a call changes nothing and
    // sends nothing.
    if (!ud.getBoolForKey(kFirstPaymentFlagKey, false)) return;
    // A nonzero timestamp marks the report as done.
    if (ud.getIntegerForKey(kFirstPaymentTimestampKey, 0) != 0) return;
    ud.setIntegerForKey(kFirstPaymentTimestampKey, static_cast<int>(engine::WallClock::nowSeconds()));
    // Stored before sending: if the process ends in between, the report is lost rather than sent
    // twice.
    ud.flush();
    // The number is padded to four digits, so level 37 gives firstbuy_level_0_0037.
    send(format("firstbuy_level_0_%04lld", highest()));
}

// fillDay -1 selects the ordinary sign-in with its three events; another value goes into a single
// event and progress is ignored.
void GameInfoStats::statsSignIn28DaysEvent(int progress, int fillDay) {
    if (fillDay == -1) {
        send("signIn28Days");
        send(format("signIn28Days_%lld", bucket()));
        send(format("signIn28Days_progress_%lld", progress));
    } else {
        send(format("signIn28Days_fillcheck_%lld", fillDay));
    }
}

void GameInfoStats::statsActivitySignInEvent(int day) { send(format("event_sign%lld", day)); }

void GameInfoStats::statsFullShouldShowTimes(int kind) {
    switch (kind) {
        case 0: send("winUItimes"); break;
        case 1: send("loseUItimes"); break;
        case 2: send("clickballoontimes"); break;
        default: break;
    }
}

void GameInfoStats::statsContinuousSignInEvent(int n) { send(format("signIn_Start_progress_%lld", n)); }
void GameInfoStats::statsUnlockCloth(int clothId) { send(format("user_unlock_dress_%lld", clothId)); }
void GameInfoStats::statsNewCoinRevive(int n) { send(format("new_Revival_%lld", n)); }
// Being a level report and not an event, it is dropped while the application id or user id is
// empty.
void GameInfoStats::statsRevive(int level) { DcUtil::statsLevelRestartData(level); }
void GameInfoStats::statsSignIn7Days(int day) { send(format("daily_bonus%lld", day)); }

void GameInfoStats::statsInNewerMission(int kind) {
    switch (kind) {
        case 0: send("task_pass3_f"); break;
        case 1: send("task_useitem_f"); break;
        case 2: send("task_video_f"); break;
        default: break;
    }
}
