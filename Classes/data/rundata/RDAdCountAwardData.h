#pragma once
// Awards by number of ads watched (editor table 19): a value and the rewards of every link of the row (each
// link's row index is read in the reward table 15). Not registered by RunDataManager::initDatas.
#include <vector>

#include "data/types/RewardTypes.h"
#include "data/rundata/RunDataManager.h"

namespace qel {

struct AdCountAward {
    int value = 0;  // col 0
    std::vector<RewardInfo> rewards;
};

class RDAdCountAwardData : public RDDelegate {
public:
    static constexpr int kEditorTable = 19;
    bool init() override;
    const std::vector<AdCountAward>& getAwards() const { return awards_; }

private:
    std::vector<AdCountAward> awards_;
};

}  // namespace qel
