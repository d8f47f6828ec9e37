/*
 * Copies the booster rows of editor table 3 into a vector whose index is the booster kind, so a
 * lookup needs only a bounds check.
 */
#include "data/rundata/RDPropData.h"

#include "data/rundata/RDCells.h"

namespace qel {

bool RDPropData::init() {
    props_.clear();
    const int t = kEditorTable;
    // The loop runs to the fixed count and not to the table's row count, which keeps the index
    // equal to the kind.
    for (int r = 0; r < kPropCount; ++r) {
        Prop p;
        p.iconAnimation = cellAnim(t, r, 0);
        p.useAnimation = cellAnim(t, r, 1);
        p.coinPrice = cellInt(t, r, 2);
        p.value3 = cellInt(t, r, 3);
        p.goodsItem = cellInt(t, r, 4);
        p.amount1 = cellInt(t, r, 5);
        p.amount2 = cellInt(t, r, 6);
        p.price1 = cellInt(t, r, 7);
        p.price2 = cellInt(t, r, 8);
        p.nameAnimation = cellAnim(t, r, 9);
        p.titleAnimation = cellAnim(t, r, 10);
        p.description = cellText(t, r, 11);
        p.value12 = cellInt(t, r, 12);
        p.text13 = cellText(t, r, 13);
        props_.push_back(std::move(p));
    }
    return true;
}

const Prop* RDPropData::getPropByType(int kind) const {
    // Before init() the vector is empty, so every kind gives null.
    if (kind < 0 || static_cast<size_t>(kind) >= props_.size()) return nullptr;
    return &props_[static_cast<size_t>(kind)];
}

}  // namespace qel
