// The board's turn after a move (the order of the obstacles' turns and the flags the level run waits
// for), whether any level target is left on the board, the clearing of leftovers, the firing of the
// specials left after a win, and the effect a fired special piece has.
#include "board/play/Board.h"
#include "board/play/LevelContext.h"
#include "board/play/LevelController.h"
#include "board/pieces/PieceKinds.h"


void Board::doSpecilBoxSpriteLogic() {
    if (isMoveMade) {
        // The turn of the move, once.
        if (changeColorBallFlag) disposeChangeColorBalls();
        if (!isRockDestroyed) makeNewRock();
        if (!isIceDestroyed) makeIceNeighbour();
        ElfRun();
        if (!dyeingFloors.empty()) {
            dyeingFloorRun();
            isCollectFloorRunning = true;
        }
        isDyeFloorRunning = false;
        if (collectFloorRun()) isCollectFloorRunning = true;
        if (isCollectFloorRunning) {
            // The conveyors move on a later pass, once the floors are done.
            isConveyorPending = true;
        } else if (!conveyors.empty()) {
            convoyersRun();
            isCollectFloorRunning = true;
        } else if (chargerBoxsRun()) {
            isCollectFloorRunning = true;
        }
        isIceDestroyed = false;
        isRockDestroyed = false;
        changeColorBallFlag = true;
        isMoveMade = false;
    } else if (isCollectFloorRunning) {
        isCollectFloorRunning = collectFloorRun();
    } else if (isConveyorPending) {
        if (!conveyors.empty()) {
            convoyersRun();
            isCollectFloorRunning = true;
        } else {
            isCollectFloorRunning = false;
        }
        isConveyorPending = false;
    } else if (chargerBoxsRun()) {
        isCollectFloorRunning = true;
    }
}

bool Board::hasChargerBoxsRun() const {
    for (BoxSprite* p : chargeBoxes)
        if (auto* box = dynamic_cast<ChargeBoxSprite*>(p))
            if (box->hasEnergesis()) return true;
    return false;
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
            // Holes never take gold: only the cells that exist are left to lay it on.
            for (const CellInfo& c : cells)
                if (!c.isHole && c.bottomType != candy::kGoldenFloor) return false;
            continue;
        }
        for (const CellInfo& c : cells) {
            if (candy::isBoardFloor(c.bottomType) && candy::isBoardFloor(t)) return false;
            if (c.bottomType == candy::kIce && t == candy::kIce) return false;
            if (c.topType == candy::kRock && t == candy::kRock) return false;
        }
        for (BoxSprite* p : candies)
            if (p->type == t) return false;
    }
    return true;
}

bool Board::processNoTarget() {
    for (int i = 0; i < kBoardCells; ++i) {
        const int r = cellIndexRow(i), c = cellIndexCol(i);
        // A charge box takes every hit and stays: it is never a leftover (clearing it would never end).
        if (BoxSprite* top = getTop(r, c))
            if (!candy::isStick(top->type) && top->type != candy::kChargeBox) {
                top->destroy();
                return true;
            }
        if (BoxSprite* p = getCandy(r, c))
            if (candy::isBlock(p->type)) {
                deleteBoxSprite(p, -1, true, -1, true, true, false);
                return true;
            }
    }
    return false;
}

void Board::processAfterWin() {
    for (int i = 0; i < kBoardCells; ++i) {
        BoxSprite* p = getCandy(cellIndexRow(i), cellIndexCol(i));
        if (!p) continue;
        const int k = p->type;
        if (candy::isVerticalLine(k) || candy::isHorizontalLine(k) || candy::isBomb(k) || k == candy::kColorBomb)
            deleteBoxSprite(p, -1, true, -1, true, true, false);
    }
}

void Board::doSpecialItemLogic(CandyAndTargetID kind, int row, int col) {
    SpecialEffects& fx = context_ ? context_->specials() : LevelContext::nullSpecials();
    if (kind == candy::kColorBomb) fx.doFiveItemLogicWithCloud(*this, row, col, 0);
    else if (candy::isVerticalLine(kind)) fx.doVerticalLineLogic(*this, row, col, kind);
    else if (candy::isHorizontalLine(kind)) fx.doHorizontalLineLogic(*this, row, col, kind);
    else if (candy::isBomb(kind)) fx.doBombLogic(*this, row, col, 1, kind);
}
