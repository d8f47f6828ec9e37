// What the daily features ask of the UI layer: the shared reward pop-up "mail_get", the back-key
// block of the common UI tools and the animation switch of a form's animation holder. The UI
// framework installs its functions here when it starts; until then the pop-up cannot open (the
// callers then go on as without it), the back-key block is a plain flag and no holder changes.
#pragma once

#include <functional>

#include "data/types/RewardTypes.h"
#include "qelCore/component/editorData/AnimationID.h"

namespace engine {
class Node;
}

struct FeatureServices {
    // Opens "mail_get" listing exactly these rewards, with no doubling offer; onClosed runs when the
    // pop-up leaves the screen. False when the pop-up could not be opened (onClosed then never runs).
    std::function<bool(const RewardList& rewards, std::function<void()> onClosed)> showRewards;

    // The back-key block: while it is set the back key does nothing.
    std::function<void(bool)> setBackKeyBlocked;
    std::function<bool()> isBackKeyBlocked;

    // Switches the animation player that is the holder's only child to the animation (a valid one).
    std::function<void(engine::Node* holder, const fw::AnimationID& animation)> changeAnimation;

    static FeatureServices& get();
    // Restores every default (tests).
    static void reset();
};
