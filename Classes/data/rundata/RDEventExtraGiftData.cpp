/*
 * Copies the extra-gift table into a list with one entry per row, in table order.
 */
#include "data/rundata/RDEventExtraGiftData.h"

#include "data/rundata/RDCells.h"

namespace qel {

bool RDEventExtraGiftData::init() {
    const int t = kEditorTable;
    const int rows = editorData().getDataCountByType(t);
    // Replaces old entries and fixes the size first, so the reference g below stays valid while
    // filling.
    gifts_.assign(static_cast<size_t>(rows), EventExtraGiftInfo());
    for (int r = 0; r < rows; ++r) {
        EventExtraGiftInfo& g = gifts_[static_cast<size_t>(r)];
        g.count = cellInt(t, r, 0);
        g.icon = cellAnim(t, r, 1);
        g.weight = cellInt(t, r, 2);
        g.itemType = cellInt(t, r, 3);
    }
    return true;
}

}  // namespace qel
