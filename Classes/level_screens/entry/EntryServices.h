#pragma once
// What the level entry screens ask of the floors beside them (the tutorials, the reward pop-up's form
// class, the ad bridge): app/ installs the game's. The defaults work without them: every tutorial is
// over, the shared reward pop-up shows stage gifts without the doubling offer, and a video is ready
// when the platform SDK says so.
#include <functional>
#include <string>

#include "data/types/RewardTypes.h"

class EntryServices {
public:
    virtual ~EntryServices() = default;
    // Whether the tutorial of a level is done (the booster slots of the newest level wait for it).
    virtual bool isTeachOver(int level);
    // Opens "mail_get" with the rewards (offerDouble: with the doubling offer by video); onClosed runs
    // once when it closes. False when it cannot be opened (onClosed then never runs).
    virtual bool showStageRewards(const RewardList& rewards, bool offerDouble, std::function<void()> onClosed);
    // Whether a rewarded video of the tag is ready.
    virtual bool hasRewardVideo(const std::string& tag);
};

// The installed services (the default when none is installed).
EntryServices& entryServices();
// Installs the services (not owned; null: the default).
void installEntryServices(EntryServices* services);
