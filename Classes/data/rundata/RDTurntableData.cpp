/*
 * Builds wheel entries by pairing the row count of table 29 with the cells of table 38; row 0
 * becomes slot 1, and each reward keeps the default of its struct.
 */
#include "data/rundata/RDTurntableData.h"

#include "data/rundata/RDCells.h"

namespace qel {

bool RDTurntableData::init() {
    items_.clear();
    const int rows = editorData().getDataCountByType(kCountTable);
    for (int i = 0; i < rows; ++i) {
        WinCoinTurntableItem item;
        item.icon = cellAnim(kEntryTable, i, 1);
        item.value = static_cast<int8_t>(cellInt(kEntryTable, i, 0));
        item.slot = i + 1;
        items_.push_back(item);
    }
    return true;
}

}  // namespace qel
