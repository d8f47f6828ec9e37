// Stand-in for the booster source of the battle layer until it lands: the pre-level items are settled
// without their flights (the finish step of the flights runs at once).
#include "level_screens/battle/GamePlayLayer.h"
#include "level_screens/battle/UIFormPropButtonGroup.h"

void GamePlayLayer::useProps(const std::vector<CandyAndTargetID>& items, int moves, int extra) {
    (void)moves;
    if (extra == 0 && items.empty()) return;
    updateMoveCountUI();
    setAllTouchEnable(true);
    qel::UIFormPropButtonGroup::_isPopupForm = false;
}
