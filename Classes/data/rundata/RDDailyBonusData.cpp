/*
 * Loads the week's daily bonuses as fixed triples and turns a day's triple into a reward list on
 * request. Days count from 0, so the last valid one is 6.
 */
#include "data/rundata/RDDailyBonusData.h"

#include "data/rundata/RDCells.h"

namespace qel {

bool RDDailyBonusData::init() {
    days_.clear();
    for (int r = 0; r < kDays; ++r) {
        DailyBonusReward d;
        for (int k = 0; k < 3; ++k) {
            // Pair k sits in columns 2k and 2k + 1, so k = 2 reads columns 4 and 5. The item type
            // must fit in eight bits.
            d.itemType[k] = static_cast<int8_t>(cellInt(kEditorTable, r, 2 * k));
            d.count[k] = cellInt(kEditorTable, r, 2 * k + 1);
        }
        days_.push_back(d);
    }
    return true;
}

const DailyBonusReward* RDDailyBonusData::getBonusRewardByType(int day) const {
    if (day < 0 || static_cast<size_t>(day) >= days_.size()) return nullptr;
    return &days_[static_cast<size_t>(day)];
}

std::vector<RewardInfo> RDDailyBonusData::getRewards(int day) const {
    std::vector<RewardInfo> out;
    const DailyBonusReward* d = getBonusRewardByType(day);
    if (!d) return out;
    for (int k = 0; k < 3; ++k)
        if (d->count[k] != 0) out.emplace_back(static_cast<ItemType>(d->itemType[k]), d->count[k], false);
    return out;
}

}  // namespace qel
