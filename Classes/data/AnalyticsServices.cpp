/*
 * Fills one shared set of replaceable functions with defaults that ask the level manager and the
 * calendar at the moment of the call. reset overwrites that set in place, so references from get
 * stay valid.
 */
#include "data/AnalyticsServices.h"

#include "app/TimeSystem.h"
#include "data/LevelManager.h"

namespace qel {

namespace {
void installDefaults(AnalyticsServices& s) {
    s.highestUnlockedLevel = [] { return LevelManager::getInstance()->currentLevel; };
    s.localNow = [] { return TimeSystem::getInstance()->getCurrentDate(); };
    s.todayDayNumber = [] { return TimeSystem::getInstance()->getDays(); };
    // By default the mail list reads as empty and saved mails are dropped.
    s.getMails = [] { return BehaviorMailList(); };
    s.setMails = [](const BehaviorMailList&) {};
}
}  // namespace

AnalyticsServices& AnalyticsServices::get() {
    static AnalyticsServices services = [] {
        AnalyticsServices s;
        installDefaults(s);
        return s;
    }();
    return services;
}

void AnalyticsServices::reset() { installDefaults(get()); }

}  // namespace qel
