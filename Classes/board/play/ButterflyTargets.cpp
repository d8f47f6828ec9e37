// The target search of a flying butterfly: the candidate lists by what the level still needs, the
// chain that picks from the first list with an unclaimed piece, and the cells already claimed.
#include <algorithm>

#include "board/play/Board.h"
#include "board/play/ButterflyTargets.h"
#include "board/play/LevelContext.h"
#include "board/play/LevelController.h"

namespace {

// Pieces the search never flies to.
bool skippedPiece(int k) {
    // Applied to the candy of a cell; the treasure has rules of its own in collecTargetsData.
    return k == candy::kColorBomb || k == 280 || candy::isButterfly(k);
}

}  // namespace

// Picks at random among this list's pieces whose cell is unclaimed, then records and claims that
// cell. When none is free, the next list is asked; false means the whole rest of the chain had
// nothing.
bool IButterflyTargetVec::handlerResponse() {
    if (board_) {
        std::vector<BoxSprite*> free;
        for (BoxSprite* p : pieces)
            if (!board_->isLockByButterfly(p)) free.push_back(p);
        if (!free.empty()) {
            const int n = static_cast<int>(free.size());
            LevelContext* ctx = board_->context();
            // Without a context the first free piece is taken, which makes the choice repeatable.
            BoxSprite* pick = free[static_cast<size_t>(ctx ? ctx->random().random(n) : 0)];
            board_->setButterflyTargetData(pick);
            board_->addButterflyTargetLockVec(board_->butterflyTargetData);
            return true;
        }
    }
    return next_ ? next_->handlerResponse() : false;
}

void Board::initWithButterflyData() {
    // The order of preference, not of numbering: list 6 (ordinary pieces) comes before list 5
    // (lines and bombs), so a butterfly spends a special piece only as a last resort.
    static const int chain[kButterflyTargetLists] = {0, 1, 2, 3, 4, 6, 5};
    for (int i = 0; i < kButterflyTargetLists; ++i) {
        IButterflyTargetVec& list = butterflyTargetLists[static_cast<size_t>(chain[i])];
        list.setBoard(this);
        list.setNextHandleTargetVec(i + 1 < kButterflyTargetLists
                                        ? &butterflyTargetLists[static_cast<size_t>(chain[i + 1])]
                                        : nullptr);
    }
}

// Claims are held by cell, so a candy, the piece on top of it and the floor below are all locked
// together.
bool Board::isLockByButterfly(BoxSprite* piece) const {
    if (!piece) return false;
    const CurButterflyTargetData at{piece->row, piece->col};
    return std::find(butterflyLockCells.begin(), butterflyLockCells.end(), at) != butterflyLockCells.end();
}

void Board::deleteButterflyTargetLockVec(CurButterflyTargetData cell) {
    butterflyLockCells.erase(std::remove(butterflyLockCells.begin(), butterflyLockCells.end(), cell),
                             butterflyLockCells.end());
}

void Board::setButterflyTargetData(BoxSprite* piece) {
    if (piece) butterflyTargetData = CurButterflyTargetData{piece->row, piece->col};
}

// The result is a default CurButterflyTargetData when no list has a free piece. Otherwise its cell
// stays claimed on return, until deleteButterflyTargetLockVec is called with it.
CurButterflyTargetData Board::findTarget(bool onGoldFloor) {
    collecTargetsData(onGoldFloor);
    butterflyTargetData = CurButterflyTargetData{};
    if (!butterflyTargetLists[0].handlerResponse()) butterflyTargetData = CurButterflyTargetData{};
    // The lists hold plain pointers, so they are emptied before the pieces can go away.
    for (IButterflyTargetVec& list : butterflyTargetLists) list.pieces.clear();
    return butterflyTargetData;
}

// Lists 0 and 1 serve gold laying, 2 what the focus needs, 3 other top pieces, 4 other floors, 5
// lines and bombs, 6 the remaining candies. One cell can appear in several lists; the chain order
// decides which counts.
void Board::collecTargetsData(bool onGoldFloor) {
    for (IButterflyTargetVec& list : butterflyTargetLists) list.pieces.clear();
    auto add = [this](int list, BoxSprite* p) {
        if (p) butterflyTargetLists[static_cast<size_t>(list)].pieces.push_back(p);
    };

    // The focus: the first target still open (the score aside); with all done, the score or nothing.
    int focus = -1;
    bool scoreTarget = false;
    if (levelController)
        for (const LevelTarget& t : levelController->targets) {
            if (t.type == candy::kScoreTarget) {
                scoreTarget = true;
                continue;
            }
            // With targets at 10 of 10 and 3 of 8, the second becomes the focus; later open ones
            // are ignored.
            if (focus == -1 && t.collected < t.required) focus = t.type;
        }
    if (focus == -1) focus = scoreTarget ? candy::kScoreTarget : 0;

    auto chargeCell = [this](int r, int c) { return cell(r, c).topType == candy::kChargeBox; };

    for (int i = 0; i < kBoardCells; ++i) {
        const int r = cellIndexRow(i), c = cellIndexCol(i);
        BoxSprite* p = getCandy(r, c);
        if (!p || skippedPiece(p->type) || chargeCell(r, c)) continue;
        if (p->type == candy::kTreasure) {
            // A treasure is never a target itself: the cells on its way down to an exit are.
            if (focus != candy::kTreasure) continue;
            int dr = 0, dc = 0;
            switch (cell(r, c).pathCode) {
                case kPathLeft: dc = -1; break;
                case kPathRight: dc = 1; break;
                case kPathUp: dr = 1; break;
                case kPathDown: dr = -1; break;
                default: break;
            }
            if (dr == 0 && dc == 0) continue;
            // Walks straight on in the direction of the treasure's own cell, up to an exit or the
            // board's edge. Path codes of the cells passed are not read.
            for (int wr = r + dr, wc = c + dc; inBoard(wr, wc); wr += dr, wc += dc) {
                if (chargeCell(wr, wc)) continue;
                BoxSprite* there = getCandy(wr, wc);
                if (there && (there->type == candy::kColorBomb || there->type == 280)) continue;
                // Another treasure on the way is not a target, but the piece on top of it still
                // can be.
                if (there && there->type == candy::kTreasure) there = nullptr;
                if (cell(wr, wc).isTreasureExit) {
                    // At the exit only one piece is added, the candy if there is one, else the
                    // top; the cells before it add both.
                    add(2, there ? there : getTop(wr, wc));
                    break;
                }
                add(2, there);
                add(2, getTop(wr, wc));
            }
            continue;
        }
        if (p->type == focus) add(2, p);
        else if (candy::isLineOrBomb(p->type)) add(5, p);
        else add(6, p);
    }

    for (int i = 0; i < kBoardCells; ++i) {
        const int r = cellIndexRow(i), c = cellIndexCol(i);
        BoxSprite* top = getTop(r, c);
        BoxSprite* p = getCandy(r, c);
        if (!top || !p || skippedPiece(p->type) || p->type == candy::kTreasure || chargeCell(r, c)) continue;
        // A stick is wanted only when it is the focus itself; otherwise it is left out rather than
        // put in list 3.
        if (top->type == focus) add(2, top);
        else if (!candy::isStick(top->type)) add(3, top);
    }

    for (int i = 0; i < kBoardCells; ++i) {
        const int r = cellIndexRow(i), c = cellIndexCol(i);
        BoxSprite* floor = getBottom(r, c);
        BoxSprite* p = getCandy(r, c);
        // Looser than skippedPiece: a floor below a butterfly still counts, one below a colour
        // bomb does not.
        if (!floor || !p || p->type == candy::kColorBomb || chargeCell(r, c)) continue;
        const int k = floor->type;
        if (k == candy::kGoldenFloor) continue;
        // A focus on the first kind of the floor or block family accepts any kind of that family.
        if ((focus == candy::kBoardFloorFirst && candy::isBoardFloor(k)) ||
            (focus == candy::kBlockFirst && candy::isBlock(k)) || k == focus)
            add(2, floor);
        else
            add(4, floor);
    }

    // Lists 0 and 1 head the chain, so a butterfly from a gold floor prefers cells without gold
    // even to the focus.
    if (!onGoldFloor) return;
    for (int i = 0; i < kBoardCells; ++i) {
        const int r = cellIndexRow(i), c = cellIndexCol(i);
        BoxSprite* p = getCandy(r, c);
        if (!p || p->type == candy::kTreasure || skippedPiece(p->type) || chargeCell(r, c)) continue;
        const CellInfo& at = cell(r, c);
        if (at.bottomType == candy::kGoldenFloor || at.hasConveyor()) continue;
        const int top = at.topType;
        // A cell with a top piece other than a stick goes to list 0 and is tried first; a bare
        // cell (topType 0) or one with a stick goes to list 1.
        add(top > 0 && !candy::isStick(top) ? 0 : 1, p);
    }
}
