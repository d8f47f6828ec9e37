/*
 * Hands out the services and the mailbox in use: the installed one if there is one, else a
 * default. Both are looked up on each call, and installed objects must be taken out again before
 * they are destroyed.
 */
#include "data/analytics/AnalyticsServices.h"

#include "common/TimeSystem.h"
#include "data/player/LevelManager.h"

namespace qel {

namespace {

class KeptMailbox : public BehaviorMailbox {
public:
    BehaviorMailList getMails() override { return kept; }
    void setMails(const BehaviorMailList& mails) override { kept = mails; }
    BehaviorMailList kept;
};

KeptMailbox& keptMailbox() {
    // Never deleted, so it is still there for code that runs while static objects are destroyed at
    // exit.
    static auto* m = new KeptMailbox();
    return *m;
}
// Returning a reference to the pointer lets one function serve for both reading and assigning.
AnalyticsServices*& installedServices() {
    static AnalyticsServices* s = nullptr;
    return s;
}
BehaviorMailbox*& installedMailbox() {
    static BehaviorMailbox* m = nullptr;
    return m;
}

}  // namespace

int AnalyticsServices::highestUnlockedLevel() { return LevelManager::getInstance()->currentLevel; }
int AnalyticsServices::todayDayNumber() { return TimeSystem::getInstance()->getDays(); }
std::tm AnalyticsServices::localNow() { return TimeSystem::getInstance()->getCurrentDate(); }

AnalyticsServices& AnalyticsServices::get() {
    static AnalyticsServices defaults;
    AnalyticsServices* s = installedServices();
    return s ? *s : defaults;
}

void AnalyticsServices::install(AnalyticsServices* services) { installedServices() = services; }

BehaviorMailbox& AnalyticsServices::mailbox() {
    BehaviorMailbox* m = installedMailbox();
    return m ? *m : keptMailbox();
}

// Mails are not moved when the mailbox changes; those held by the default one stay there.
void AnalyticsServices::installMailbox(BehaviorMailbox* mailbox) { installedMailbox() = mailbox; }

void AnalyticsServices::reset() {
    install(nullptr);
    installMailbox(nullptr);
    // Only the default mailbox is emptied; one that was installed keeps its mails.
    keptMailbox().kept.clear();
}

}  // namespace qel
