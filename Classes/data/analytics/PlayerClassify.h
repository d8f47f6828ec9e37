#pragma once
// PlayerClassify: sorts the player into segments for the platform SDK's analytics. Each segment is a
// label that is reported once per installation, by sending its name through the SDK's trackEvent,
// the first time the player qualifies (30 and 60 minutes of play in one run, 3, 5 and 7 sign-in days
// in a row, reaching levels 16 to 500, the first revives and booster uses). A label counts as reported
// only when the report was made: while the SDK lacks trackEvent it stays unreported and is tried again
// at the next qualifying occurrence. Beside the labels it keeps stored operation counters in the
// settings store and the board's per-move count of created items.
//
// The online time counts in steps of 60 s on a repeating timer of the engine's scheduler with this node
// as its target and the key "onlineTime", started by load() and running for the rest of the process
// while the scheduler runs (not while the application is in the background). The node is never added
// to a scene; its destructor drops the timer. GL thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/core/Node.h"

enum ClassifyLabelType : int {
    CLASSIFY_USE_TIME_30MIN = 0,
    CLASSIFY_USE_TIME_60MIN,
    CLASSIFY_SIGN_3DAYS,
    CLASSIFY_SIGN_5DAYS,
    CLASSIFY_SIGN_7DAYS,
    CLASSIFY_PASS_16,
    CLASSIFY_PASS_30,
    CLASSIFY_PASS_50,
    CLASSIFY_PASS_100,
    CLASSIFY_PASS_200,
    CLASSIFY_PASS_300,
    CLASSIFY_PASS_400,
    CLASSIFY_PASS_500,
    CLASSIFY_REVIVAL_1,
    CLASSIFY_REVIVAL_2,
    CLASSIFY_REVIVAL_3,
    CLASSIFY_REVIVAL_5,
    CLASSIFY_USEPROP_1,
    CLASSIFY_USEPROP_2,
    CLASSIFY_USEPROP_3,
    CLASSIFY_USEPROP_5,
    CLASSIFY_LABEL_COUNT
};

enum ClassifyEventType : int {
    CLASSIFY_EVENT_SIGN_IN = 0,  // arg: consecutive sign-in days
    CLASSIFY_EVENT_PASS_LEVEL = 1,
    CLASSIFY_EVENT_PAY = 2,
    CLASSIFY_EVENT_REVIVE = 3,
    CLASSIFY_EVENT_USE_ITEM = 4,
};

class PlayerClassify : public engine::Node {
public:
    static PlayerClassify& getInstance();

    PlayerClassify();
    ~PlayerClassify() override;
    PlayerClassify(const PlayerClassify&) = delete;
    PlayerClassify& operator=(const PlayerClassify&) = delete;

    void load();
    void initMapData();
    void resetPlayerOperationData();
    void loadPlayerOperationData();
    void savePlayerOperationData();

    void StartCheckEventByType(int event, int arg);

    static std::string getClassifyTypeName(int label);
    int getValueByClassifyType(int label) const;
    void setValueByClassifyType(int label, int value);
    void setFinishedByClassifyType(int label);
    // Sends name with "default,default" through trackEvent; false when the SDK lacks the method.
    bool classifyEvent(const char* name);

    void addPopMore5FormCountTotal();
    void setTimeStampForAnyPay(int t);
    int getCurTimeTillLastPay() const;
    int getTotalDaysTillFirstSiginIn() const;
    void refreshCurUnLockLevel();

    void event_siginIn(int days);
    void event_passlevel();
    void event_pay(int arg);
    void event_revive();
    void event_useItem();

    void addCreateItemCountByRound() { ++createItemCountByRound_; }
    void clearCreateItemCountByRound() { createItemCountByRound_ = 0; }
    int getCreateItemCountByRound() const { return createItemCountByRound_; }

    // The timer function: adds dt to the online time and reports the online-time labels.
    void onlineTime(float dt);
    float getOnlineTime() const { return onlineTime_; }
    float getOnlineTimeStep() const { return onlineTimeStep_; }
    int getCurUnlockLevel() const { return curUnlockLevel_; }

    static constexpr const char* kTimerKey = "onlineTime";

    // Per-day reset flag key of today ("%dY_%dM_%dD_playerClassifyDataEvery").
    static std::string todayResetKey();

    struct Counters {
        int openGameCountTotal = 0;
        int clickVideoCount3Day = 0;
        int clickVideoCount3DayTimestamp = 0;
        int clickVideoCountEveryDay = 0;
        int usePropCount1Day = 0;
        int usePropCount7Day = 0;
        int usePropCount7DayTimestamp = 0;
        int popMore5FormCountTotal = 0;
        int lastAnyPaySuccessTimestamp = 0;
        int openGameCount1Day = 0;
        int openGameCount3Day = 0;
        int openGameCount3DayTimestamp = 0;
        int daysFirstSignInTimestampSeconds = 0;
        int daysFirstSignInTimestampHours = 0;
    };
    const Counters& counters() const { return counters_; }

private:
    void reportAtLeast(int value, const int (&thresholds)[4], const int (&labels)[4]);

    std::map<std::string, int32_t> labelStates_;
    int curUnlockLevel_ = 1;
    Counters counters_;
    float onlineTime_ = 0.f;
    float onlineTimeStep_ = 60.f;
    int createItemCountByRound_ = 0;
};
