/*
 * Keeps two separate sign-in schedules as day counters and persists them in UserDefault under
 * fixed keys. For the 7-day run, load() first repairs a broken or finished run, then callers test
 * canSignIn7DaysToday, read the reward by progress, and call signIn7DaysSignIn, which records the
 * day but hands out nothing itself. The monthly calendar needs readDataFromEditor for its rewards
 * and refreshEveryMonth to open a month; signInToday then grants the reward at realSignInIndex and
 * moves the index on. A make-up sign-in takes coins first and ends in the same signInToday.
 */
#include "features/SignInManager.h"

#include <algorithm>

#include "common/TimeSystem.h"
#include "data/analytics/GameInfoStats.h"
#include "data/analytics/PlayerClassify.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/player/PlayerServices.h"
#include "data/player/SaveText.h"
#include "data/rundata/EditorTables.h"
#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"

namespace {

using T = qel::RDGameTrait;

engine::UserDefault& store() { return engine::UserDefault::getInstance(); }

// May be null, so the callers here test the pointer and fall back on the stored day numbers.
qel::RDBehaviorData* behavior() { return qel::UserBehaviorAnalyze::getInstance().getBehaviorData(); }

int today() { return TimeSystem::getInstance()->getDays(); }

// Puts the year and month into the key, so each month has its own flag and an old one needs no
// clearing. Fields of 2024 and 5 with "NeedRefreshSignIn" give "2024Y_5M_NeedRefreshSignIn".
std::string monthKey(const char* suffix) {
    const std::tm d = TimeSystem::getInstance()->getCurrentDate();
    return std::to_string(d.tm_year) + "Y_" + std::to_string(d.tm_mon) + "M_" + suffix;
}

// Clamps before narrowing, so a damaged setting can't wrap around: with hi 28, 40 becomes 28 and
// -3 becomes 0. hi itself must fit int8_t, so 127 is the largest usable limit.
int8_t clampIndex(int v, int hi) { return static_cast<int8_t>(std::max(0, std::min(v, hi))); }

}  // namespace

// Holds the one owning pointer, shared by getInstance and the test reset so that both act on the
// same object.
std::unique_ptr<SignInManager>& SignInManager::instance() {
    static std::unique_ptr<SignInManager> p;
    return p;
}

SignInManager& SignInManager::getInstance() {
    // The pointer is set only after the constructor returns, so the constructor must not call
    // getInstance itself; it would find null and build again without end.
    if (!instance()) instance() = std::make_unique<SignInManager>();
    return *instance();
}

void SignInManager::resetInstanceForTests() {
    instance().reset();
    instance() = std::make_unique<SignInManager>();
}

SignInManager::SignInManager() {
    // Granted fill-check cards (item type 8) go to this manager from now on.
    fillCheckCard = store().getIntegerForKey("FillCheckCard", 0);
    // Both hooks look the instance up when they run instead of capturing this, so they stay valid
    // after resetInstanceForTests has replaced the object.
    PlayerServices& s = PlayerServices::get();
    s.getFillCheckCard = [] { return SignInManager::getInstance().fillCheckCard; };
    s.setFillCheckCard = [](int cards) { SignInManager::getInstance().setFillCheckCard(cards); };
}

// ---- 7-day sign-in ------------------------------------------------------------------------------

void SignInManager::load() {
    signIn7DaysLoad();
    readSignIn7DaysDataFromEditor();
    readCalendarState();
}

// Restores the run and restarts it when it can't go on. With no stored keys the defaults mean
// progress 0 and a last collection yesterday, which is a fresh run and needs no write.
void SignInManager::signIn7DaysLoad() {
    auto& ud = store();
    const int now = today();
    sevenDayProgress = clampIndex(ud.getIntegerForKey("CurSignIn7DaysProgress", 0), kRunDays);
    nextDay = ud.getIntegerForKey("SignIn7DaysNextDays", now);
    lastDay = ud.getIntegerForKey("SignIn7DaysLastDays", now - 1);
    const bool overToday = behavior() && behavior()->traitBool(T::SevenDaySignFinishedToday);
    // Day numbers must be consecutive: after a collection on day 100, day 101 gives 1 and
    // continues the run, day 102 gives 2 and breaks it. The subtraction is done in 64 bits so that
    // an extreme stored value can't overflow.
    const bool broken = static_cast<int64_t>(now) - lastDay >= 2;
    // A run completed on day 100 has nextDay 101, so it stays complete for the rest of day 100 and
    // restarts on day 101. The flag test keeps it from restarting when today is already marked as
    // collected.
    const bool completeEarlier = now == nextDay && sevenDayProgress >= kRunDays && !overToday;
    if (!broken && !completeEarlier) return;
    sevenDayProgress = 0;
    nextDay = now;
    // Yesterday as the last day lets the new run accept a collection today and keeps the next load
    // from seeing a gap.
    lastDay = now - 1;
    storeSevenDays();
    savetext::commit();
}

void SignInManager::readSignIn7DaysDataFromEditor() {
    sevenDayRewards.resize(kRunDays);
    const EditorTables& t = EditorTables::current();
    for (int r = 0; r < kRunDays; ++r) {
        const RewardList day = t.linkedRewards(kSevenDayTable, r);
        auto& list = sevenDayRewards[static_cast<size_t>(r)];
        // Rewards are appended, so one call per instance keeps each day's list equal to its table
        // row.
        list.insert(list.end(), day.begin(), day.end());
    }
}

bool SignInManager::canSignIn7DaysToday() const {
    const int now = today();
    return sevenDayProgress < kRunDays && lastDay < now && !isTodaySignIn7DaysOver();
}

// The date checks come before any change, so a refusal leaves both memory and settings as they
// were. The caller grants the reward, and has to fetch it beforehand because getRewardByProgress
// points to the following day once progress has moved.
bool SignInManager::signIn7DaysSignIn() {
    const int now = today();
    GD_FAIL_IF(sevenDayProgress >= kRunDays, "SignInManager: the 7-day run is complete; no collection today");
    if (lastDay == now || isTodaySignIn7DaysOver()) {
        return GD_FAIL("SignInManager: today's sign-in reward was collected already");
    }
    GD_FAIL_IF(now < lastDay, "SignInManager: the device clock is behind the last collection; no collection");
    sevenDayProgress = static_cast<int8_t>(sevenDayProgress + 1);
    nextDay = now + 1;
    lastDay = now;
    // The progress and dates are committed before the behaviour flag is touched, so the collection
    // is recorded even when there is no behaviour store.
    storeSevenDays();
    savetext::commit();
    if (qel::RDBehaviorData* d = behavior()) {
        d->setTraitBool(T::SevenDaySignFinishedToday, true);
        d->save(qel::SaveType::EveryDay);
    }
    // Both calls get the new progress, 1 to 7, not the index of the reward.
    GameInfoStats::getInstance().statsSignIn7Days(sevenDayProgress);
    PlayerClassify::getInstance().StartCheckEventByType(0, sevenDayProgress);
    return true;
}

void SignInManager::storeSevenDays() {
    auto& ud = store();
    ud.setIntegerForKey("CurSignIn7DaysProgress", sevenDayProgress);
    ud.setIntegerForKey("SignIn7DaysNextDays", nextDay);
    ud.setIntegerForKey("SignIn7DaysLastDays", lastDay);
}

void SignInManager::signIn7DaysSave() {
    storeSevenDays();
    savetext::commit();
}

bool SignInManager::isTodaySignIn7DaysOver() const {
    // Without a behaviour store the collection's own date still says whether today is done.
    const bool flag = behavior() && behavior()->traitBool(T::SevenDaySignFinishedToday);
    return flag || lastDay == today();
}

bool SignInManager::isTodayPopSignIn7Days() const {
    return behavior() && behavior()->traitBool(T::SevenDaySignShownToday);
}

void SignInManager::setTodayPopedSignIn7Days() {
    qel::RDBehaviorData* d = behavior();
    if (!d) return;
    d->setTraitBool(T::SevenDaySignShownToday, true);
    d->save(qel::SaveType::EveryDay);
}

// Progress counts collected days and so doubles as the index of the next one: progress 2 selects
// the third day, and 7 is out of range and gives null.
const RewardList* SignInManager::getRewardByProgress() const { return getRewardByDays(sevenDayProgress); }

// The pointer leads into sevenDayRewards and holds only while that vector is unchanged. The size
// test covers calls made before the rewards are read.
const RewardList* SignInManager::getRewardByDays(int day) const {
    if (day < 0 || day >= kRunDays || day >= static_cast<int>(sevenDayRewards.size())) return nullptr;
    return &sevenDayRewards[static_cast<size_t>(day)];
}

// ---- fill-check cards ----------------------------------------------------------------------------

void SignInManager::setFillCheckCard(int cards) {
    fillCheckCard = std::max(0, cards);
    store().setIntegerForKey("FillCheckCard", fillCheckCard);
}

// ---- 28-day calendar -----------------------------------------------------------------------------

void SignInManager::readDataFromEditor() {
    const EditorTables& t = EditorTables::current();
    // One entry is appended per table row, so a single call per instance keeps calendar indices
    // equal to row numbers.
    const int rows = t.rowCount(kCalendarTable);
    for (int r = 0; r < rows; ++r)
        calendar.push_back({t.value(kCalendarTable, r, 0) != 0, t.linkedRewards(kCalendarTable, r, kCalendarRewardTable)});
}

void SignInManager::readCalendarState() {
    // The calendar keeps its month across runs (the values are written on every change).
    auto& ud = store();
    realSignInIndex = clampIndex(ud.getIntegerForKey("RealSignInIndex", 0), kCalendarDays);
    shouldSignIndex = clampIndex(ud.getIntegerForKey("ShouldSignIndex", 0), kCalendarDays);
    fillCheckStage = ud.getIntegerForKey("CurrFillCheckStage", 28);
    fillCheckCard = std::max(0, ud.getIntegerForKey("FillCheckCard", 0));
    fillCheckTimes = clampIndex(ud.getIntegerForKey("FillCheckTimes", 0), 127);
}

// Opens the calendar once a month. A missing month key reads as true, so the first call in a month
// resets the state and stores false, and later calls return at once.
void SignInManager::refreshEveryMonth() {
    auto& ud = store();
    const std::string key = monthKey("NeedRefreshSignIn");
    if (!ud.getBoolForKey(key, true)) return;
    const std::tm d = TimeSystem::getInstance()->getCurrentDate();
    fillCheckTimes = 0;
    realSignInIndex = 0;
    fillCheckStage = 28;
    // The day of the month is the number of sign-ins due: a refresh on the 12th gives 12, one on
    // the 30th is held to 28.
    shouldSignIndex = clampIndex(d.tm_mday, kCalendarDays);
    ud.setBoolForKey(key, false);
    // Written only once, with the first day of that first month, and afterwards the lower bound
    // for the date checks below.
    if (ud.getIntegerForKey("FirstRefreshSignInYMDays", 0) == 0)
        ud.setIntegerForKey("FirstRefreshSignInYMDays", TimeSystem::getDays(d.tm_year, d.tm_mon, 1));
    refreshMark = true;
    save();
}

bool SignInManager::hasSignIn() const {
    const int now = today();
    return now >= store().getIntegerForKey("FirstRefreshSignInYMDays", now);
}

bool SignInManager::isTodayCanSignIn() const {
    // Index 27 is the last of the 28 days, so 28 means that the whole calendar is collected.
    if (realSignInIndex > 27) return false;
    const int now = today();
    if (now < store().getIntegerForKey("FirstRefreshSignInYMDays", now)) return false;
    return store().getBoolForKey(TimeSystem::getInstance()->getTodayKey("TodayCanSignIn"), true);
}

// Make-up sign-ins are open while fewer days are collected than are due: 5 collected of 12 due
// leaves 7 for getCanFillCheckTimes.
bool SignInManager::isCanFillCheck() const {
    const int now = today();
    return realSignInIndex < shouldSignIndex && now >= store().getIntegerForKey("FirstRefreshSignInYMDays", now);
}

int SignInManager::getCanFillCheckTimes() const { return shouldSignIndex - realSignInIndex; }

// Takes the reward at the current index, then advances. It doesn't ask whether today is still
// open; isTodayCanSignIn answers that for the caller. An index outside the loaded calendar yields
// an empty list but still moves on.
RewardList SignInManager::signInToday() {
    store().setBoolForKey(TimeSystem::getInstance()->getTodayKey("TodayCanSignIn"), false);
    RewardList rewards;
    if (realSignInIndex >= 0 && realSignInIndex < static_cast<int>(calendar.size()))
        rewards = calendar[static_cast<size_t>(realSignInIndex)].rewards;
    GameData::getInstance()->setHaving(rewards);
    realSignInIndex = clampIndex(realSignInIndex + 1, kCalendarDays);
    GameInfoStats::getInstance().statsSignIn28DaysEvent(realSignInIndex, -1);
    // Comes after setHaving so that a fill-check card count changed by the grant is part of this
    // write.
    save();
    return rewards;
}

RewardList SignInManager::signInForFillCheck() {
    GameData* gd = GameData::getInstance();
    if (gd->gold < fillCheckStage) {
        engine::logError("SignInManager: a make-up sign-in costs %d coins, the player has %d", fillCheckStage, gd->gold);
        return {};
    }
    gd->setGold(gd->gold - fillCheckStage);
    // The price for the next make-up rises with each one, 28, 48, 78, 98, and then stays at 98
    // until the monthly refresh puts it back to 28. The new price is saved by signInToday at the
    // end.
    switch (fillCheckStage) {
        case 28: fillCheckStage = 48; break;
        case 48: fillCheckStage = 78; break;
        case 78:
        case 98: fillCheckStage = 98; break;
        default: fillCheckStage = 28; break;
    }
    fillCheckTimes = clampIndex(fillCheckTimes + 1, 127);
    GameInfoStats::getInstance().statsSignIn28DaysEvent(realSignInIndex, fillCheckTimes);
    return signInToday();
}

void SignInManager::save() {
    auto& ud = store();
    ud.setIntegerForKey("RealSignInIndex", realSignInIndex);
    ud.setIntegerForKey("ShouldSignIndex", shouldSignIndex);
    ud.setIntegerForKey("CurrFillCheckStage", fillCheckStage);
    ud.setIntegerForKey("FillCheckCard", fillCheckCard);
    ud.setIntegerForKey("FillCheckTimes", fillCheckTimes);
    savetext::commit();
}
