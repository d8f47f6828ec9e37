/*
 * Turns editor table 30 into a list of weighted rewards in row order; the list is emptied first,
 * so calling init() again replaces the entries and does not double them.
 */
#include "data/rundata/RDLoseVideoData.h"

#include "data/rundata/RDCells.h"

namespace qel {

bool RDLoseVideoData::init() {
    items_.clear();
    const int t = kEditorTable;
    const int rows = editorData().getDataCountByType(t);
    for (int r = 0; r < rows; ++r) {
        LoseVideoRewardItem item;
        const int links = editorData().getLinkDataCount(t, r);
        for (int j = 0; j < links; ++j) item.reward = rewardFromLink(t, r, j);  // the last link wins
        item.weight = cellInt(t, r, 0);
        items_.push_back(item);
    }
    return true;
}

}  // namespace qel
