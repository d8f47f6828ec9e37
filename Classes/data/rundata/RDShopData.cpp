/*
 * Lists the shop goods of editor table 7, fetching each pay id through a link.
 */
#include "data/rundata/RDShopData.h"

#include "data/rundata/RDCells.h"

namespace qel {

bool RDShopData::init() {
    goods_.clear();
    const int t = kEditorTable;
    const int rows = editorData().getDataCountByType(t);
    for (int r = 0; r < rows; ++r) {
        GoodsInfo g;
        g.name = cellText(t, r, 0);
        g.icon = cellAnim(t, r, 1);
        // Link 0 supplies both table and row: a link to table 9, row 2 reads cell (9, 2, 3).
        if (editorData().getLinkDataCount(t, r) > 0)
            g.value = cellInt(editorData().getLinkDataType(t, r, 0), editorData().getLinkDataIndex(t, r, 0), 3);
        goods_.push_back(std::move(g));
    }
    return true;
}

}  // namespace qel
