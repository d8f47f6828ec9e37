// What the common UI tools ask of the rest of the game. The tools hold one UIHost; app/ installs the
// game's (CommonTools::setHost), and until then the defaults below answer: no tutorial, no running
// level, the steady clock, the real reward icons, no ad after a pop-up closes by the back key, no
// loading transition.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "data/types/RewardTypes.h"
#include "qelCore/component/editorData/AnimationID.h"

namespace engine {
class Node;
}
namespace fw {
class UIBase;
}
class LevelController;

namespace qel {

class UIHost {
public:
    virtual ~UIHost() = default;
    // The tutorial step that runs, or -1 (the back key does nothing while one runs).
    virtual int teachIndex() { return -1; }
    // The level that runs, or null.
    virtual const LevelController* currentLevel() { return nullptr; }
    // Seconds of a clock that does not jump when the device's time is set.
    virtual int64_t monotonicSeconds();
    // The icon of a flight (null when it cannot be built): the coin animation or the item's icon.
    virtual engine::Node* makeIcon(ItemType type, bool second);
    // A pop-up closed by the back button (byKey) or by the outfit curtain; the ad bridge may show its
    // back ad after `delay` seconds.
    virtual void afterBackClose(const std::string& form, bool byKey, float delay) {}
    // Leaves the running scene through the loading transition, which runs next once it is shown (the
    // scenes are app/'s); false when the transition cannot be shown.
    virtual bool enterToNextScene(std::function<void()> next) { return false; }
    // How many mails the mailbox holds (the settings pop-up's mail tip).
    virtual int mailCount() { return 0; }
    // Sends the player to the store's rating page (the ads note the trip, so the return is no resume).
    virtual void playerRate();

    // ---- what the world map's level buttons show ----
    // The worn costume's animation for a place of the game (0: the world map); none by default.
    virtual fw::AnimationID costumeAnimation(int place) { return fw::AnimationID(); }
    // The road gift: whether it runs, the seconds since its chain started, and the stage (0-2) whose
    // level is `level` and that can still be claimed (-1 for none).
    virtual bool roadGiftOpen() { return false; }
    virtual int64_t roadGiftElapsed() { return 0; }
    virtual int roadGiftStageOnLevel(int level) { return -1; }
    // The chain's time is over: the road gift closes its stages for today.
    virtual void roadGiftTimeOver() {}
    // Opens the road gift's view of a stage ("road_view").
    virtual void openRoadGiftView(int stage) {}
    // The pre-level form ("standby_b", just opened) is set up for a level; false when the form is not the
    // pre-level form's class.
    virtual bool initLevelEntry(fw::UIBase* form, int level) { return false; }

    // ---- the world map's level button on other screens (the pass gift group) ----
    // A level button of the layout (null when it cannot be built).
    virtual engine::Node* createLevelButton(int level, const std::string& layout) { return nullptr; }
    // Such a button takes the open look or not, and done (may be empty) runs after its pass action.
    virtual void showLevelButtonPassGift(engine::Node* button, bool open, std::function<void()> done) {}
};

}  // namespace qel
