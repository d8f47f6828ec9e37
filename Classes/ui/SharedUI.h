// What the screens ask of the shared UI: the reward pop-up "mail_get" and the animation switch of a
// form's animation holder. The common UI tools hold one (CommonTools::sharedUI()); the default is the
// real one, through the UI manager by form name; tests install their own (CommonTools::setSharedUI).
#pragma once

#include <functional>

#include "data/types/RewardTypes.h"
#include "qelCore/component/editorData/AnimationID.h"

namespace engine {
class Node;
}

namespace qel {

class SharedUI {
public:
    virtual ~SharedUI() = default;
    // Opens "mail_get" listing exactly these rewards, with no doubling offer; onClosed runs once, when the
    // pop-up leaves the screen. False when the pop-up could not be opened (onClosed then never runs, and
    // the opener lets go at once of what it held for the pop-up: its back-key block, its touches).
    virtual bool showRewards(const RewardList& rewards, std::function<void()> onClosed);
    // Switches the animation player that is the holder's only child to the animation (a valid one).
    virtual void changeAnimation(engine::Node* holder, const fw::AnimationID& animation);

    // The rewards of the newest "mail_get" opened by the default showRewards (its form lists them).
    static const RewardList& shownRewards();
    // What fills a "mail_get" that the default showRewards opened (app/ installs the form class's; none:
    // the pop-up is left as built). A filler that answers false (the pop-up holds no such form) makes the
    // pop-up close at once and showRewards answer false.
    using PopUpFiller = std::function<bool(engine::Node* popUp, const RewardList& rewards)>;
    static void setRewardPopUpFiller(PopUpFiller filler);
};

}  // namespace qel
