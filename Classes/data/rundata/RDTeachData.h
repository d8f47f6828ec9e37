#pragma once
// Which teach of "teachData.bin" belongs to which level: editor table 31 (one record per row) with links
// into table 24 (rewards, and the booster of a booster teach).
//
// Table 31: column 0 level (kind 3: the pass level); 1 icon (animation id, action index; used only when
// both are >= 0); 2 teach index; 3 record kind (0 teach reward, 1 level teach, 2 booster teach, 3 system
// teach; other kinds add only the icon); 4 system teach tag (kind 3). Links: kind 0 the rewards, kind 2
// link 0 the booster (item type 1-6 -> booster 0-5, 11-13 -> 6-8, else 10 none).
// Table 24: column 1 item type, column 2 count.
//
// Lookups take the first matching record in table order.
#include <map>
#include <vector>

#include "data/rundata/RunDataManager.h"
#include "data/types/RewardTypes.h"
#include "qelCore/component/editorData/AnimationID.h"

namespace fw {
class AniPlayer;
}

namespace qel {

enum SystemTeachTag : int32_t {};

struct Teach_Element {
    int32_t type = 0;
    int32_t value = 0;
};

struct LevelTeach {
    int32_t level = 0;
    int32_t teach = -1;
};

struct ItemTeach {
    int32_t level = 0;
    int32_t teach = -1;
    GamePropsType booster = GAME_PROPS_NONE;
};

struct SystemTeach {
    int32_t passLevel = 0;
    int32_t teach = -1;
    int32_t tag = 0;
};

struct TeachReward {
    int32_t level = 0;
    std::vector<RewardInfo> rewards;
};

struct TeachIcon {
    int32_t level = 0;
    fw::AnimationID icon;
};

class RDTeachData : public RDDelegate {
public:
    static constexpr int kTeachTable = 31;
    static constexpr int kRewardTable = 24;

    bool init() override;
    void readNewTeachFromEditor();
    // Table 2's scene teach elements; nothing reads them in, so they stay empty.
    void readFromEditor() {}

    int getLevelTeachIndex(int level) const;
    int getItemTeachIndex(int level) const;
    int getItemTeachIndex(GamePropsType booster) const;
    GamePropsType getItemTeachItem(int level) const;
    int getItemTeachLevel(GamePropsType booster) const;
    int getSystemTeachIndex(SystemTeachTag tag) const;
    int getSystemTeachPassLevel(SystemTeachTag tag) const;
    std::vector<RewardInfo> getTeachReward(int level) const;
    // A new animation player of the level's icon; null when the level has none.
    fw::AniPlayer* getTeachIcon(int level) const;
    const std::vector<Teach_Element>& getTeachData(int sceneType) const;
    const Teach_Element* getTeachElementByType(int sceneType, int type) const;

    const std::vector<LevelTeach>& levelTeaches() const { return levelTeaches_; }
    const std::vector<ItemTeach>& itemTeaches() const { return itemTeaches_; }
    const std::vector<SystemTeach>& systemTeaches() const { return systemTeaches_; }
    const std::vector<TeachReward>& teachRewards() const { return rewards_; }
    const std::vector<TeachIcon>& icons() const { return icons_; }

    // The booster that an item type gives (10 for none).
    static GamePropsType boosterOfItemType(int itemType);

private:
    std::map<int, std::vector<Teach_Element>> sceneElements_;
    std::vector<TeachIcon> icons_;
    std::vector<LevelTeach> levelTeaches_;
    std::vector<ItemTeach> itemTeaches_;
    std::vector<SystemTeach> systemTeaches_;
    std::vector<TeachReward> rewards_;
};

}  // namespace qel
