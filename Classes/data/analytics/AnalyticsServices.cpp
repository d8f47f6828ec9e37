#include "data/analytics/AnalyticsServices.h"

#include <memory>

#include "common/TimeSystem.h"
#include "data/player/LevelManager.h"

namespace qel {

namespace {
void installDefaults(AnalyticsServices& s) {
    s.highestUnlockedLevel = [] { return LevelManager::getInstance()->currentLevel; };
    s.localNow = [] { return TimeSystem::getInstance()->getCurrentDate(); };
    s.todayDayNumber = [] { return TimeSystem::getInstance()->getDays(); };
    // Until a mail system installs its own hooks, the mails loaded from the store are kept as they
    // are, so saving the store writes them back instead of clearing the mailbox.
    auto kept = std::make_shared<BehaviorMailList>();
    s.getMails = [kept] { return *kept; };
    s.setMails = [kept](const BehaviorMailList& mails) { *kept = mails; };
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
