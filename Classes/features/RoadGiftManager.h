// RoadGiftManager: the road gift, a chain of three gift chests placed 2, 6 and 12 levels beyond the
// highest unlocked level; a chain opens at most once every 6 days and lasts 2 days. The feature is
// switched off (isRoadGiftOpen() is false), so no chain starts from the screens; its state is still
// loaded at start-up and written with the player's save (group 7 and the whole save). GL thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/types/RewardTypes.h"

class RoadGiftManager {
public:
    enum RoadLevelGiftType : int { ROAD_GIFT_STAGE_0 = 0, ROAD_GIFT_STAGE_1 = 1, ROAD_GIFT_STAGE_2 = 2, ROAD_GIFT_NONE = 3 };

    struct RoadLevelGiftInfo {
        int32_t level = 0;
        bool claimable = false;
    };

    static constexpr int kStageTable = 26;
    static constexpr int kRewardTable = 15;
    static constexpr int kStageCount = 3;
    static constexpr int64_t kChainSeconds = 172800;
    static constexpr int64_t kCycleSeconds = 518400;
    static constexpr int64_t kFourDaysSeconds = 345600;

    static RoadGiftManager& getInstance();
    static void resetInstanceForTests();

    RoadGiftManager() = default;
    RoadGiftManager(const RoadGiftManager&) = delete;
    RoadGiftManager& operator=(const RoadGiftManager&) = delete;

    // Reads the stored state, expires or clears stages, reads the editor data, and from then on
    // writes the state whenever the player's save group 7 or the whole save is written.
    void load();
    void readDataFromEditor();
    // Writes the four keys and commits the settings store.
    void save();
    // Writes the four keys (committed by the caller).
    void store() const;
    bool refreshEveryCycle();
    bool checkIsTimeOver() const;
    bool isFourDaysOverSinceStart() const;
    void makeTodayRoadLevelGiftTimeOver();
    void buildTodayRoadLevelGiftStartLevel();
    void buildTodayRoadLevelGiftInfo();
    bool hasCanGetGift() const;
    bool isRoadGiftOpen() const { return false; }

    // The rewards of stage 0..2 (empty for another stage or a stage the editor data lack).
    RewardList getStageRewards(int stage) const;
    // The chest of no stage: one reward drawn from the event extra gifts, each entry with the chance
    // weight / sum of the positive weights. False (nothing drawn) when no entry has a positive weight.
    bool drawExtraGift(RewardInfo& out) const;

    // Reads the stored level and flag lists into the first stages (extra pieces are ignored).
    static void readStages(const std::string& levels, const std::string& flags, std::vector<RoadLevelGiftInfo>& stages);
    // The stored texts.
    std::string levelsText() const;
    std::string flagsText() const;

    int32_t startLevel = -1;
    int32_t startTime = 0;
    std::vector<RoadLevelGiftInfo> stages = std::vector<RoadLevelGiftInfo>(kStageCount);
    std::vector<RewardList> stageRewards;

private:
    static std::unique_ptr<RoadGiftManager>& instance();
    void startChain(int64_t now);
    int64_t sinceStart() const;
};
