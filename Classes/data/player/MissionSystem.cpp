/*
 * Runs the daily missions: it builds a catalogue of mission configurations and reward lists from
 * the editor tables, draws one mission per group for the day, counts progress and records which
 * rewards were taken. Game events reach refreshMissionFinish through changeMissionTypeFinish;
 * collected pieces first gather in collectCounter and are handed over in one step. State is kept
 * as text in the settings store, where a mission is identified by its group and table row. The
 * catalogue must be built before the saved text is read, because saved rows are checked against
 * it.
 */
#include "data/player/MissionSystem.h"

#include <memory>

#include "data/rundata/EditorTables.h"
#include "common/GameRandom.h"
#include "data/player/PlayerServices.h"
#include "data/player/SaveText.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"

namespace {

std::unique_ptr<MissionSystem>& instance() {
    static std::unique_ptr<MissionSystem> m = std::make_unique<MissionSystem>();
    return m;
}

engine::UserDefault& store() { return engine::UserDefault::getInstance(); }

bool isBoosterItem(int type) { return propKindOfItemType(type) >= 0; }

}  // namespace

MissionSystem& MissionSystem::getInstance() { return *instance(); }

// Destroys the old object, so references obtained from getInstance before this call must not be
// used afterwards.
void MissionSystem::resetInstanceForTests() { instance() = std::make_unique<MissionSystem>(); }

void MissionSystem::load() {
    auto& ud = store();
    canCollect = ud.getBoolForKey("CanCollectMission", false);
    missionsOpen = false;
    collectCounter = 0;
    // Has to come before loadTodayMissionData, which validates saved missions against configGroups
    // and draws new ones from it.
    getDataFromEditor();
    bigGiftFlag = ud.getBoolForKey("BigMissionGift", false);
    allGiftTaken = ud.getBoolForKey("isCompleteTaskoday", false);
    handShown = ud.getBoolForKey("isAlredyShowHand", false);
    loadTodayMissionData();
}

void MissionSystem::getDataFromEditor() {
    const EditorTables& t = EditorTables::current();
    configGroups.clear();
    const int rows = t.rowCount(kMissionTable);
    for (int r = 0; r < rows; ++r) {
        MissionConfigData c;
        // The row number is the mission's identity in the saved text. Moving rows in the table
        // changes which mission a save from the same day refers to.
        c.row = r;
        c.group = t.value(kMissionTable, r, 5);
        c.type = t.value(kMissionTable, r, 0);
        const std::vector<int> icon = t.pair(kMissionTable, r, 1);
        if (icon.size() == 2) c.icon = MissionIcon{icon[0], icon[1]};
        c.text = t.text(kMissionTable, r, 2);
        c.secondText = t.text(kMissionTable, r, 3);
        c.target = t.value(kMissionTable, r, 4);
        const int links = t.linkCount(kMissionTable, r);
        // Links to other tables are passed over. If several links lead to the piece table, the
        // last one decides.
        for (int j = 0; j < links; ++j)
            if (t.linkType(kMissionTable, r, j) == kPieceTable)
                c.piece = t.value(kPieceTable, t.linkIndex(kMissionTable, r, j), 6);
        // missionDataText writes a place for each number from 0 to the highest group, so a
        // negative group would never be saved and a huge one would blow the text up.
        if (c.group < 0 || c.group > kMaxGroup) {
            engine::logError("MissionSystem: mission row %d names group %d, outside 0..%d; skipped", r, c.group,
                             kMaxGroup);
            continue;
        }
        configGroups[c.group].push_back(c);
    }

    const int lists = t.rowCount(kRewardListTable);
    for (int r = 0; r < lists; ++r) {
        std::vector<RewardInfo> list;
        // Every row except the last has a direct reward in its own columns, placed ahead of the
        // linked ones. The last row consists of linked rewards alone.
        if (r != lists - 1)
            list.emplace_back(static_cast<ItemType>(t.value(kRewardListTable, r, 0)), t.value(kRewardListTable, r, 1),
                              false);
        const int links = t.linkCount(kRewardListTable, r);
        for (int j = 0; j < links; ++j) {
            const int idx = t.linkIndex(kRewardListTable, r, j);
            const int type = t.value(kRewardRowTable, idx, 1);
            const int count = t.value(kRewardRowTable, idx, 2);
            // The link's value sets the flag for booster items only; for other item types it is
            // ignored and the flag stays false.
            const bool flag = isBoosterItem(type) ? t.linkValue1(kRewardListTable, r, j) != 0 : false;
            list.emplace_back(static_cast<ItemType>(type), count, flag);
        }
        rewardLists.push_back(std::move(list));
    }
}

// Takes one of three paths: keep today's text unread when there is no catalogue, restore today's
// missions from it, or draw new ones when the day differs or the text is empty. Then it restores
// the video states and decides whether missions are open.
void MissionSystem::loadTodayMissionData() {
    auto& ud = store();
    const int d = ud.getIntegerForKey("NowHasMissionDay", 0);
    const int today = savetext::today();
    const std::string s = ud.getStringForKey("LastMissionData", "");
    // Without any mission configuration (the tables did not load) no saved mission can be checked:
    // today's saved missions are left as they are for a start that has the tables.
    const bool keepSaved = d == today && !s.empty() && configGroups.empty();
    if (keepSaved) {
        engine::logWarning("MissionSystem: no mission tables; today's saved missions are kept unread");
        todayMissions.clear();
    } else if (d == today && !s.empty()) {
        todayMissions.clear();
        // The position of a piece is its group number. In "false-false-12-3-,-,true-false-20-5-,"
        // group 0 has row 12 with progress 3, group 1 has no mission, and group 2 has row 20,
        // done, with progress 5.
        const std::vector<std::string> pieces = savetext::split(s, ',');
        for (size_t i = 0; i < pieces.size(); ++i) {
            const std::vector<std::string> parts = savetext::split(pieces[i], '-');
            if (parts.size() <= 3) continue;  // this group has no mission; later groups keep their place
            const int group = static_cast<int>(i);
            const int row = savetext::toInt(parts[2]);
            auto cfgs = configGroups.find(group);
            bool found = false;
            if (cfgs != configGroups.end())
                for (const auto& c : cfgs->second) found = found || c.row == row;
            if (!found) {
                // The configuration is gone from the tables: the mission is dropped rather than
                // brought back as some other mission.
                engine::logWarning("MissionSystem: saved mission of group %d names row %d, which no longer exists",
                                   group, row);
                continue;
            }
            UserTodayOneMission m;
            m.done = savetext::toBool(parts[0]);
            m.rewardTaken = savetext::toBool(parts[1]);
            m.config = findMissionByGroupAndIndex(group, row);
            m.progress = savetext::toInt(parts[3]);
            // A target may have been lowered since the save: stored progress 8 against a target of
            // 5 becomes 5. A target of 0 or less leaves the progress alone.
            if (m.progress > m.config.target && m.config.target > 0) m.progress = m.config.target;
            todayMissions[group] = m;
        }
    } else {
        ud.setIntegerForKey("NowHasMissionDay", today);
        createTodayMission();
    }
    // Writing back removes dropped missions from the store. In the keepSaved case todayMissions is
    // empty, and saving would erase the text that was meant to be kept.
    if (!keepSaved) saveTodayMissionData();
    readVedioData();

    // Missions open unless groups 0 to 2 all have their rewards taken; a missing group counts as
    // not taken. Once open they stay open, so the event is not fired again by a later refresh on
    // the same instance.
    if (!missionsOpen) {
        bool allTaken = true;
        for (int g = 0; g < 3; ++g) {
            auto it = todayMissions.find(g);
            if (it == todayMissions.end() || !it->second.rewardTaken) allTaken = false;
        }
        if (allTaken) return;
        missionsOpen = true;
        PlayerServices::fire("UpdateMapSaleProducts");
    }
}

void MissionSystem::createTodayMission() {
    todayMissions.clear();
    // Every configured group draws, also the groups after a gap in the numbering.
    for (const auto& [g, cfgs] : configGroups) {
        if (cfgs.empty()) continue;
        int r = gamerand::crand();
        // Maps a negative number to a non-negative one without overflow: -1 becomes 0, and the
        // smallest int becomes the largest, where a plain negation would overflow. The remainder
        // below is then a valid index.
        if (r < 0) r = -(r + 1);
        UserTodayOneMission m;
        m.config = cfgs[static_cast<size_t>(r) % cfgs.size()];
        todayMissions[g] = m;
    }
}

// Each mission is written as done, reward taken, row and progress, each followed by a dash, and
// closed by a comma. loadTodayMissionData relies on this order and on a placeholder having fewer
// than four parts.
std::string MissionSystem::missionDataText() const {
    std::string s;
    if (todayMissions.empty()) return s;
    const int last = todayMissions.rbegin()->first;
    for (int g = 0; g <= last; ++g) {
        auto it = todayMissions.find(g);
        if (it == todayMissions.end()) {
            s += "-,";  // a placeholder keeps the later groups in their places
            continue;
        }
        const UserTodayOneMission& m = it->second;
        s += std::string(m.done ? "true" : "false") + "-" + (m.rewardTaken ? "true" : "false") + "-" +
             std::to_string(m.config.row) + "-" + std::to_string(m.progress) + "-,";
    }
    return s;
}

// Puts the text in the store without committing it; refreshMissionFinish uses this for frequent
// progress changes.
void MissionSystem::storeTodayMissionData() { store().setStringForKey("LastMissionData", missionDataText()); }

void MissionSystem::saveTodayMissionData() {
    storeTodayMissionData();
    savetext::commit();
}

MissionSystem::MissionConfigData MissionSystem::findMissionByGroupAndIndex(int group, int row) const {
    auto it = configGroups.find(group);
    if (it != configGroups.end())
        for (const auto& c : it->second)
            if (c.row == row) return c;
    // An unknown row gives a default configuration rather than an error, so callers that must tell
    // the difference have to check first, as loadTodayMissionData does.
    return MissionConfigData();
}

// Returns a copy, so changing the result does not change today's mission.
MissionSystem::UserTodayOneMission MissionSystem::getMissionByGroupIndes(int group) {
    // A group without a mission answers an empty one; it is not added, so it is never saved as a mission.
    auto it = todayMissions.find(group);
    return it == todayMissions.end() ? UserTodayOneMission() : it->second;
}

// The index is the row of the reward list table. An index out of range gives an empty list.
std::vector<RewardInfo> MissionSystem::getMissionRewardByIndex(int i) const {
    if (i < 0 || i >= static_cast<int>(rewardLists.size())) return {};
    return rewardLists[static_cast<size_t>(i)];
}

void MissionSystem::setTodayMissionGetState(int group, bool taken) {
    auto it = todayMissions.find(group);
    if (it == todayMissions.end()) {
        engine::logError("MissionSystem: no mission in group %d today", group);
        return;
    }
    it->second.rewardTaken = taken;
    saveTodayMissionData();
}

// Reports an event to today's missions. Other types need both the type and the row of a drawn
// mission to match; for collecting, row and n are ignored, and the amount gathered by collectEle
// is credited to the mission in group 0.
void MissionSystem::changeMissionTypeFinish(MissionType type, MissionIndex row, int n) {
    if (!missionsOpen || !canCollect || todayMissions.empty()) return;
    if (type == MISSION_COLLECT) {
        auto it = todayMissions.find(0);
        if (it != todayMissions.end()) refreshMissionFinish(MISSION_COLLECT, it->second.config.group, collectCounter);
        // Reset after the hand-over so that the same pieces are not counted again at the next
        // report.
        collectCounter = 0;
        return;
    }
    for (const auto& [g, m] : todayMissions) {
        if (m.config.type == type && m.config.row == row) {
            refreshMissionFinish(type, g, n);
            return;
        }
    }
}

void MissionSystem::refreshMissionFinish(MissionType type, int group, int n) {
    auto it = todayMissions.find(group);
    if (it == todayMissions.end()) return;
    UserTodayOneMission& m = it->second;
    // A finished mission is frozen, so later events can neither lower its progress nor trigger
    // another save.
    if (m.done) return;
    // The sum is made in 64 bits so that it cannot overflow. Progress 4 plus 3 against a target of
    // 5 gives 7, which marks the mission done and is cut back to 5.
    long long p = static_cast<long long>(m.progress) + n;
    bool done = false;
    if (p >= m.config.target) {
        done = true;
        p = m.config.target;
    }
    if (p < INT32_MIN) p = INT32_MIN;
    // Progress is written only when it changes.
    if (!done && p == m.progress) return;
    m.done = done;
    m.progress = static_cast<int32_t>(p);
    // Collected pieces raise the count many times a frame: the new text waits in the store for the
    // director's write at the end of the frame (or the write when the app goes to the background), so
    // a frame costs one write, not one per piece. Every other change, and the collect mission's
    // completion, is written at once.
    if (type == MISSION_COLLECT && !done) storeTodayMissionData();
    else saveTodayMissionData();
}

// Adds to the in-memory counter only when the piece is the one named by group 0's mission.
// Progress and the saved text change later, when changeMissionTypeFinish is called with
// MISSION_COLLECT.
void MissionSystem::collectEle(MissionType type, CandyAndTargetID piece, int n) {
    if (type != MISSION_COLLECT || !canCollect) return;
    auto it = todayMissions.find(0);
    if (it == todayMissions.end()) return;
    if (piece == it->second.config.piece) {
        long long c = static_cast<long long>(collectCounter) + n;
        // The counter stops at the int32 limits instead of wrapping round.
        collectCounter = c > INT32_MAX ? INT32_MAX : (c < INT32_MIN ? INT32_MIN : static_cast<int32_t>(c));
    }
}

void MissionSystem::setIsCanCollectMission(bool value) {
    canCollect = value;
    store().setBoolForKey("CanCollectMission", value);
    savetext::commit();
}

void MissionSystem::setBigMissionGiftCanOpen(bool value) {
    bigGiftFlag = value;
    store().setBoolForKey("BigMissionGift", value);
    savetext::commit();
}

// True for a finished mission whose reward is still waiting, or when all of today's rewards are
// taken and the stored completion flag is not yet set. A day without missions starts with allTaken
// false, so it never counts as complete.
bool MissionSystem::checkHasRewardCanGet() const {
    bool allTaken = !todayMissions.empty();
    for (const auto& [g, m] : todayMissions) {
        if (m.done && !m.rewardTaken) return true;
        if (!m.rewardTaken) allTaken = false;
    }
    return allTaken && !store().getBoolForKey("isCompleteTaskoday", false);
}

void MissionSystem::readVedioData() {
    const std::string s = store().getStringForKey("RefreshMissionVedio", "");
    // An empty text means a fresh start or a reset by refreshMission, so the states and the big
    // gift begin anew.
    if (s.empty()) {
        cleanVedioRefresh();
        return;
    }
    vedioStates.clear();
    const std::vector<std::string> parts = savetext::split(s, '-');
    // A text with fewer than three parts is not used, which leaves the map empty.
    if (parts.size() > 2)
        for (int g = 0; g < 3; ++g) vedioStates[g] = savetext::toBool(parts[static_cast<size_t>(g)]);
    saveVedioData();
}

// Writes the states in group order, for example "true-false-false-" when only group 0 is set. The
// map's size is used as the number of groups, so the text is complete only while the groups run
// from 0 without gaps.
void MissionSystem::saveVedioData() {
    std::string s;
    const int n = static_cast<int>(vedioStates.size());
    for (int g = 0; g < n; ++g) {
        auto it = vedioStates.find(g);
        s += (it != vedioStates.end() && it->second) ? "true-" : "false-";
    }
    store().setStringForKey("RefreshMissionVedio", s);
    savetext::commit();
}

// Saves a non-empty text, so the next start reads these states instead of resetting again. The big
// gift flag is cleared along with them, in memory and in the store.
void MissionSystem::cleanVedioRefresh() {
    for (int g = 0; g < 3; ++g) vedioStates[g] = false;
    saveVedioData();
    bigGiftFlag = false;
    store().setBoolForKey("BigMissionGift", false);
    savetext::commit();
}

// Looking up a group that has no state yet adds it as false.
bool MissionSystem::getOneVedioState(int group) { return vedioStates[group]; }

void MissionSystem::changeOneVedioState(int group) {
    vedioStates[group] = true;
    saveVedioData();
}

// Replaces one group's mission by another from the same group. It does not touch the video state,
// which changeOneVedioState records.
void MissionSystem::vedioRefreshMission(int group) {
    if (todayMissions.empty()) return;
    auto it = configGroups.find(group);
    if (it == configGroups.end()) return;
    // Works on a copy, because the erase and the shuffle below must not alter the catalogue.
    std::vector<MissionConfigData> rest = it->second;
    auto cur = todayMissions.find(group);
    if (cur != todayMissions.end()) {
        for (auto r = rest.begin(); r != rest.end(); ++r)
            if (r->row == cur->second.config.row) {
                // Taking the current mission out guarantees a different row. If it was the group's
                // only one, nothing is left to draw and the player keeps it with its progress.
                rest.erase(r);
                break;
            }
    }
    gamerand::shuffle(rest);
    if (!rest.empty()) {
        UserTodayOneMission m;
        m.config = rest.front();
        todayMissions[group] = m;
    }
    saveTodayMissionData();
}

// Switches to a new day while the game is running and tells the caller whether it did. A stored
// day of 0 means no missions were ever drawn, and a stored day equal to or later than today, as
// after the clock was set back, changes nothing.
bool MissionSystem::refreshMission() {
    auto& ud = store();
    const int d = ud.getIntegerForKey("NowHasMissionDay", 0);
    if (d == 0 || d >= savetext::today()) return false;
    ud.setStringForKey("LastMissionData", "");
    // The emptied text makes readVedioData, called from loadTodayMissionData, reset the video
    // states and the big gift flag for the new day.
    ud.setStringForKey("RefreshMissionVedio", "");
    loadTodayMissionData();
    return true;
}

// Looks at groups 0 to 2 and then at the big gift flag, whereas checkHasRewardCanGet goes through
// every group and uses the stored completion flag.
bool MissionSystem::todayMissionHaveGet() const {
    for (int g = 0; g < 3; ++g) {
        auto it = todayMissions.find(g);
        if (it != todayMissions.end() && it->second.done && !it->second.rewardTaken) return true;
    }
    return bigGiftFlag;
}
