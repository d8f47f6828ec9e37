// The board's turn after a move (the order of the obstacles' turns and the flags the level run waits
// for), whether any level target is left on the board, the clearing of leftovers, the firing of the
// specials left after a win, and the effect a fired special piece has.
#include "board/play/Board.h"
#include "board/play/LevelContext.h"
#include "board/play/LevelController.h"

using candy::inRange;

void Board::doSpecilBoxSpriteLogic() {
    ObstacleTurns& turns = context_ ? context_->obstacles() : LevelContext::nullObstacles();
    if (isMoveMade) {
        if (changeColorBallFlag) disposeChangeColorBalls();
        if (!isRockDestroyed) turns.makeNewRock(*this);
        if (!isIceDestroyed) turns.makeIceNeighbour(*this);
        turns.elfRun(*this);
        if (turns.runDyeingFloors(*this)) isCollectFloorRunning = true;
        isDyeFloorRunning = false;
        if (turns.collectFloorRun(*this)) isCollectFloorRunning = true;
        if (isCollectFloorRunning) {
            isConveyorPending = true;
        } else if (!conveyors.empty()) {
            turns.runConveyors(*this);
            isCollectFloorRunning = true;
        } else if (turns.chargerBoxsRun(*this)) {
            isCollectFloorRunning = true;
        }
        isIceDestroyed = false;
        isRockDestroyed = false;
        changeColorBallFlag = true;
        isMoveMade = false;
    } else if (isCollectFloorRunning) {
        isCollectFloorRunning = turns.collectFloorRun(*this);
    } else if (isConveyorPending) {
        if (!conveyors.empty()) {
            turns.runConveyors(*this);
            isCollectFloorRunning = true;
        } else {
            isCollectFloorRunning = false;
        }
        isConveyorPending = false;
    } else if (turns.chargerBoxsRun(*this)) {
        isCollectFloorRunning = true;
    }
}

bool Board::hasChargerBoxsRun() const {
    return context_ ? context_->obstacles().hasChargerBoxsRun(*this) : false;
}

bool Board::isNoTarget() const {
    if (!levelController) return true;
    for (const LevelTarget& target : levelController->targets) {
        const int t = target.type;
        if (candy::isColoredKind(t)) {
            for (BoxSprite* p : candies)
                if (p->type == t) return false;
            continue;
        }
        if (t == candy::kGoldenFloor) {
            for (const CellInfo& c : cells)
                if (c.bottomType != candy::kGoldenFloor) return false;
            continue;
        }
        for (const CellInfo& c : cells) {
            if (inRange(c.bottomType, 20, 22) && inRange(t, 20, 22)) return false;
            if (c.bottomType == candy::kIce && t == candy::kIce) return false;
            if (c.topType == candy::kRock && t == candy::kRock) return false;
        }
        for (BoxSprite* p : candies)
            if (p->type == t) return false;
    }
    return true;
}

bool Board::processNoTarget() {
    for (int i = 0; i < 81; ++i) {
        const int r = i / 9, c = i % 9;
        if (BoxSprite* top = getTop(r, c))
            if (!inRange(top->type, 200, 214)) {
                top->destroy();
                return true;
            }
        if (BoxSprite* p = getCandy(r, c))
            if (inRange(p->type, 10, 13)) {
                deleteBoxSprite(p, -1, true, -1, true, true, false);
                return true;
            }
    }
    return false;
}

void Board::processAfterWin() {
    for (int i = 0; i < 81; ++i) {
        BoxSprite* p = getCandy(i / 9, i % 9);
        if (!p) continue;
        const int k = p->type;
        if (inRange(k, 50, 55) || inRange(k, 60, 65) || inRange(k, 70, 75) || k == candy::kColorBomb)
            deleteBoxSprite(p, -1, true, -1, true, true, false);
    }
}

void Board::doSpecialItemLogic(CandyAndTargetID kind, int row, int col) {
    SpecialEffects& fx = context_ ? context_->specials() : LevelContext::nullSpecials();
    if (kind == candy::kColorBomb) fx.doFiveItemLogicWithCloud(*this, row, col, 0);
    else if (inRange(kind, 50, 55)) fx.doVerticalLineLogic(*this, row, col, kind);
    else if (inRange(kind, 60, 65)) fx.doHorizontalLineLogic(*this, row, col, kind);
    else if (inRange(kind, 70, 75)) fx.doBombLogic(*this, row, col, 1, kind);
}
