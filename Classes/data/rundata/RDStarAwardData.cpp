/*
 * Loads two independent lists, the weighted box rewards and the star needs; their lengths may
 * differ, as neither is indexed by the other.
 */
#include "data/rundata/RDStarAwardData.h"

#include "data/rundata/RDCells.h"

namespace qel {

bool RDStarAwardData::init() {
    rewards_.clear();
    needStars_.clear();
    const int rewardRows = editorData().getDataCountByType(kRewardTable);
    for (int r = 0; r < rewardRows; ++r)
        rewards_.push_back(StarBoxReward{cellInt(kRewardTable, r, 0), cellInt(kRewardTable, r, 1)});
    const int needRows = editorData().getDataCountByType(kNeedTable);
    for (int r = 0; r < needRows; ++r) needStars_.push_back(cellInt(kNeedTable, r, 0));
    return true;
}

int RDStarAwardData::getNeedStarCount(int box) const {
    // With three need rows, boxes 0 to 2 give their own numbers, while -1 and 3 give 50.
    if (box < 0 || static_cast<size_t>(box) >= needStars_.size()) return kDefaultNeed;
    return needStars_[static_cast<size_t>(box)];
}

}  // namespace qel
