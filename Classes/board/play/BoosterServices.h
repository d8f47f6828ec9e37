// What a booster use on the board asks of the screens above it: whether the running tutorial is the
// one of that booster (its use is then neither counted nor paid), the end of the HUD's aiming (the
// booster buttons' aiming flag) and the close of the aiming form after an exchange. The battle layer
// installs one in the level run's context; the default answers no tutorial and closes nothing, so a
// booster works headless.
#pragma once

#include "data/types/RewardTypes.h"

class BoosterServices {
public:
    virtual ~BoosterServices() = default;
    // True while the tutorial of booster `type` runs.
    virtual bool isBoosterTeach(GamePropsType type) {
        (void)type;
        return false;
    }
    // A booster use ended (counted and paid or not): the HUD's aiming flag goes.
    virtual void boosterUseEnded() {}
    // The exchange was made: the aiming form closes and the board goes back to the normal swap.
    virtual void closeUsePropRect() {}
};
