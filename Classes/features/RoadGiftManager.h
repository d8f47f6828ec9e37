// RoadGiftManager: the road gift, a chain of three gift chests placed 2, 6 and 12 levels beyond the
// highest unlocked level; a chain opens at most once every 6 days and lasts 2 days. The feature is
// switched off (isRoadGiftOpen() is false), so no chain starts from the screens; its state is still
// loaded at start-up and written with the player's save (group 7 and the whole save). GL thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/types/RewardTypes.h"

namespace engine {
class Node;
}
namespace fw {
class AniPlayer;
}

// The world map as the falling chests see it (the home screen adapts its scrolling map to it).
class RoadGiftMap {
public:
    virtual ~RoadGiftMap() = default;
    // The node the chests fall on (the map's content, which scrolls); null when the map is gone.
    virtual engine::Node* mapNode() = 0;
    // Scrolls the map to the button of the level; done runs once the scroll is over.
    virtual void scrollToLevel(int level, std::function<void()> done) = 0;
    // The button of the level (null when none).
    virtual engine::Node* levelButton(int level) = 0;
    // The chest image on the button of the level.
    virtual void showChest(int level) = 0;
};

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

    // The falling chests on the world map: before (block the home screen's touch), a chest falls on the
    // button of each stage in turn, the map scrolling to it first; after the last one cleared (clear the
    // pending announcement), the map scrolls back to the highest unlocked level and after (unblock) runs.
    // A stage whose chest cannot be shown is passed over, so after always runs. Nothing without a map.
    static constexpr const char* kChestAnimation = "baoxiang";
    static constexpr const char* kChestSound = "sounds/ui_roadgift_down.mp3";
    void showRoadGift(std::shared_ptr<RoadGiftMap> map, std::function<void()> before, std::function<void()> cleared,
                      std::function<void()> after);
    // The steps of the falling chests: a chest of the action at a point of the map's node (null when it
    // cannot be made), its sound 0.25 s in, its removal (hidden at once, taken off on the next tick), and
    // the chest image on the button of a level.
    static fw::AniPlayer* createAniFunc(RoadGiftMap& map, int action, float x, float y);
    static void playSoundAniFunc(fw::AniPlayer* player);
    static void removeAniFunc(fw::AniPlayer* player);
    static void showGiftFunc(RoadGiftMap* map, int level);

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
    void playChest(std::shared_ptr<RoadGiftMap> map, int stage, std::function<void()> cleared, std::function<void()> after);
    int64_t sinceStart() const;
};
