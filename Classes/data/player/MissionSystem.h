// The player's daily missions: one mission per mission group, drawn once per calendar day from the
// group's configurations, with progress, a done flag and a reward-taken flag, plus the reward lists
// of the groups and of the all-missions gift.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "level/CandyAndTargetID.h"
#include "data/types/RewardTypes.h"

class MissionSystem {
public:
    enum MissionType : int32_t {
        MISSION_PASS_LEVEL = 0,
        MISSION_PLAY_LEVEL = 1,
        MISSION_USE_PROP = 2,
        MISSION_USE_PRE_PROP = 3,
        MISSION_COLLECT = 4,
        MISSION_SPEND_GOLD = 5,
        MISSION_WATCH_VIDEO = 6,
    };

    // Row number of a configuration in the mission table; the rows the game reports with.
    enum MissionIndex : int32_t {
        MISSION_INDEX_PASS_LEVEL = 0,
        MISSION_INDEX_PLAY_LEVEL = 1,
        MISSION_INDEX_USE_PROP = 2,
        MISSION_INDEX_USE_PRE_PROP = 3,
        MISSION_INDEX_GOLD = 8,
        MISSION_INDEX_VIDEO = 9,
        MISSION_INDEX_COLLECT = 10,
    };

    // An animation reference of a cell: animation id and action, -1 for none.
    struct MissionIcon {
        int32_t animationId = -1;
        int32_t action = -1;
    };

    struct MissionConfigData {
        int32_t row = 0;
        int32_t group = 0;
        int32_t type = 0;
        MissionIcon icon;
        std::string text;
        std::string secondText;
        int32_t target = 1;
        int32_t piece = 0;
    };

    struct UserTodayOneMission {
        bool done = false;
        bool rewardTaken = false;
        MissionConfigData config;
        int32_t progress = 0;
    };

    // Editor tables read here.
    static constexpr int kPieceTable = 0;
    static constexpr int kRewardRowTable = 15;
    static constexpr int kRewardListTable = 40;
    static constexpr int kMissionTable = 41;
    // Mission groups beyond this number are not kept (the saved text holds one entry per group).
    static constexpr int kMaxGroup = 255;

    static MissionSystem& getInstance();
    // Replaces the instance by a fresh one (tests).
    static void resetInstanceForTests();

    void load();
    void getDataFromEditor();
    void loadTodayMissionData();
    void createTodayMission();
    void saveTodayMissionData();

    MissionConfigData findMissionByGroupAndIndex(int group, int row) const;
    UserTodayOneMission getMissionByGroupIndes(int group);
    std::vector<RewardInfo> getMissionRewardByIndex(int i) const;
    void setTodayMissionGetState(int group, bool taken);
    void changeMissionTypeFinish(MissionType type, MissionIndex row, int n);
    void refreshMissionFinish(MissionType type, int group, int n);
    void collectEle(MissionType type, CandyAndTargetID piece, int n);
    void clearEle() { collectCounter = 0; }
    void setIsCanCollectMission(bool value);
    void setBigMissionGiftCanOpen(bool value);
    bool checkHasRewardCanGet() const;

    void readVedioData();
    void saveVedioData();
    void cleanVedioRefresh();
    bool getOneVedioState(int group);
    void changeOneVedioState(int group);
    void vedioRefreshMission(int group);
    bool refreshMission();
    bool todayMissionHaveGet() const;

    // The stored text of today's missions (exposed for the player-state dump and tests).
    std::string missionDataText() const;

    std::map<int, std::vector<MissionConfigData>> configGroups;
    std::map<int, UserTodayOneMission> todayMissions;
    std::map<int, bool> vedioStates;
    std::vector<std::vector<RewardInfo>> rewardLists;
    int32_t collectCounter = 0;
    bool missionsOpen = false;
    bool bigGiftFlag = false;
    bool canCollect = false;
    bool allGiftTaken = false;  // mirror of "isCompleteTaskoday"
    bool handShown = false;     // mirror of "isAlredyShowHand"

private:
    // Puts today's missions into the store without writing the file.
    void storeTodayMissionData();
};
