/*
 * Sorts the rows of editor table 31 by record kind into separate lists, which the getters then
 * scan from the front. A row can add an icon as well as one record of its kind, so the lists do
 * not run in parallel. The getters find nothing until init() or readNewTeachFromEditor() has
 * filled the lists, and the teach getters answer -1 when no record matches.
 */
#include "data/rundata/RDTeachData.h"

#include "data/rundata/RDCells.h"
#include "qelCore/animation/BaseAniPlayer.h"

namespace qel {

// Two item ranges map to boosters with different offsets: 6 gives 5 and 12 gives 12 - 5 = 7. The
// items between them, 7 to 10, give none.
GamePropsType RDTeachData::boosterOfItemType(int t) {
    if (t >= 1 && t <= 6) return static_cast<GamePropsType>(t - 1);
    if (t >= 11 && t <= 13) return static_cast<GamePropsType>(t - 5);
    return GAME_PROPS_NONE;
}

bool RDTeachData::init() {
    readNewTeachFromEditor();
    return true;
}

// Every list is cleared before the read, so a repeated call leaves no old records that would win
// the first-match lookups.
void RDTeachData::readNewTeachFromEditor() {
    sceneElements_.clear();
    icons_.clear();
    levelTeaches_.clear();
    itemTeaches_.clear();
    systemTeaches_.clear();
    rewards_.clear();
    const int rows = editorData().getDataCountByType(kTeachTable);
    for (int r = 0; r < rows; ++r) {
        const int level = cellInt(kTeachTable, r, 0);
        const std::vector<int>& icon = editorData().getVector<int>(kTeachTable, r, 1);
        // This test stands before the switch, so the icon is kept whatever the record kind. A pair
        // such as (4, -1) adds none.
        if (icon.size() == 2 && icon[0] >= 0 && icon[1] >= 0)
            icons_.push_back(TeachIcon{
                level, fw::AnimationID(icon[0], icon[1], 0, true, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD)});
        const int teach = cellInt(kTeachTable, r, 2);
        const int links = editorData().getLinkDataCount(kTeachTable, r);
        switch (cellInt(kTeachTable, r, 3)) {
            case 0: {
                // A reward row without links is left out, so it cannot hide a later row of the
                // same level that has rewards.
                if (links <= 0) break;
                TeachReward reward{level, {}};
                for (int k = 0; k < links; ++k)
                    reward.rewards.push_back(
                        rewardFromRow(kRewardTable, editorData().getLinkDataIndex(kTeachTable, r, k),
                                      editorData().getLinkDataValue1(kTeachTable, r, k)));
                rewards_.push_back(std::move(reward));
                break;
            }
            case 1:
                levelTeaches_.push_back(LevelTeach{level, teach});
                break;
            case 2: {
                // Without a link the record is still stored with no booster, so the lookups by
                // level find its teach.
                GamePropsType booster = GAME_PROPS_NONE;
                if (links > 0)
                    booster = boosterOfItemType(
                        cellInt(kRewardTable, editorData().getLinkDataIndex(kTeachTable, r, 0), 1));
                itemTeaches_.push_back(ItemTeach{level, teach, booster});
                break;
            }
            case 3:
                systemTeaches_.push_back(SystemTeach{level, teach, cellInt(kTeachTable, r, 4)});
                break;
            default:
                break;
        }
    }
}

int RDTeachData::getLevelTeachIndex(int level) const {
    for (const LevelTeach& t : levelTeaches_)
        if (t.level == level) return t.teach;
    return -1;
}

int RDTeachData::getItemTeachIndex(int level) const {
    for (const ItemTeach& t : itemTeaches_)
        if (t.level == level) return t.teach;
    return -1;
}

// Asking for GAME_PROPS_NONE is not the same as finding nothing: it matches the first record that
// has no booster.
int RDTeachData::getItemTeachIndex(GamePropsType booster) const {
    for (const ItemTeach& t : itemTeaches_)
        if (t.booster == booster) return t.teach;
    return -1;
}

GamePropsType RDTeachData::getItemTeachItem(int level) const {
    for (const ItemTeach& t : itemTeaches_)
        if (t.level == level) return t.booster;
    return GAME_PROPS_NONE;
}

int RDTeachData::getItemTeachLevel(GamePropsType booster) const {
    for (const ItemTeach& t : itemTeaches_)
        if (t.booster == booster) return t.level;
    return 0;
}

int RDTeachData::getSystemTeachIndex(SystemTeachTag tag) const {
    for (const SystemTeach& t : systemTeaches_)
        if (t.tag == tag) return t.teach;
    return -1;
}

int RDTeachData::getSystemTeachPassLevel(SystemTeachTag tag) const {
    for (const SystemTeach& t : systemTeaches_)
        if (t.tag == tag) return t.passLevel;
    return 0;
}

std::vector<RewardInfo> RDTeachData::getTeachReward(int level) const {
    for (const TeachReward& t : rewards_)
        if (t.level == level) return t.rewards;
    return {};
}

fw::AniPlayer* RDTeachData::getTeachIcon(int level) const {
    for (const TeachIcon& t : icons_)
        if (t.level == level) return fw::AniPlayer::create(t.icon);
    return nullptr;
}

// A scene without elements gets a shared empty vector, since a reference needs an object that
// outlives the call.
const std::vector<Teach_Element>& RDTeachData::getTeachData(int sceneType) const {
    static const std::vector<Teach_Element> kNone;
    auto it = sceneElements_.find(sceneType);
    return it == sceneElements_.end() ? kNone : it->second;
}

const Teach_Element* RDTeachData::getTeachElementByType(int sceneType, int type) const {
    for (const Teach_Element& e : getTeachData(sceneType))
        if (e.type == type) return &e;
    return nullptr;
}

}  // namespace qel
