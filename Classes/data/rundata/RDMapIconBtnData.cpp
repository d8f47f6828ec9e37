/*
 * Loads the map's side buttons from editor table 42 into a map keyed by button kind, which
 * getIconBtnInfo() then searches.
 */
#include "data/rundata/RDMapIconBtnData.h"

#include "data/rundata/RDCells.h"

namespace qel {

bool RDMapIconBtnData::init() {
    buttons_.clear();
    const int t = kEditorTable;
    const int rows = editorData().getDataCountByType(t);
    for (int r = 0; r < rows; ++r) {
        MapIconBtnInfo b;
        b.buttonAnimation = cellAnim(t, r, 0);
        b.labelAnimation = cellAnim(t, r, 1);
        b.form = cellText(t, r, 2);
        b.action = cellInt(t, r, 3);
        b.type = cellInt(t, r, 4);
        b.flag = cellInt(t, r, 5) != 0;
        buttons_.emplace(b.type, std::move(b));  // the first row of a kind stays
    }
    return true;
}

// The pointer leads into the map itself, so it holds only until init() runs again and clears the
// entries.
const MapIconBtnInfo* RDMapIconBtnData::getIconBtnInfo(int type) const {
    auto it = buttons_.find(type);
    return it == buttons_.end() ? nullptr : &it->second;
}

}  // namespace qel
