#pragma once
// qel::UserBehaviorAnalyze: owner of the behaviour store (qel::RDBehaviorData). It classifies the
// player into a user type from the store's counters, counts wins and losses for the interstitial
// pacing, sends the behaviour events through the platform SDK's event tracking and reads the remote
// configuration values that tune ads, revives, daily tasks and the update prompt. GL thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "data/analytics/RDBehaviorData.h"

namespace qel {

// User types (trait 1 of the store).
enum UserType : int {
    USER_TYPE_DEFAULT = 0,       // paid total < 1 and no rewarded-video offer shown
    USER_TYPE_FREE = 1,          // paid total < 1, offers shown, few videos
    USER_TYPE_WEAK_VIDEO = 2,    // not assigned by the rule
    USER_TYPE_STRONG_VIDEO = 3,  // paid total < 1, >= 3 videos a day and >= 1 video per offer
    USER_TYPE_SMALL_PAYER = 4,   // paid total 1 to 5
    USER_TYPE_MIDDLE_PAYER = 5,  // paid total 6 to 9
    USER_TYPE_BIG_PAYER = 6,     // paid total 10 or more
};

// The user type of these counters.
int userTypeFor(int payTotal, int offersShown, int videosPerDay, int videosPerOffer);

enum UserBehaviorStats : int {
    SHOW_LV4VIDEO = 0, SHOW_LV4VIDEO_CLICK, SHOW_LV4VIDEO_SUCCESS,
    SHOW_LV8VIDEO, SHOW_LV8VIDEO_CLICK, SHOW_LV8INTER_SUCCESS,
    SHOW_LV12INTER, SHOW_LV12INTER_CLICK, SHOW_LV12INTER_SUCCESS,
    SHOW_SIGNVIDEO, SHOW_SIGNVIDEO_CLICK, SHOW_SIGNVIDEO_SUCCESS,
    SHOW_TVVIDEO, SHOW_TVVIDEO_CLICK, SHOW_TVVIDEO_SUCCESS,
    SHOW_STARVIDEO, SHOW_STARVIDEO_CLICK, SHOW_STARVIDEO_SUCCESS,
    SHOW_REVIVALVIDEO, SHOW_REVIVALVIDEO_CLICK, SHOW_REVIVALVIDEO_SUCCESS,
    SHOW_RETRYVIDEO, SHOW_RETRYVIDEO_CLICK, SHOW_RETRYVIDEO_SUCCESS,
    SHOW_LOSEVIDEO, SHOW_LOSEVIDEO_CLICK, SHOW_LOSEVIDEO_SUCCESS,
    SHOW_DOUBLEVIDEO, SHOW_DOUBLEVIDEO_CLICK, SHOW_DOUBLEVIDEO_SUCCESS,
    SHOW_MULTIVIDEO, SHOW_MULTIVIDEO_CLICK, SHOW_MULTIVIDEO_SUCCESS,
    SHOW_RACEVIDEO, SHOW_RACEVIDEO_CLICK, SHOW_RACEVIDEO_SUCCESS,
    SHOW_HEARTVIDEO, SHOW_HEARTVIDEO_CLICK, SHOW_HEARTVIDEO_SUCCESS,
    INTERAD_IMPRESSIONS = 39,
    VIDEOAD_IMPRESSIONS = 40,
    APP_START_EACH = 41,
};

enum ControlTypeBool : int { CONTROL_WIN_SHOWADS = 0, CONTROL_LOSE_SHOWADS = 1, CONTROL_REVIVAL_SHOWVIDEO = 2 };
enum ControlTypeInt : int {
    CONTROL_WIN_SHOWADS_LEVEL = 0,
    CONTROL_WIN_SHOWADS_TIMES = 1,
    CONTROL_LOSE_SHOWADS_LEVEL = 2,
    CONTROL_LOSE_SHOWADS_TIMES = 3,
};
enum ControlTypeDouble : int {
    CONTROL_REVIVAL_SHOWVIDEO_PERCENT = 0,
    CONTROL_TASK_SHOWVIDEO_PERCENT = 1,
    CONTROL_EXITEM_DISCOUNT_PERCENT = 2,
};
enum ControlTypeString : int { CONTROL_NEW_VERSION = 0 };
enum ControlTypeLong : int { CONTROL_LONG_NONE = 0 };

class UserBehaviorAnalyze {
public:
    // The process-wide instance (built on first use, destroyed at exit).
    static UserBehaviorAnalyze& getInstance();

    UserBehaviorAnalyze() = default;
    ~UserBehaviorAnalyze();
    UserBehaviorAnalyze(const UserBehaviorAnalyze&) = delete;
    UserBehaviorAnalyze& operator=(const UserBehaviorAnalyze&) = delete;

    // Creates and starts the store (replacing one made before), takes the user type from it, checks
    // it and sends "AppStartEach".
    bool init();
    // Frees the store (what the destructor does at exit); the getters then answer as without a store.
    void releaseBehaviorData() { data_.reset(); }
    // The store, or null before init().
    RDBehaviorData* getBehaviorData() const { return data_.get(); }
    int getUserType() const { return userType_; }

    void checkUserType();
    bool isPayUserType() const;
    void userBehaviorStats(int stats);
    // The event name of a UserBehaviorStats value ("" for values that send nothing).
    static const char* statsName(int stats);

    bool getIsShow(int control) const;
    int getValueInt(int control) const;
    double getValueDouble(int control) const;
    std::string getValueString(int control) const;
    int64_t getValueLong(int control) const;
    // The remote-configuration key of a control value ("" when unknown).
    static const char* boolKey(int control);
    static const char* intKey(int control);
    static const char* doubleKey(int control);
    static const char* stringKey(int control);

    void recordWinOrLoseBehavior(bool win, bool reset);
    int getWinOrLoseTimes(bool win) const;
    void recordContinuousWinOrLoseBehavior(bool win, bool reset);
    int getContinuousWinOrLoseTimes(bool win) const;

    void recordPayBehavior(float amount);
    void recordADShowBehavior();
    void recordVideoCompleteBehavior();

    // Sends name with "default,default" through the SDK's trackEvent; false when the method is missing.
    static bool trackEvent(const std::string& name);

private:
    void installPlayerHooks();
    int userType_ = 0;
    std::unique_ptr<RDBehaviorData> data_;
};

}  // namespace qel
