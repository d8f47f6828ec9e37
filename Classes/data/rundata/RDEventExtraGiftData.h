#pragma once
// Extra gifts of events (editor table 10): the daily gift's weighted draw, one entry per row.
#include <vector>

#include "qelCore/component/editorData/AnimationID.h"
#include "data/rundata/RunDataManager.h"

namespace qel {

struct EventExtraGiftInfo {
    int count = 0;         // col 0: amount granted
    fw::AnimationID icon;  // col 1
    int weight = 0;        // col 2: tickets in the draw
    int itemType = 0;      // col 3: ItemType granted
};

class RDEventExtraGiftData : public RDDelegate {
public:
    static constexpr int kEditorTable = 10;
    bool init() override;
    const std::vector<EventExtraGiftInfo>& getGifts() const { return gifts_; }

private:
    std::vector<EventExtraGiftInfo> gifts_;
};

}  // namespace qel
