#pragma once
// Rewards of the video offer after a failed level (editor table 30): one entry per row; the reward is the
// row's last reward link (type 0, count 0 without a link), the weight its column 0.
#include <vector>

#include "data/types/RewardTypes.h"
#include "data/rundata/RunDataManager.h"

namespace qel {

struct LoseVideoRewardItem {
    RewardInfo reward;
    int weight = 0;  // tickets in the draw
};

class RDLoseVideoData : public RDDelegate {
public:
    static constexpr int kEditorTable = 30;
    bool init() override;
    const std::vector<LoseVideoRewardItem>& getItems() const { return items_; }

private:
    std::vector<LoseVideoRewardItem> items_;
};

}  // namespace qel
