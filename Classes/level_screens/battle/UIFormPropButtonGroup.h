#pragma once
// The booster buttons of the level's HUD. Until the HUD's own form class comes, only the two flags that
// the level flows share are here.
namespace qel {

class UIFormPropButtonGroup {
public:
    // A level flow owns the screen (item flights, the result forms): the booster buttons ignore clicks.
    static bool _isPopupForm;
    // A booster is being aimed: the periodic refresh of time-limited boosters waits.
    static bool _isPopItemUse;
};

}  // namespace qel
