#include "board/play/LevelContext.h"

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

ObstacleTurns& LevelContext::nullObstacles() {
    static ObstacleTurns none;
    return none;
}
