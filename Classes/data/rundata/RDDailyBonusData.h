#pragma once
// Daily bonus (editor table 14, rows 0..6): three (item type, count) pairs per day. Not registered by
// RunDataManager::initDatas; a user builds it itself.
#include <cstdint>
#include <vector>

#include "data/types/RewardTypes.h"
#include "data/rundata/RunDataManager.h"

namespace qel {

struct DailyBonusReward {
    int8_t itemType[3] = {0, 0, 0};  // cols 0, 2, 4
    int32_t count[3] = {0, 0, 0};    // cols 1, 3, 5
};

class RDDailyBonusData : public RDDelegate {
public:
    static constexpr int kEditorTable = 14;
    static constexpr int kDays = 7;
    bool init() override;
    // The day's record, null outside the records.
    const DailyBonusReward* getBonusRewardByType(int day) const;
    // The day's pairs in order without those of count 0, none time-limited; empty outside the records.
    std::vector<RewardInfo> getRewards(int day) const;

private:
    std::vector<DailyBonusReward> days_;
};

}  // namespace qel
