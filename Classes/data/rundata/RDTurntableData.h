#pragma once
// Wheel entries: one per row index below the row count of editor table 29, from the same row of editor table
// 38. Never registered by RunDataManager::initDatas (index 14 stays empty); a user builds it itself.
#include <cstdint>
#include <utility>
#include <vector>

#include "qelCore/component/editorData/AnimationID.h"
#include "data/types/RewardTypes.h"
#include "data/rundata/RunDataManager.h"

namespace qel {

struct WinCoinTurntableItem {
    RewardInfo reward{ITEM_GOLD, 5, false};
    fw::AnimationID icon;  // table 38 col 1
    int32_t value = 0;     // table 38 col 0 (stored as a signed byte)
    int32_t slot = 0;      // row index + 1
};

class RDTurntableData : public RDDelegate {
public:
    static constexpr int kCountTable = 29;
    static constexpr int kEntryTable = 38;
    bool init() override;
    const std::vector<WinCoinTurntableItem>& getItems() const { return items_; }
    // Entries of a wheel that does not come from the editor tables.
    void setItems(std::vector<WinCoinTurntableItem> items) { items_ = std::move(items); }

private:
    std::vector<WinCoinTurntableItem> items_;
};

}  // namespace qel
