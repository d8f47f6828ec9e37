/*
 * Rebuilds the list of ad-count awards from the editor table, one award per row in row order, with
 * the row's links resolved to rewards.
 */
#include "data/rundata/RDAdCountAwardData.h"

#include "data/rundata/RDCells.h"

namespace qel {

bool RDAdCountAwardData::init() {
    awards_.clear();
    const int t = kEditorTable;
    const int rows = editorData().getDataCountByType(t);
    for (int r = 0; r < rows; ++r) {
        AdCountAward a;
        a.value = cellInt(t, r, 0);
        const int links = editorData().getLinkDataCount(t, r);
        // A row without links still gives an award, with an empty reward list.
        for (int j = 0; j < links; ++j)
            a.rewards.push_back(rewardFromRow(kRewardTable, editorData().getLinkDataIndex(t, r, j),
                                              editorData().getLinkDataValue1(t, r, j)));
        awards_.push_back(std::move(a));
    }
    return true;
}

}  // namespace qel
