/*
 * Reads the single row of general settings into one record, which getGeneralData() hands out by
 * pointer. That pointer stays valid over another init(), because the member is assigned in place.
 */
#include "data/rundata/RDGeneralData.h"

#include "data/rundata/RDCells.h"

namespace qel {

bool RDGeneralData::init() {
    const int t = kEditorTable;
    const int r = 0;
    // Filling a fresh record means that no value of an earlier load survives in a field not read
    // here.
    General g;  // every animation starts as no animation
    g.anim1 = cellAnim(t, r, 0);
    g.anim2 = cellAnim(t, r, 1);
    g.anim3 = cellAnim(t, r, 2);
    g.anim4 = cellAnim(t, r, 3);
    g.anim5 = cellAnim(t, r, 4);
    g.anim6 = cellAnim(t, r, 5);
    g.mapMusic = cellText(t, r, 6);
    g.levelMusic = cellText(t, r, 7);
    g.anim7 = cellAnim(t, r, 8);
    g.anim9 = cellAnim(t, r, 9);
    g.swapSound = cellText(t, r, 10);
    g.text11 = cellText(t, r, 11);
    g.anim10 = cellAnim(t, r, 12);
    g.anim11 = cellAnim(t, r, 13);
    g.anim12 = cellAnim(t, r, 14);
    g.text15 = cellText(t, r, 15);
    g.text16 = cellText(t, r, 16);
    g.text17 = cellText(t, r, 17);
    g.levelCount = cellInt(t, r, 18);
    g.value19 = cellInt(t, r, 19);
    general_ = std::move(g);
    return true;
}

}  // namespace qel
