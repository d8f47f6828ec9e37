/*
 * Decides which labels the player has earned, sends their names to the SDK and remembers them as
 * reported. load() must run first: it fills the label states, clears the daily counts, reads the
 * counters and starts the online timer. After that StartCheckEventByType() refreshes the level,
 * runs the check for the event and saves the counters. The checks and the timer meet in
 * setFinishedByClassifyType(), which skips reported labels and stores a new one after a successful
 * send.
 */
#include "data/analytics/PlayerClassify.h"

#include <cstdio>

#include "data/analytics/AnalyticsPlatform.h"
#include "data/analytics/AnalyticsServices.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/UserDefault.h"

namespace {
// Indexed by ClassifyLabelType, so the order must follow the enum. A name is both the event sent
// and the key of its stored state: changing its spelling makes the label look unreported and sends
// it again.
const char* const kLabelNames[CLASSIFY_LABEL_COUNT] = {
    "UseTime30min",  "UseTime60min",  "CoutinueSign3days", "CoutinueSign5days", "CoutinueSign7days",
    "Pass16levels",  "Pass30levels",  "Pass50levels",      "Pass100levels",     "Pass200levels",
    "Pass300levels", "Pass400levels", "Pass500levels",     "revival1",          "revival2",
    "revival3",      "revival5",      "useprop1",          "useprop2",          "useprop3",
    "useprop5",
};

struct PassLabel {
    int level;
    int label;
};
constexpr PassLabel kPassLabels[] = {
    {16, CLASSIFY_PASS_16},   {30, CLASSIFY_PASS_30},   {50, CLASSIFY_PASS_50},   {100, CLASSIFY_PASS_100},
    {200, CLASSIFY_PASS_200}, {300, CLASSIFY_PASS_300}, {400, CLASSIFY_PASS_400}, {500, CLASSIFY_PASS_500},
};

// A changed key makes the next load start that counter from its default.
const char* const kOpenGameCountTotal = "S_OPENGAMECOUNTTOTAL";
const char* const kClickVideoCount3Day = "S_CLICKVIDEOCOUNT_3DAY";
const char* const kClickVideoCount3DayTimestamp = "S_CLICKVIDEOCOUNT_3DAY_TIMESTAMP";
const char* const kClickVideoCountEveryDay = "S_clickVideoCountEveryDay";
const char* const kUsePropCount1Day = "S_USEPROPCOUNT_1DAY";
const char* const kUsePropCount7Day = "S_USEPROPCOUNT_7DAY";
const char* const kUsePropCount7DayTimestamp = "S_USEPROPCOUNT_7DAY_TIMESTAMP";
const char* const kPopMore5FormCountTotal = "S_POPMORE5FORMCOUNTTOTAL";
const char* const kLastAnyPaySuccessTimestamp = "S_lastAnyPaySuccessTimestamp";
const char* const kOpenGameCount1Day = "S_OPENGAMECOUNT_1DAY";
const char* const kOpenGameCount3Day = "S_OPENGAMECOUNT_3DAY";
const char* const kOpenGameCount3DayTimestamp = "S_OPENGAMECOUNT_3DAY_Timestamp";
const char* const kFirstStartSeconds = "S_DAYSFIRSTSIGININTIMESTAMP_SECONDS";
const char* const kFirstStartHours = "S_DAYSFIRSTSIGININTIMESTAMP_HOURS";

engine::UserDefault& store() { return engine::UserDefault::getInstance(); }
int nowSeconds() { return static_cast<int>(engine::WallClock::nowSeconds()); }
// Stays at the maximum, since one more step would overflow a signed int, which is undefined in
// C++.
int plusOne(int v) { return v == INT32_MAX ? v : v + 1; }
}  // namespace

PlayerClassify& PlayerClassify::getInstance() {
    static PlayerClassify instance;
    return instance;
}

PlayerClassify::PlayerClassify() = default;
PlayerClassify::~PlayerClassify() = default;

std::string PlayerClassify::todayResetKey() {
    const std::tm now = qel::AnalyticsServices::get().localNow();
    char key[96];
    // The std::tm fields go in unchanged, with years since 1900 and months from 0: tm_year 124,
    // tm_mon 2 and tm_mday 5 give 124Y_2M_5D_playerClassifyDataEvery.
    std::snprintf(key, sizeof key, "%dY_%dM_%dD_playerClassifyDataEvery", now.tm_year, now.tm_mon, now.tm_mday);
    return key;
}

// A further call counts as one more game opening, since loadPlayerOperationData() raises the
// opening counts.
void PlayerClassify::load() {
    initMapData();
    // Must come before the counters are read. Otherwise the previous day's counts would reach
    // memory and be saved over the zeros.
    resetPlayerOperationData();
    loadPlayerOperationData();
    engine::Scheduler* scheduler = getScheduler();
    if (!scheduler) {
        engine::logError("PlayerClassify: no scheduler for the online-time timer");
        return;
    }
    // Scheduling the key again (a second load) keeps the one timer.
    if (scheduler->isScheduled(kTimerKey, this)) return;
    scheduler->schedule([this](float dt) { onlineTime(dt); }, this, onlineTimeStep_, false, kTimerKey, this);
}

void PlayerClassify::onlineTime(float) {
    // Adds the fixed step and not the measured dt, so 30 ticks of 60 s make 1800. The total is not
    // stored and starts at 0 in a new process.
    onlineTime_ += onlineTimeStep_;
    // Stays true on later ticks, so a report that failed is tried again a minute later.
    if (onlineTime_ >= 1800.f) setFinishedByClassifyType(CLASSIFY_USE_TIME_30MIN);
    if (onlineTime_ >= 3600.f) setFinishedByClassifyType(CLASSIFY_USE_TIME_60MIN);
}

void PlayerClassify::initMapData() {
    for (int label = 0; label < CLASSIFY_LABEL_COUNT; ++label) {
        const std::string name = getClassifyTypeName(label);
        // -1 stands for a label without a stored state; 1 means reported.
        if (!name.empty()) labelStates_[name] = store().getIntegerForKey(name, -1);
    }
}

void PlayerClassify::resetPlayerOperationData() {
    const std::string key = todayResetKey();
    // The flag is set by the day's first load, so later loads on the same day keep the counts.
    if (store().getBoolForKey(key, false)) return;
    store().setIntegerForKey(kClickVideoCountEveryDay, 0);
    store().setIntegerForKey(kUsePropCount1Day, 0);
    store().setIntegerForKey(kOpenGameCount1Day, 0);
    store().setBoolForKey(key, true);
    store().flush();
}

void PlayerClassify::loadPlayerOperationData() {
    // Used for timestamps not stored yet. The save at the end writes them, so the first-start time
    // stays fixed on later loads.
    const int now = nowSeconds();
    engine::UserDefault& ud = store();
    Counters& c = counters_;
    c.openGameCountTotal = plusOne(ud.getIntegerForKey(kOpenGameCountTotal, 0));
    c.clickVideoCount3Day = ud.getIntegerForKey(kClickVideoCount3Day, 0);
    c.clickVideoCount3DayTimestamp = ud.getIntegerForKey(kClickVideoCount3DayTimestamp, now);
    c.clickVideoCountEveryDay = ud.getIntegerForKey(kClickVideoCountEveryDay, 0);
    c.usePropCount1Day = ud.getIntegerForKey(kUsePropCount1Day, 0);
    c.usePropCount7Day = ud.getIntegerForKey(kUsePropCount7Day, 0);
    c.usePropCount7DayTimestamp = ud.getIntegerForKey(kUsePropCount7DayTimestamp, now);
    c.popMore5FormCountTotal = ud.getIntegerForKey(kPopMore5FormCountTotal, 0);
    c.lastAnyPaySuccessTimestamp = ud.getIntegerForKey(kLastAnyPaySuccessTimestamp, now);
    c.openGameCount1Day = plusOne(ud.getIntegerForKey(kOpenGameCount1Day, 0));
    c.openGameCount3Day = plusOne(ud.getIntegerForKey(kOpenGameCount3Day, 0));
    c.openGameCount3DayTimestamp = ud.getIntegerForKey(kOpenGameCount3DayTimestamp, now);
    c.daysFirstSignInTimestampSeconds = ud.getIntegerForKey(kFirstStartSeconds, now);
    c.daysFirstSignInTimestampHours = ud.getIntegerForKey(kFirstStartHours, qel::AnalyticsServices::get().localNow().tm_hour);
    savePlayerOperationData();
}

// Overwrites the stored values from memory, so the counters must have been loaded: before that it
// would write zeros over them.
void PlayerClassify::savePlayerOperationData() {
    engine::UserDefault& ud = store();
    const Counters& c = counters_;
    ud.setIntegerForKey(kOpenGameCountTotal, c.openGameCountTotal);
    ud.setIntegerForKey(kClickVideoCount3Day, c.clickVideoCount3Day);
    ud.setIntegerForKey(kClickVideoCount3DayTimestamp, c.clickVideoCount3DayTimestamp);
    ud.setIntegerForKey(kClickVideoCountEveryDay, c.clickVideoCountEveryDay);
    ud.setIntegerForKey(kUsePropCount1Day, c.usePropCount1Day);
    ud.setIntegerForKey(kUsePropCount7Day, c.usePropCount7Day);
    ud.setIntegerForKey(kUsePropCount7DayTimestamp, c.usePropCount7DayTimestamp);
    ud.setIntegerForKey(kPopMore5FormCountTotal, c.popMore5FormCountTotal);
    ud.setIntegerForKey(kLastAnyPaySuccessTimestamp, c.lastAnyPaySuccessTimestamp);
    ud.setIntegerForKey(kOpenGameCount1Day, c.openGameCount1Day);
    ud.setIntegerForKey(kOpenGameCount3Day, c.openGameCount3Day);
    ud.setIntegerForKey(kOpenGameCount3DayTimestamp, c.openGameCount3DayTimestamp);
    ud.setIntegerForKey(kFirstStartSeconds, c.daysFirstSignInTimestampSeconds);
    ud.setIntegerForKey(kFirstStartHours, c.daysFirstSignInTimestampHours);
    ud.flush();
}

void PlayerClassify::StartCheckEventByType(int event, int arg) {
    // Needed before the switch because event_passlevel() compares the cached level.
    refreshCurUnLockLevel();
    switch (event) {
        case CLASSIFY_EVENT_SIGN_IN: event_siginIn(arg); break;
        case CLASSIFY_EVENT_PASS_LEVEL: event_passlevel(); break;
        case CLASSIFY_EVENT_PAY: event_pay(arg); break;
        case CLASSIFY_EVENT_REVIVE: event_revive(); break;
        case CLASSIFY_EVENT_USE_ITEM: event_useItem(); break;
        default: break;
    }
    savePlayerOperationData();
}

std::string PlayerClassify::getClassifyTypeName(int label) {
    return (label >= 0 && label < CLASSIFY_LABEL_COUNT) ? kLabelNames[label] : "";
}

int PlayerClassify::getValueByClassifyType(int label) const {
    const std::string name = getClassifyTypeName(label);
    // An unknown label counts as reported, so it looks as if nothing is left to do for it.
    if (name.empty()) return 1;
    auto it = labelStates_.find(name);
    return it == labelStates_.end() ? -1 : it->second;
}

void PlayerClassify::setValueByClassifyType(int label, int value) {
    const std::string name = getClassifyTypeName(label);
    if (name.empty()) return;
    labelStates_[name] = value;
    store().setIntegerForKey(name, value);
    store().flush();
}

void PlayerClassify::setFinishedByClassifyType(int label) {
    const std::string name = getClassifyTypeName(label);
    // The test for 1 makes a label go out once. A missing map entry reads as -1 and passes, so
    // initMapData() must have run to recall the reports of earlier runs.
    if (name.empty() || getValueByClassifyType(label) == 1) return;
    // Marked reported only when the report went out: a missing trackEvent leaves it for a later try.
    if (!classifyEvent(name.c_str())) return;
    setValueByClassifyType(label, 1);
}

bool PlayerClassify::classifyEvent(const char* name) {
    return qel::analyticsPlatform().trackEvent(name ? name : "", qel::kTrackEventParams);
}

void PlayerClassify::addPopMore5FormCountTotal() {
    counters_.popMore5FormCountTotal = plusOne(counters_.popMore5FormCountTotal);
    store().setIntegerForKey(kPopMore5FormCountTotal, counters_.popMore5FormCountTotal);
    store().flush();
}

void PlayerClassify::setTimeStampForAnyPay(int t) {
    counters_.lastAnyPaySuccessTimestamp = t;
    store().setIntegerForKey(kLastAnyPaySuccessTimestamp, t);
    store().flush();
}

int PlayerClassify::getCurTimeTillLastPay() const {
    // Taken in 64 bits and then cut to the int range. With no payment stored, the time runs from
    // the first load; a clock set back can give a negative result.
    const long long d = static_cast<long long>(nowSeconds()) - counters_.lastAnyPaySuccessTimestamp;
    return d > INT32_MAX ? INT32_MAX : (d < INT32_MIN ? INT32_MIN : static_cast<int>(d));
}

int PlayerClassify::getTotalDaysTillFirstSiginIn() const {
    // Seconds from the full hour of the first start to midnight: hour 20 leaves 86400 - 72000 =
    // 14400. Elapsed time up to that is day 1.
    const long long rest = 86400LL - 3600LL * counters_.daysFirstSignInTimestampHours;
    const long long d = static_cast<long long>(nowSeconds()) - counters_.daysFirstSignInTimestampSeconds;
    if (d <= rest) return 1;
    const long long over = d - rest;
    // A started day counts as a whole one. With rest 14400, an elapsed 14401 s gives over 1 and
    // day 2, 100800 s gives over 86400 and still day 2, and one second more gives day 3.
    const long long days = 1 + over / 86400 + ((over % 86400) != 0 ? 1 : 0);
    return days > INT32_MAX ? INT32_MAX : static_cast<int>(days);
}

void PlayerClassify::refreshCurUnLockLevel() { curUnlockLevel_ = qel::AnalyticsServices::get().highestUnlockedLevel(); }

void PlayerClassify::event_siginIn(int days) {
    // The match is exact, so 4 or 8 days report nothing.
    switch (days) {
        case 3: setFinishedByClassifyType(CLASSIFY_SIGN_3DAYS); break;
        case 5: setFinishedByClassifyType(CLASSIFY_SIGN_5DAYS); break;
        case 7: setFinishedByClassifyType(CLASSIFY_SIGN_7DAYS); break;
        default: break;
    }
}

void PlayerClassify::event_passlevel() {
    for (const PassLabel& p : kPassLabels) {
        // Lower levels are tested too, so level 120 reports the labels for 16, 30, 50 and 100 that
        // are still open, even if levels were skipped between calls.
        if (curUnlockLevel_ >= p.level) setFinishedByClassifyType(p.label);
    }
}

// A payment has no label: it moves the last-payment time, and the argument is not used.
void PlayerClassify::event_pay(int) { setTimeStampForAnyPay(nowSeconds()); }

// Thresholds and labels are paired by index; a value of 3 against {1, 2, 3, 5} reports the first
// three labels.
void PlayerClassify::reportAtLeast(int value, const int (&thresholds)[4], const int (&labels)[4]) {
    for (int i = 0; i < 4; ++i) {
        if (value >= thresholds[i]) setFinishedByClassifyType(labels[i]);
    }
}

void PlayerClassify::event_revive() {
    qel::RDBehaviorData* data = qel::UserBehaviorAnalyze::getInstance().getBehaviorData();
    // Without behaviour data nothing is reported, and the labels stay open for a later event.
    if (!data) return;
    static const int kThresholds[4] = {1, 2, 3, 5};
    static const int kLabels[4] = {CLASSIFY_REVIVAL_1, CLASSIFY_REVIVAL_2, CLASSIFY_REVIVAL_3, CLASSIFY_REVIVAL_5};
    // The revive count is read here and not raised, so a revive must be counted before its event
    // is passed in.
    reportAtLeast(data->trait(qel::RDGameTrait::Revives), kThresholds, kLabels);
}

void PlayerClassify::event_useItem() {
    qel::RDBehaviorData* data = qel::UserBehaviorAnalyze::getInstance().getBehaviorData();
    if (!data) return;
    static const int kThresholds[4] = {1, 2, 3, 5};
    static const int kLabels[4] = {CLASSIFY_USEPROP_1, CLASSIFY_USEPROP_2, CLASSIFY_USEPROP_3, CLASSIFY_USEPROP_5};
    // Works on the booster count in the same way: 4 uses cover three labels, and the last one
    // needs 5.
    reportAtLeast(data->trait(qel::RDGameTrait::BoostersUsed), kThresholds, kLabels);
}
