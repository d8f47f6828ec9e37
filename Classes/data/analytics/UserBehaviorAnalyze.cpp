/*
 * Sorts the player into a user type, sends named events and reads remote settings, using the
 * counters kept in an RDBehaviorData. init() creates and loads that record, takes over the stored
 * type, connects the record to GameData and reclassifies. The payment and video calls are passed
 * to the record, which updates its counters and calls back into checkUserType() before saving.
 * Until init() has created the record, the recording methods do nothing and the counter getters
 * return 0.
 */
#include "data/analytics/UserBehaviorAnalyze.h"

#include "data/analytics/AnalyticsPlatform.h"
#include "data/player/GameData.h"

namespace qel {

namespace {
using T = RDGameTrait;

// The position is the UserBehaviorStats value, so names must keep their order. The assertion below
// catches a missing or extra name, but not two that are swapped.
const char* const kStatsNames[] = {
    "show_lv4video",      "show_lv4video_click",      "show_lv4video_success",
    "show_lv8video",      "show_lv8video_click",      "show_lv8inter_success",
    "show_lv12inter",     "show_lv12inter_click",     "show_lv12inter_success",
    "show_signvideo",     "show_signvideo_click",     "show_signvideo_success",
    "show_TVvideo",       "show_TVvideo_click",       "show_TVvideo_success",
    "show_starvideo",     "show_starvideo_click",     "show_starvideo_success",
    "show_revivalvideo",  "show_revivalvideo_click",  "show_revivalvideo_success",
    "show_retryvideo",    "show_retryvideo_click",    "show_retryvideo_success",
    "show_losevideo",     "show_losevideo_click",     "show_losevideo_success",
    "show_doublevideo",   "show_doublevideo_click",   "show_doublevideo_success",
    "show_multivideo",    "show_multivideo_click",    "show_multivideo_success",
    "show_racevideo",     "show_racevideo_click",     "show_racevideo_success",
    "show_heartvideo",    "show_heartvideo_click",    "show_heartvideo_success",
    "Interad_Impressions", "Videoad_Impressions",     "AppStartEach",
};
constexpr int kStatsCount = static_cast<int>(sizeof kStatsNames / sizeof kStatsNames[0]);
static_assert(kStatsCount == 42, "one name per UserBehaviorStats value 0..41");

template <size_t N>
const char* pick(const char* const (&keys)[N], int control) {
    // N is taken from the array, so adding a key widens the range by itself. Any other number
    // gives "", which the getters below treat as having no key.
    return (control >= 0 && control < static_cast<int>(N)) ? keys[control] : "";
}
// In these four tables the position is the control number callers pass, so new keys belong at the
// end.
const char* const kBoolKeys[] = {"win_showads", "lose_showads", "revival_showvideo"};
const char* const kIntKeys[] = {"win_showads_level", "win_showads_times", "lose_showads_level", "lose_showads_times"};
const char* const kDoubleKeys[] = {"revival_showvideo_percent", "task_showvideo_percent", "exitem_discount_percent"};
const char* const kStringKeys[] = {"NewVersion"};
}  // namespace

int userTypeFor(int payTotal, int offersShown, int videosPerDay, int videosPerOffer) {
    // The order matters: any payer is classed by total alone, whatever the video counters say. A
    // total of 7 gives MIDDLE_PAYER. The total holds whole units, so a single payment of 0.99
    // leaves it at 0 and the video rules still apply.
    if (payTotal >= 10) return USER_TYPE_BIG_PAYER;
    if (payTotal >= 6) return USER_TYPE_MIDDLE_PAYER;
    if (payTotal >= 1) return USER_TYPE_SMALL_PAYER;
    if (offersShown == 0) return USER_TYPE_DEFAULT;
    // Both conditions must hold. After some offers, 3 videos per day with 1 per offer is
    // STRONG_VIDEO, while 2 per day is FREE.
    if (videosPerDay >= 3 && videosPerOffer >= 1) return USER_TYPE_STRONG_VIDEO;
    return USER_TYPE_FREE;
}

UserBehaviorAnalyze& UserBehaviorAnalyze::getInstance() {
    static UserBehaviorAnalyze instance;
    return instance;
}

UserBehaviorAnalyze::~UserBehaviorAnalyze() = default;

bool UserBehaviorAnalyze::init() {
    // On a repeated init() the old record is destroyed before the new one opens the same tables.
    data_.reset();
    auto data = std::make_unique<RDBehaviorData>();
    // Stored before its init() runs, so code reached during loading that asks this singleton finds
    // the new record.
    data_ = std::move(data);
    data_->init();
    // Taken from the save before checkUserType(), so an unchanged type causes no extra write at
    // start.
    userType_ = data_->trait(T::UserType);
    installPlayerHooks();
    checkUserType();
    trackEvent(kStatsNames[APP_START_EACH]);
    return true;
}

namespace {

// The player's saved progress reads the days played and today's interstitials from the store; it
// finds the store through the singleton, so it stays valid when init() runs again.
class BehaviorStoreForPlayer : public PlayerBehaviorStore {
public:
    int startDayCount() override {
        RDBehaviorData* d = UserBehaviorAnalyze::getInstance().getBehaviorData();
        // Without a record the current day counts as the first one.
        return d ? d->trait(T::EnterDays) : 1;
    }
    int interstitialsToday() override {
        RDBehaviorData* d = UserBehaviorAnalyze::getInstance().getBehaviorData();
        // -1 tells a missing record apart from a real count of 0.
        return d ? d->trait(T::InterstitialsToday) : -1;
    }
    void setInterstitialsToday(int n) override {
        RDBehaviorData* d = UserBehaviorAnalyze::getInstance().getBehaviorData();
        if (!d) return;
        d->setTrait(T::InterstitialsToday, n);
        // Trait 36 is a daily item: the daily part is saved with the overall part, or it would be lost
        // when nothing else saves the day.
        d->save(SaveType::Behavior);
        d->save(SaveType::EveryDay);
    }
};

}  // namespace

void UserBehaviorAnalyze::installPlayerHooks() {
    // Static because GameData is given its address; a repeated init() hands over the same object
    // again.
    static BehaviorStoreForPlayer store;
    GameData::setBehaviorStore(&store);
}

void UserBehaviorAnalyze::checkUserType() {
    if (!data_) return;
    const int type = data_->checkUserType();
    // userType_ and the UserType trait change together and are saved only on a change. The
    // record's own methods call this midway and save again afterwards.
    if (type != userType_) {
        userType_ = type;
        data_->setTrait(T::UserType, type);
        data_->save(SaveType::Behavior);
    }
}

bool UserBehaviorAnalyze::isPayUserType() const {
    return userType_ == USER_TYPE_SMALL_PAYER || userType_ == USER_TYPE_MIDDLE_PAYER || userType_ == USER_TYPE_BIG_PAYER;
}

const char* UserBehaviorAnalyze::statsName(int stats) {
    return (stats >= 0 && stats < kStatsCount) ? kStatsNames[stats] : "";
}

void UserBehaviorAnalyze::userBehaviorStats(int stats) {
    const char* name = statsName(stats);
    // A number outside the table sends no event, rather than one with an empty name.
    if (*name) trackEvent(name);
}

bool UserBehaviorAnalyze::trackEvent(const std::string& name) {
    // Every event sent through here carries the same kTrackEventParams.
    return analyticsPlatform().trackEvent(name, kTrackEventParams);
}

const char* UserBehaviorAnalyze::boolKey(int control) { return pick(kBoolKeys, control); }
const char* UserBehaviorAnalyze::intKey(int control) { return pick(kIntKeys, control); }
const char* UserBehaviorAnalyze::doubleKey(int control) { return pick(kDoubleKeys, control); }
const char* UserBehaviorAnalyze::stringKey(int control) { return pick(kStringKeys, control); }

bool UserBehaviorAnalyze::getIsShow(int control) const {
    const char* key = boolKey(control);
    // An unknown control is allowed, but a known key with no remote value reads as false below, so
    // the two cases give opposite answers.
    if (!*key) return true;
    return analyticsPlatform().getRemoteConfigBoolean(key).value_or(false);
}

int UserBehaviorAnalyze::getValueInt(int control) const {
    const char* key = intKey(control);
    // Here an unknown control and a missing remote value both give 0, so callers cannot tell them
    // apart.
    if (!*key) return 0;
    return analyticsPlatform().getRemoteConfigInt(key).value_or(0);
}

double UserBehaviorAnalyze::getValueDouble(int control) const {
    const char* key = doubleKey(control);
    if (!*key) return 0.0;
    return analyticsPlatform().getRemoteConfigDouble(key).value_or(0.0);
}

std::string UserBehaviorAnalyze::getValueString(int control) const {
    const char* key = stringKey(control);
    if (!*key) return std::string();
    return analyticsPlatform().getRemoteConfigString(key).value_or(std::string());
}

int64_t UserBehaviorAnalyze::getValueLong(int) const { return 0; }

void UserBehaviorAnalyze::recordWinOrLoseBehavior(bool win, bool reset) {
    if (!data_) return;
    // Wins and losses are separate counters: recording a win leaves the losses as they are, and
    // each is cleared only by its own reset. Neither is saved, so both start at 0 after init().
    const T::Index i = win ? T::WinsSinceInterstitial : T::LossesSinceInterstitial;
    if (reset) {
        data_->setTrait(i, 0);
    } else {
        data_->addTrait(i, 1);
    }
}

int UserBehaviorAnalyze::getWinOrLoseTimes(bool win) const {
    return data_ ? data_->trait(win ? T::WinsSinceInterstitial : T::LossesSinceInterstitial) : 0;
}

void UserBehaviorAnalyze::recordContinuousWinOrLoseBehavior(bool win, bool reset) {
    if (!data_) return;
    // A win does not end the losing streak by itself; the caller must also call this with win
    // false and reset true.
    const T::Index i = win ? T::ContinuousWins : T::ContinuousLosses;
    if (reset) {
        data_->setTrait(i, 0);
    } else {
        data_->addTrait(i, 1);
    }
}

int UserBehaviorAnalyze::getContinuousWinOrLoseTimes(bool win) const {
    return data_ ? data_->trait(win ? T::ContinuousWins : T::ContinuousLosses) : 0;
}

void UserBehaviorAnalyze::recordPayBehavior(float amount) {
    // The record calls checkUserType() on this object during the call, so the user type may
    // already have changed when it returns.
    if (data_) data_->recordPayBehavior(amount);
}

void UserBehaviorAnalyze::recordADShowBehavior() {
    if (data_) data_->recordADShowBehavior();
}

void UserBehaviorAnalyze::recordVideoCompleteBehavior() {
    // Counts a video watched to the end; the offer itself is counted separately by
    // recordADShowBehavior(), and the ratio of videos to offers needs both calls.
    if (data_) data_->recordVideoCompleteBehavior();
}

}  // namespace qel
