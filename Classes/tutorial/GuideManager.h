#pragma once
// The tutorial scheduler: which teach runs when a level starts (the level's own teach, then the level's
// booster teach, and only on the highest unlocked level), and which teaches the player has had. The done
// list is saved in the settings store under "UserDefault_Teach" as decimal numbers each followed by a
// comma ("0,3,7,"); done teaches only grow.
//
// A level teach is marked done when it starts (or when a level below the highest unlocked one is
// entered); a booster teach when its level is won (setTeachOver), or when an already passed level that
// has one is entered. A booster teach whose level is lost is offered again at the next start.
//
// The system guide (doSystemGuide, popGuideForm and the prepare-guide state) is built but started by
// nothing in the game.
//
// GL thread only. A heap singleton made on first use and never freed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/rundata/RDTeachData.h"
#include "data/types/RewardTypes.h"

class GuideManager {
public:
    static constexpr const char* kDoneKey = "UserDefault_Teach";
    static constexpr const char* kGuideForm = "mojing";

    static GuideManager* getInstance();
    // A fresh scheduler (tests).
    static void resetInstanceForTests();

    // Reads the done list and sets the prepare-guide state from the highest unlocked level.
    void load();
    void doGuide(int level);
    bool hasGuide(int level) const { return false; }
    // Whether the level has no teach still to come.
    bool isTeachOver(int level) const;
    void setTeachOver(int level);
    void save() const;
    void setTeachList(int teach);
    bool isTeached(int teach) const;
    std::string teachVecDataToString() const;
    void praseNewTeachVecDataFromString(const std::string& text);

    void doSystemGuide(qel::SystemTeachTag tag);
    bool isTeachOver(qel::SystemTeachTag tag) const;
    void popGuideForm();
    void initCurrPrepareGuideState();
    void setCurrPrepareGuideState(int s);

    bool itemTeachFlag = false;
    GamePropsType itemTeachBooster = GAME_PROPS_NONE;
    int32_t prepareGuideState = 0;
    bool wardrobeFlag = false;
    std::vector<int32_t> doneTeaches;

    // Shows the system-guide form "mojing" for an animation action of the guide; the UI start-up sets it.
    // Without it the form is not shown (logged).
    using GuideFormPresenter = std::function<void(GuideManager& guide, int action)>;
    void setGuideFormPresenter(GuideFormPresenter presenter) { guideForm_ = std::move(presenter); }
    // The guide form's animation of that action for the prepare-guide state (1 -> 4, 5 -> 3, 3 -> 1), or
    // -1: no form for this state.
    int guideFormAction() const;
    // What the guide form does when its animation has played once: leave (run its leave animation),
    // open its button (hide "or5", show "or4", make "bt1" touchable), or nothing while it loops.
    enum class GuideFormStep { Nothing, Leave, OpenButton };
    GuideFormStep onGuideFormPlayOver(bool looping);

private:
    GuideManager() = default;
    const qel::RDTeachData* table() const;
    int highestLevel() const;
    bool teachRuns() const;

    GuideFormPresenter guideForm_;
};
