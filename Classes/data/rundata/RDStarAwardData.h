#pragma once
// Star boxes: the rewards drawn by cumulative weight (editor table 36) and the stars each box needs (editor
// table 35, column 0; index = box number from 0).
#include <utility>
#include <vector>

#include "data/rundata/RunDataManager.h"

namespace qel {

struct StarBoxReward {
    int itemType = 0;  // col 0
    int weight = 0;    // col 1
};

class RDStarAwardData : public RDDelegate {
public:
    static constexpr int kRewardTable = 36;
    static constexpr int kNeedTable = 35;
    static constexpr int kDefaultNeed = 50;
    bool init() override;
    // Stars needed for that box; 50 outside the boxes.
    int getNeedStarCount(int box) const;
    const std::vector<StarBoxReward>& getRewards() const { return rewards_; }
    const std::vector<int>& getNeedStars() const { return needStars_; }
    // Rows of boxes that do not come from the editor tables.
    void setRows(std::vector<int> needStars, std::vector<StarBoxReward> rewards) {
        needStars_ = std::move(needStars);
        rewards_ = std::move(rewards);
    }

private:
    std::vector<StarBoxReward> rewards_;
    std::vector<int> needStars_;
};

}  // namespace qel
