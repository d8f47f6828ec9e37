/*
 * Loads the piece kinds into a map keyed by the type stored in each row, so row order and gaps
 * between types do not matter to lookups. Pointers from getElementByType() end with the next
 * init(), which clears the map.
 */
#include "data/rundata/RDElementData.h"

#include "data/rundata/RDCells.h"

namespace qel {

bool RDElementData::init() {
    elements_.clear();
    const int t = kEditorTable;
    const int rows = editorData().getDataCountByType(t);
    for (int r = 0; r < rows; ++r) {
        Element e;
        e.name = cellText(t, r, 0);
        e.animation = cellAnim(t, r, 1);
        e.deadAnimation = cellAnim(t, r, 2);
        e.value = cellInt(t, r, 3);
        e.deadSound = cellText(t, r, 4);
        e.openAnimation = cellAnim(t, r, 5);
        e.type = cellInt(t, r, 6);
        e.deadParticle = cellText(t, r, 7);
        e.createSound = cellText(t, r, 8);
        e.pathFindingAnimation = cellAnim(t, r, 9);
        // std::move is only a cast here; e.type is read as the key before the assignment moves the
        // record.
        elements_[e.type] = std::move(e);
    }
    return true;
}

const Element* RDElementData::getElementByType(int type) const {
    auto it = elements_.find(type);
    return it == elements_.end() ? nullptr : &it->second;
}

}  // namespace qel
