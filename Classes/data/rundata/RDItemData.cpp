/*
 * Loads the item records in row order, so that the row number serves as the ItemType value in
 * lookups.
 */
#include "data/rundata/RDItemData.h"

#include "data/rundata/RDCells.h"

namespace qel {

bool RDItemData::init() {
    items_.clear();
    const int t = kEditorTable;
    for (int r = 0; r < kItemCount; ++r) {
        Item i;
        i.anim1 = cellAnim(t, r, 1);
        i.name = cellText(t, r, 0);
        i.text2 = cellText(t, r, 2);
        i.text3 = cellText(t, r, 3);
        i.anim4 = cellAnim(t, r, 4);
        i.picture = cellAnim(t, r, 5);
        i.secondPicture = cellAnim(t, r, 6);
        items_.push_back(std::move(i));
    }
    return true;
}

// The type is used directly as a position: type 3 returns the record of row 3. The pointer lasts
// until the next init().
const Item* RDItemData::getItemByType(ItemType type) const {
    const int index = static_cast<int>(type);
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) return nullptr;
    return &items_[static_cast<size_t>(index)];
}

}  // namespace qel
