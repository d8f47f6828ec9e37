#pragma once
// What the behaviour store, the analytics and the player classification read from their neighbours:
// the highest unlocked level (LevelManager), the calendar (TimeSystem) and the mail list (MailSystem).
// Each hook has a default; the owners of those services (or tests) install their own functions.
#include <cstdint>
#include <ctime>
#include <functional>
#include <vector>

#include "data/types/RewardTypes.h"

namespace qel {

// One mail as the behaviour store keeps it: its kind (MailSystem::MailFlag) and its rewards.
struct BehaviorMail {
    int32_t kind = 0;
    RewardList rewards;
    bool operator==(const BehaviorMail& o) const { return kind == o.kind && rewards == o.rewards; }
};
using BehaviorMailList = std::vector<BehaviorMail>;

struct AnalyticsServices {
    // Highest unlocked level (default: LevelManager).
    std::function<int()> highestUnlockedLevel;
    // Today's day number and the local time of now (default: TimeSystem).
    std::function<int()> todayDayNumber;
    std::function<std::tm()> localNow;
    // A copy of the mail list, and replacing it (default: no mail system, an empty list that stays empty).
    std::function<BehaviorMailList()> getMails;
    std::function<void(const BehaviorMailList&)> setMails;

    static AnalyticsServices& get();
    // Restores every default (tests).
    static void reset();
};

}  // namespace qel
