/*
 * Looks up the level form by its configured name and supplies the shared default object of each
 * seam, a function-local static built on first use and kept until the program ends.
 */
#include "board/play/LevelContext.h"

#include "common/StartupConfig.h"
#include "qelCore/ui/UIManager.h"

engine::Node* LevelPresenter::levelForm() const {
    return fw::UIManager::getInstance().getFormByName<fw::UIBase>(StartupConfig::getInstance().levelFormName, -1);
}

LevelPresenter& LevelContext::nullPresenter() {
    static LevelPresenter none;
    return none;
}

BoardFx& LevelContext::nullFx() {
    static BoardFx none;
    return none;
}

SpecialEffects& LevelContext::nullSpecials() {
    static SpecialEffects none;
    return none;
}

BoosterServices& LevelContext::nullBoosters() {
    static BoosterServices none;
    return none;
}
