// SignInManager: the 7-day sign-in (one reward a calendar day, day 1 to day 7; a missed day or the
// day after day 7 starts the run over) and the 28-day monthly calendar with make-up sign-ins and
// fill-check cards. The run's state is three settings keys plus today's two flags of the behaviour
// store; the calendar's state is written to the settings store and read back at load. GL thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/types/RewardTypes.h"

class SignInManager {
public:
    struct SignInData {
        bool flag = false;
        RewardList rewards;
    };

    static constexpr int kSevenDayTable = 37;
    static constexpr int kCalendarTable = 25;
    static constexpr int kCalendarRewardTable = 24;
    static constexpr int kRunDays = 7;
    static constexpr int kCalendarDays = 28;

    // The process-wide instance; building it makes it the keeper of the fill-check cards that rewards grant.
    static SignInManager& getInstance();
    static void resetInstanceForTests();

    SignInManager();
    SignInManager(const SignInManager&) = delete;
    SignInManager& operator=(const SignInManager&) = delete;

    // 7-day sign-in.
    void load();
    void signIn7DaysLoad();
    void readSignIn7DaysDataFromEditor();
    // Records today's collection; refused (false, nothing changes) when today was collected already,
    // when the run is complete, or while the device clock is behind the last collection.
    bool signIn7DaysSignIn();
    // Whether a collection would be accepted now.
    bool canSignIn7DaysToday() const;
    void signIn7DaysSave();
    // Today's reward was collected (the behaviour store's flag, or a collection dated today).
    bool isTodaySignIn7DaysOver() const;
    bool isTodayPopSignIn7Days() const;
    void setTodayPopedSignIn7Days();
    // The rewards of the day about to be collected, or null when the run is complete.
    const RewardList* getRewardByProgress() const;
    // The rewards of day index 0..6, or null.
    const RewardList* getRewardByDays(int day) const;

    // Fill-check cards.
    void setFillCheckCard(int cards);

    // 28-day calendar.
    void readDataFromEditor();
    void refreshEveryMonth();
    bool hasSignIn() const;
    bool isTodayCanSignIn() const;
    bool isCanFillCheck() const;
    int getCanFillCheckTimes() const;
    RewardList signInToday();
    // A make-up sign-in paid in coins; refused (empty, nothing changes) when the coins do not cover it.
    RewardList signInForFillCheck();
    void save();

    std::vector<SignInData> calendar;
    int8_t realSignInIndex = 0;
    int8_t shouldSignIndex = 0;
    int32_t fillCheckStage = 28;
    int32_t fillCheckCard = 0;
    int8_t fillCheckTimes = 0;
    bool refreshMark = false;
    std::vector<RewardList> sevenDayRewards;
    int8_t sevenDayProgress = 0;
    int32_t nextDay = 0;
    int32_t lastDay = 0;

private:
    static std::unique_ptr<SignInManager>& instance();
    void readCalendarState();
    void storeSevenDays();
};
