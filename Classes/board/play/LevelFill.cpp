// Drop and refill: the initial fill without ready-made lines and the per-frame pull of pieces into
// empty cells along each cell's fall direction, diagonally past blockers, through portals (also between
// boards) and from spawn cells, which create the pieces the level's drop table chooses.
#include <algorithm>

#include "board/play/Board.h"
#include "level/Level.h"
#include "board/play/LevelController.h"
#include "level/RandomObject.h"
#include "data/analytics/PlayerClassify.h"
#include "engine/base/Log.h"

using namespace engine;

namespace {

// The cell one step against a fall direction code: (dr, dc); (0, 0) for no direction.
void upstreamStep(int pathCode, int& dr, int& dc) {
    dr = dc = 0;
    switch (pathCode) {
        // Rows count upwards: a piece falling down goes from row 5 to row 4, so the cell that
        // feeds row 4 is one row higher and dr is +1.
        case kPathDown: dr = 1; break;
        case kPathUp: dr = -1; break;
        case kPathRight: dc = -1; break;
        case kPathLeft: dc = 1; break;
        default: break;
    }
}

bool pieceMovable(BoxSprite* p) { return p && p->isMovable(); }

}  // namespace

CellInfo* LevelController::upstreamCell(Board& board, const CellInfo& cell) const {
    int dr, dc;
    upstreamStep(cell.pathCode, dr, dc);
    // Without this test a cell with no fall direction would be returned as its own upstream
    // neighbour.
    if (dr == 0 && dc == 0) return nullptr;
    return board.cellAt(cell.row + dr, cell.col + dc);
}

// Fills only cells that are free at the time of the call, so pieces placed by the level stay as
// they are. Each piece created here is also noted in initialPieces, which is how checkBoard can
// take back a failed fill without touching the placed ones.
void LevelController::fillRandBoard(int routePos) {
    Board* board = boardInSlot(routeSlot(routePos));
    if (!board || !level) return;
    for (int i = 0; i < 81; ++i) {
        const int r = i / 9, c = i % 9;
        const CellInfo& cell = board->cell(r, c);
        if (cell.isHole || cell.candyType == candy::kEmpty || board->getCandy(r, c)) continue;
        if (BoxSprite* p = board->createBoxSprite(level->getRandNormalColorId())) {
            p->setPos(r, c);
            initialPieces.push_back(p);
        }
    }
}

// Works through the boards in route order and retries each one by itself: whole random fills
// first, then single redraws. initialPieces must hold only the random pieces of the board in hand,
// since they are erased from that board's list.
void LevelController::checkBoard() {
    for (int pos = 0; pos < kLevelBoardSlots; ++pos) {
        Board* board = boardInSlot(routeSlot(pos));
        if (!board) continue;
        // Placed pieces that already form a line make every fill fail: such a board is filled once and
        // the first cascade step resolves the line.
        const bool placedLine = board->hasMatch();
        bool clean = false;
        for (int attempt = 0; attempt < kMaxFillTries && !clean; ++attempt) {
            while (!initialPieces.empty()) {
                BoxSprite* p = initialPieces.back();
                initialPieces.pop_back();
                // The extra reference keeps the piece alive after the board's list lets go of it,
                // so that removeFromParent still has a valid object.
                RefPtr<BoxSprite> hold(p);
                board->candies.eraseObject(p);
                p->removeFromParent();
            }
            fillRandBoard(pos);
            clean = placedLine || !board->hasMatch();
        }
        // Few colours can make a clean board rare: after the last whole fill, the random pieces that
        // stand in a line draw their colour again, one at a time, until no line is left.
        for (int redraw = 0; redraw < kMaxFillRedraws && !clean; ++redraw) {
            // Stays true only when a whole pass finds no random piece in a line, and that ends the
            // loop.
            clean = true;
            // Taken by reference so that the replacement goes into the same entry of initialPieces
            // and can itself be redrawn on a later pass.
            for (BoxSprite*& p : initialPieces) {
                if (!board->hasMatch(p->row, p->col)) continue;
                const int r = p->row, c = p->col;
                RefPtr<BoxSprite> hold(p);
                board->candies.eraseObject(p);
                p->removeFromParent();
                p = board->createBoxSprite(level->getRandNormalColorId());
                if (p) p->setPos(r, c);
                clean = false;
                // One new colour can break or make lines for its neighbours, so the scan starts
                // again from the changed board.
                break;
            }
            // A failed creation leaves a null entry, which the next pass would dereference.
            initialPieces.erase(std::remove(initialPieces.begin(), initialPieces.end(), nullptr), initialPieces.end());
        }
        if (!clean)
            logWarning("level %d: board %d keeps a ready-made line after every fill", levelNumber_, board->slot());
        // Emptied before the next board; otherwise its first attempt would remove the pieces just
        // kept on this one.
        initialPieces.clear();
    }
}

// Sweeps the empty cells until a sweep starts nothing or the cap is reached, because a piece that
// leaves its cell can make room for the one behind it. The current board is served before the
// others on the route. Returns true when at least one piece was set moving.
bool LevelController::fillBoard() {
    std::vector<Board*> order;
    if (Board* b = currentBoard()) order.push_back(b);
    for (int pos = 0; pos < kLevelBoardSlots; ++pos) {
        const int s = routeSlot(pos);
        if (s < 0 || s == currentBoardSlot) continue;
        if (Board* b = boardInSlot(s)) order.push_back(b);
    }
    bool startedAny = false;
    for (int sweep = 0; sweep < kMaxFillSweeps; ++sweep) {
        bool started = false;
        for (Board* board : order) {
            for (int i = 0; i < 81; ++i) {
                const int r = i / 9, c = i % 9;
                if (board->cell(r, c).isHole || board->getCandy(r, c)) continue;
                // This call is more than a query: it may create a piece, or queue a portal step
                // and move a piece to this board. Ask only for an empty cell that is to be filled
                // now.
                BoxSprite* p = getCanFillCandy(board->slot(), r, c);
                if (!p || p->state != PIECE_IDLE) continue;
                PathPos step;
                step.row = r;
                step.col = c;
                step.slot = board->slot();
                // For a portal the piece already carries the portal step, so this target cell is
                // queued behind it and reached second.
                p->addNextPt(step);
                p->goNextPt();
                started = true;
            }
        }
        if (!started) break;
        startedAny = true;
    }
    return startedAny;
}

bool LevelController::fillReady() {
    bool any = false;
    for (int pos = 0; pos < kLevelBoardSlots; ++pos) {
        Board* board = boardInSlot(routeSlot(pos));
        if (!board) continue;
        for (BoxSprite* p : board->candies) {
            // Picks pieces that have come to rest on the grid after falling. Clearing fallRuns
            // makes each landing bounce once, not on every call.
            if (!Board::inBoard(p->row, p->col) || p->state != PIECE_IDLE || p->fallRuns <= 0) continue;
            p->fallRuns = 0;
            p->upspring();
            any = true;
        }
    }
    return any;
}

// Tells whether a piece can pass between two neighbouring cells. A stick closes an edge from
// either side: from row 5 to row 4 in one column, a stick at the bottom of the upper cell or at
// the top of the lower one is enough to stop it.
bool LevelController::c1CanToC2(const CellInfo* from, const CellInfo* to) const {
    if (!from || !to || !from->isMovable() || !to->isMovable()) return false;
    if (from->col == to->col) {
        if (to->row < from->row) return !from->isHaveStick(LOCATION_DOWN) && !to->isHaveStick(LOCATION_UP);
        return !from->isHaveStick(LOCATION_UP) && !to->isHaveStick(LOCATION_DOWN);
    }
    if (from->row == to->row) {
        if (to->col < from->col) return !from->isHaveStick(LOCATION_LEFT) && !to->isHaveStick(LOCATION_RIGHT);
        return !from->isHaveStick(LOCATION_RIGHT) && !to->isHaveStick(LOCATION_LEFT);
    }
    // Diagonal: through one of the two elbow cells, each crossing two edges.
    Board* board = boardInSlot(from->boardSlot);
    if (!board) return false;
    const bool down = to->row < from->row, left = to->col < from->col;
    auto vertEdgeOpen = [&](const CellInfo* a, const CellInfo* b) {  // a above or below b, same column
        if (!a || !b) return false;
        const bool goingDown = b->row < a->row;
        return goingDown ? !a->isHaveStick(LOCATION_DOWN) && !b->isHaveStick(LOCATION_UP)
                         : !a->isHaveStick(LOCATION_UP) && !b->isHaveStick(LOCATION_DOWN);
    };
    auto horEdgeOpen = [&](const CellInfo* a, const CellInfo* b) {  // same row
        if (!a || !b) return false;
        const bool goingLeft = b->col < a->col;
        return goingLeft ? !a->isHaveStick(LOCATION_LEFT) && !b->isHaveStick(LOCATION_RIGHT)
                         : !a->isHaveStick(LOCATION_RIGHT) && !b->isHaveStick(LOCATION_LEFT);
    };
    (void)down, (void)left;
    // From (5,2) to (4,3) the elbows are v = (4,2) and h = (5,3). One open route is enough, but
    // both of its edges must be free. An elbow off the grid closes its route; a piece standing on
    // an elbow is not looked at here.
    const CellInfo* v = board->cellAt(to->row, from->col);
    const CellInfo* h = board->cellAt(from->row, to->col);
    const bool throughV = vertEdgeOpen(from, v) && horEdgeOpen(v, to);
    const bool throughH = horEdgeOpen(from, h) && vertEdgeOpen(h, to);
    return throughV || throughH;
}

// True for a portal exit that can pass pieces now: both end cells are movable and neither holds a
// stuck piece. Empty ends count as open, so true does not mean that a piece is waiting.
bool LevelController::isNormalHole(const CellInfo* cell) const {
    if (!cell || !cell->portalFrom) return false;
    const CellInfo* in = cell->portalFrom;
    if (!cell->isMovable() || !in->isMovable()) return false;
    Board* here = boardInSlot(cell->boardSlot);
    Board* there = boardInSlot(in->boardSlot);
    BoxSprite* p = here ? here->getCandy(cell->row, cell->col) : nullptr;
    BoxSprite* q = there ? there->getCandy(in->row, in->col) : nullptr;
    if (p && !p->isMovable()) return false;
    if (q && !q->isMovable()) return false;
    return true;
}

// The exact opposite of isNormalHole for a cell with a portal. A cell without one gives false in
// both, so neither can stand in for the negation of the other.
bool LevelController::isBlockHole(const CellInfo* cell) const {
    if (!cell || !cell->portalFrom) return false;
    const CellInfo* in = cell->portalFrom;
    if (!cell->isMovable() || !in->isMovable()) return true;
    Board* here = boardInSlot(cell->boardSlot);
    Board* there = boardInSlot(in->boardSlot);
    BoxSprite* p = here ? here->getCandy(cell->row, cell->col) : nullptr;
    BoxSprite* q = there ? there->getCandy(in->row, in->col) : nullptr;
    return (p && !p->isMovable()) || (q && !q->isMovable());
}

bool LevelController::checkDropTreasure() {
    if (!level || !level->hasTreasureTarget) return false;
    const int t = getTreasureCountInScreen();
    const int need = getTreasureTargetCount();
    if (t == 0) return need > 0;
    // With a need of 3 and one treasure on screen, another may drop once movesSinceTreasure
    // reaches 5. With three on screen none is added, whatever the need.
    return t <= 2 && t < need && movesSinceTreasure > 4;
}

// A true answer uses up its cause, either the round flag or the item counter, so call it only when
// a butterfly will really be made. The limit is tested first, so a full board leaves both causes
// for later.
bool LevelController::checkDropButterfly() {
    Board* board = currentBoard();
    if (!board || !level || !board->isDesignButterflyLevel) return false;
    int b = 0;
    for (BoxSprite* p : board->candies) b += candy::inRange(p->type, 420, 425) ? 1 : 0;
    if (b >= level->maxButterflyCount) return false;
    if (board->isEnableCreateButterflyByRound) {
        board->setEnableCreateButterflyByRound(false);
        return true;
    }
    PlayerClassify& pc = PlayerClassify::getInstance();
    if (pc.getCreateItemCountByRound() >= 12) {
        pc.clearCreateItemCountByRound();
        return true;
    }
    return false;
}

// The order is the priority: plain colours 1 to 6 once super time is over, then treasure, then
// butterfly, then the drop table. Draws come from the run's generator, so adding or reordering one
// changes what a seed replays.
CandyAndTargetID LevelController::spawnKind() {
    if (isSuperTimeOver) return random->rand() % 6 + 1;
    if (!treasureDroppedThisMove && checkDropTreasure()) {
        treasureDroppedThisMove = true;
        movesSinceTreasure = 0;
        return candy::kTreasure;
    }
    if (checkDropButterfly()) {
        // A level without a creature colour count drops butterflies of the first colour.
        const int colours = std::max(1, std::min(6, int(level->creatureColorCount)));
        return 420 + random->rand() % colours;
    }
    return level->getDropBoxSpriteId();
}

BoxSprite* LevelController::spawnPiece(Board& board, CellInfo& cell) {
    BoxSprite* p = board.createBoxSprite(spawnKind());
    if (!p) return nullptr;
    int dr, dc;
    upstreamStep(cell.pathCode, dr, dc);
    // The new piece starts one step upstream and falls into view: for a downward spawn cell in row
    // 8 it is set in row 9, outside the grid.
    if (dr != 0 || dc != 0) p->setPos(cell.row + dr, cell.col + dc);
    return p;
}

// Finds the piece that should enter an empty cell; the caller has checked that it is empty. A
// spawn cell comes first, then an open portal, then the neighbours that flow into the cell. Null
// means nothing can come now, often because a piece is still on its way.
BoxSprite* LevelController::getCanFillCandy(int slot, int row, int col) {
    Board* board = boardInSlot(slot);
    if (!board || !Board::inBoard(row, col)) return nullptr;
    CellInfo& cell = board->cell(row, col);
    if (cell.isSignpostStart) return spawnPiece(*board, cell);

    if (cell.portalFrom && isNormalHole(&cell)) {
        CellInfo* in = cell.portalFrom;
        Board* there = boardInSlot(in->boardSlot);
        BoxSprite* q = there ? there->getCandy(in->row, in->col) : nullptr;
        // An open portal with no resting piece at its entrance makes the cell wait; it does not
        // pull from its neighbours instead. Only a blocked portal falls through to the search
        // below.
        if (!q || q->state != PIECE_IDLE || !q->isMovable() || !in->isMovable()) return nullptr;
        PathPos step;
        int dr, dc;
        upstreamStep(cell.pathCode, dr, dc);
        step.entryRow = cell.row + dr;
        step.entryCol = cell.col + dc;
        step.ownerSlot = slot;
        int ir, ic;
        upstreamStep(in->pathCode, ir, ic);
        // With both ends falling down, an entrance at (0,4) sends the piece on to row -1, and an
        // exit at (8,4) lets it appear from row 9.
        step.row = in->row - ir;  // one step beyond the entrance along its own fall direction
        step.col = in->col - ic;
        step.slot = in->boardSlot;
        step.portal = true;
        q->addNextPt(step);
        if (there != board) {
            // Between the two lists no board may own the piece, so this reference keeps it alive
            // during the move.
            RefPtr<BoxSprite> hold(q);
            there->candies.eraseObject(q);
            board->candies.pushBack(q);
        }
        return q;
    }

    struct Direction {
        int dr, dc, code;
        int d1r, d1c, s1r, s1c, d2r, d2c, s2r, s2c;
    };
    // Each row gives the upstream step, the fall code that neighbour must have, then two pairs of
    // a diagonal and the side cell that lies downstream of it. For a downward fall the first pair
    // is upper left with left, so the left side is preferred.
    static const Direction kDirections[4] = {
        {1, 0, kPathDown, 1, -1, 0, -1, 1, 1, 0, 1},
        {-1, 0, kPathUp, -1, -1, 0, -1, -1, 1, 0, 1},
        {0, -1, kPathRight, -1, -1, -1, 0, 1, -1, 1, 0},
        {0, 1, kPathLeft, -1, 1, -1, 0, 1, 1, 1, 0},
    };
    auto diagonals = [&](const Direction& d) -> BoxSprite* {
        const int dRows[2] = {d.d1r, d.d2r}, dCols[2] = {d.d1c, d.d2c};
        const int sRows[2] = {d.s1r, d.s2r}, sCols[2] = {d.s1c, d.s2c};
        for (int k = 0; k < 2; ++k) {
            CellInfo* dc = board->cellAt(row + dRows[k], col + dCols[k]);
            if (!dc) continue;
            BoxSprite* p = board->getCandy(dc->row, dc->col);
            if (!pieceMovable(p) || !c1CanToC2(dc, &cell)) continue;
            const int sr = row + sRows[k], sc = col + sCols[k];
            // A diagonal piece slides in only when the cell straight ahead of it is off the grid,
            // occupied or a hole. Were that cell free, the piece should drop there instead.
            const bool sideClosed = !Board::inBoard(sr, sc) || board->getCandy(sr, sc) || board->cell(sr, sc).isHole;
            if (sideClosed) return p;
        }
        return nullptr;
    };
    for (const Direction& d : kDirections) {
        CellInfo* f = board->cellAt(row + d.dr, col + d.dc);
        // Only a neighbour whose own fall direction points at this cell can feed it.
        if (!f || f->pathCode != d.code) continue;
        BoxSprite* fp = board->getCandy(f->row, f->col);
        if (pieceMovable(fp) && c1CanToC2(f, &cell)) return fp;
        CellInfo* hi = f;
        CellInfo* lo = &cell;
        bool nextDirection = false;
        // Nothing is ready next door, so look further up the straight line to decide between
        // waiting and sliding. For an empty (3,4) with (4,4) empty and a fixed piece on (5,4), the
        // walk stops at row 5 and tries (4,3), then (4,5).
        while (hi) {
            BoxSprite* q = board->getCandy(hi->row, hi->col);
            // Something will arrive straight down this line, either a movable piece with a free
            // way or whatever an open portal delivers, so the cell is kept for it and no diagonal
            // is taken.
            const bool comes = (q && q->isMovable() && (isNormalHole(hi) || c1CanToC2(hi, lo))) || (!q && isNormalHole(hi));
            if (comes) {
                nextDirection = true;
                break;
            }
            // The line is cut by a stick, a closed portal or a fixed piece. The diagonal answer is
            // final even when null: later directions are not tried. This test precedes the spawn
            // test, so a spawn cell behind a closed edge does not hold the cell waiting.
            if (!c1CanToC2(hi, lo) || isBlockHole(hi) || (q && !q->isMovable())) return diagonals(d);
            if (hi->isSignpostStart) {
                nextDirection = true;
                break;
            }
            lo = hi;
            // The walk keeps to the direction of the table row, not to each cell's own fall code,
            // so it surely ends at the edge of the grid. Reaching that edge tries no diagonals.
            hi = board->cellAt(hi->row + d.dr, hi->col + d.dc);
        }
        (void)nextDirection;
    }
    return nullptr;
}
