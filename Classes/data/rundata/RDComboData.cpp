/*
 * Loads the fixed set of combo records and picks one of two variants at random.
 */
#include "data/rundata/RDComboData.h"

#include "data/rundata/RDCells.h"
#include "engine/base/Random.h"

namespace qel {

bool RDComboData::init() {
    combos_.clear();
    const int t = kEditorTable;
    for (int r = 0; r < kComboCount; ++r) {
        Combo c;
        c.animation = cellAnim(t, r, 0);
        c.sound = cellText(t, r, 1);
        c.value = cellInt(t, r, 2);
        combos_.push_back(std::move(c));
    }
    return true;
}

const Combo* RDComboData::getComboByType(int n) const {
    // For n = 2 an odd draw gives record 7 and an even one record 2. The range check must follow,
    // since n = 7 can become 12.
    const int index = (engine::crand() % 2) != 0 ? n + 5 : n;
    if (index < 0 || static_cast<size_t>(index) >= combos_.size()) return nullptr;
    return &combos_[static_cast<size_t>(index)];
}

}  // namespace qel
