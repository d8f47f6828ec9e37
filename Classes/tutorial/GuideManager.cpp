/*
 * Decides which teach runs at a level start and keeps the list of teaches already had. load
 * restores that list first; doGuide then picks a teach from the teach table at a level start, and
 * setTeachOver marks what is still open. Marking goes through setTeachList, which saves at once. A
 * separate state from 0 to 6 tracks the guide form: popGuideForm reads it and onGuideFormPlayOver
 * moves it on.
 */
#include "tutorial/GuideManager.h"

#include <cstdlib>

#include "common/Tools.h"
#include "data/player/LevelManager.h"
#include "engine/base/Log.h"
#include "engine/base/ParseInt.h"
#include "engine/platform/UserDefault.h"
#include "qelCore/teach/TeachManager.h"

namespace {
GuideManager* gInstance = nullptr;
}

GuideManager* GuideManager::getInstance() {
    if (!gInstance) gInstance = new GuideManager();
    return gInstance;
}

void GuideManager::resetInstanceForTests() {
    delete gInstance;
    gInstance = nullptr;
}

const qel::RDTeachData* GuideManager::table() const {
    return qel::RunDataManager::getInstance().getTable<qel::RDTeachData>(qel::RunDataManager::TEACH);
}

int GuideManager::highestLevel() const {
    return LevelManager::getInstance()->currentLevel;
}

bool GuideManager::teachRuns() const {
    // A negative index means that no teach runs; index 0 is a real teach.
    return fw::TeachManager::getInstance().getCurrentTeach() >= 0;
}

void GuideManager::load() {
    // Parsing appends, so without this a second load would double the list.
    doneTeaches.clear();
    praseNewTeachVecDataFromString(engine::UserDefault::getInstance().getStringForKey(kDoneKey, ""));
    initCurrPrepareGuideState();
}

void GuideManager::initCurrPrepareGuideState() {
    // The states set here are the even ones, in which no form is due: 0 up to level 1, 2 for
    // levels 2 to 4, 4 for 5 to 7, 6 from 8 on.
    const int h = highestLevel();
    if (h >= 8)
        prepareGuideState = 6;
    else if (h <= 1)
        prepareGuideState = 0;
    else if (h >= 5)
        prepareGuideState = 4;
    else
        prepareGuideState = 2;
}

void GuideManager::setCurrPrepareGuideState(int s) {
    // The odd states have a form due. Level 5 sets state 3, guideFormAction then gives action 1,
    // and the end of the animation moves on to 4, the state a fresh load gives at level 5. Other
    // levels change nothing.
    if (s == 2)
        prepareGuideState = 1;
    else if (s == 5)
        prepareGuideState = 3;
    else if (s == 8)
        prepareGuideState = 5;
}

void GuideManager::praseNewTeachVecDataFromString(const std::string& text) {
    for (const std::string& piece : Tools::split(text, ",")) doneTeaches.push_back(engine::leadingInt(piece));
}

std::string GuideManager::teachVecDataToString() const {
    std::string s;
    for (int32_t t : doneTeaches) s += std::to_string(t) + ",";
    return s;
}

void GuideManager::save() const {
    engine::UserDefault::getInstance().setStringForKey(kDoneKey, teachVecDataToString());
}

bool GuideManager::isTeached(int teach) const {
    for (int32_t t : doneTeaches)
        if (t == teach) return true;
    return false;
}

void GuideManager::setTeachList(int teach) {
    // Keeps the list free of duplicates and avoids a save when nothing changed.
    if (isTeached(teach)) return;
    doneTeaches.push_back(teach);
    save();
}

void GuideManager::doGuide(int level) {
    const qel::RDTeachData* data = table();
    if (!data) {
        engine::logError("guide: there is no teach table; level %d starts without a teach", level);
        return;
    }
    const int h = highestLevel();
    const int t = data->getLevelTeachIndex(level);
    // The level's own teach goes first. While it is not done, the booster teach below is not
    // looked at, even if the level teach could not start now.
    if (t >= 0 && !isTeached(t)) {
        if (level < h) {
            setTeachList(t);
        } else if (!teachRuns()) {
            // While another teach runs this is not reached and the teach stays unmarked, so a
            // later start offers it again.
            fw::TeachManager::getInstance().runTeachByIndex(t);
            setTeachList(t);
        }
        return;
    }
    const int b = data->getItemTeachIndex(level);
    if (b < 0 || isTeached(b)) return;
    if (level < h) {
        setTeachList(b);
        return;
    }
    itemTeachBooster = data->getItemTeachItem(level);
    itemTeachFlag = itemTeachBooster != GAME_PROPS_NONE;
    if (teachRuns()) return;
    // Not marked as done here, unlike the level teach: setTeachOver does that.
    fw::TeachManager::getInstance().runTeachByIndex(b);
}

bool GuideManager::isTeachOver(int level) const {
    const qel::RDTeachData* data = table();
    // Without a table doGuide starts nothing, so nothing can be still to come.
    if (!data) return true;
    const int t = data->getLevelTeachIndex(level);
    if (t >= 0 && !isTeached(t)) return false;
    const int b = data->getItemTeachIndex(level);
    return b < 0 || isTeached(b);
}

void GuideManager::setTeachOver(int level) {
    const qel::RDTeachData* data = table();
    if (!data) return;
    const int t = data->getLevelTeachIndex(level);
    // One call marks at most one teach. doGuide has marked a level teach when it started it, so
    // the call after that level reaches the booster teach.
    if (t >= 0 && !isTeached(t)) {
        setTeachList(t);
        return;
    }
    const int b = data->getItemTeachIndex(level);
    if (b >= 0 && !isTeached(b)) setTeachList(b);
}

void GuideManager::doSystemGuide(qel::SystemTeachTag tag) {
    const qel::RDTeachData* data = table();
    if (!data) return;
    const int t = data->getSystemTeachIndex(tag);
    if (t < 0 || isTeached(t)) return;
    // With a pass level of 9 the teach runs while the highest level is 10 or less; from 11 on it
    // is only marked as done.
    if (data->getSystemTeachPassLevel(tag) + 1 >= highestLevel() && !teachRuns())
        fw::TeachManager::getInstance().runTeachByIndex(t);
    setTeachList(t);
}

bool GuideManager::isTeachOver(qel::SystemTeachTag tag) const {
    const qel::RDTeachData* data = table();
    const int t = data ? data->getSystemTeachIndex(tag) : -1;
    return t < 0 || isTeached(t);
}

int GuideManager::guideFormAction() const {
    switch (prepareGuideState) {
        case 1:
            return 4;
        case 5:
            return 3;
        case 3:
            return 1;
        default:
            return -1;
    }
}

void GuideManager::popGuideForm() {
    const int action = guideFormAction();
    if (action < 0) return;
    if (!guideForm_) {
        engine::logWarning("guide: no UI to show the guide form \"%s\" (state %d)", kGuideForm,
                           prepareGuideState);
        return;
    }
    guideForm_(*this, action);
}

GuideManager::GuideFormStep GuideManager::onGuideFormPlayOver(bool looping) {
    if (looping) return GuideFormStep::Nothing;
    if (prepareGuideState == 6) return GuideFormStep::Leave;
    // State 5 is the one form with a button to open. The state moves to 6 at once, so the next
    // finished pass leaves the form.
    if (prepareGuideState == 5) {
        prepareGuideState = 6;
        return GuideFormStep::OpenButton;
    }
    // Steps from the odd state to the even one after it: 1 to 2, 3 to 4.
    ++prepareGuideState;
    return GuideFormStep::Leave;
}
