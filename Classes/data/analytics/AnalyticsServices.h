#pragma once
// What the behaviour store, the analytics and the player classification read from their neighbours:
// the highest unlocked level (LevelManager) and the calendar (TimeSystem), through AnalyticsServices,
// and the mail list (the mail system, a floor above) through BehaviorMailbox. Each has a default; the
// mail system installs its mailbox when it is made, tests install their own.
#include <cstdint>
#include <ctime>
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

// The mail list as the behaviour store loads and saves it.
class BehaviorMailbox {
public:
    virtual ~BehaviorMailbox() = default;
    // A copy of the mail list.
    virtual BehaviorMailList getMails() = 0;
    // Replaces the mail list.
    virtual void setMails(const BehaviorMailList& mails) = 0;
};

class AnalyticsServices {
public:
    virtual ~AnalyticsServices() = default;
    // Highest unlocked level (default: LevelManager).
    virtual int highestUnlockedLevel();
    // Today's day number and the local time of now (default: TimeSystem).
    virtual int todayDayNumber();
    virtual std::tm localNow();

    // The installed services, or the defaults.
    static AnalyticsServices& get();
    // Not owned; null restores the defaults.
    static void install(AnalyticsServices* services);
    // The installed mailbox, or the default: until a mail system installs its own, the mails loaded
    // from the store are kept as they are, so saving the store writes them back.
    static BehaviorMailbox& mailbox();
    static void installMailbox(BehaviorMailbox* mailbox);
    // Restores every default, the default mailbox emptied (tests).
    static void reset();
};

}  // namespace qel
