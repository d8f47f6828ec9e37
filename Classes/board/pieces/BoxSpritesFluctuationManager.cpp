/*
 * Makes the pieces around a cell give way for a moment and come back, as a ripple from a removal
 * or blast. take() files each suitable neighbour under the direction it lies in, startActions()
 * lets each direction push its own pieces, and clear() empties the lists for the next wave. The
 * lists are shared by all callers and hold bare pointers, so a wave is collected, started and
 * cleared within one call. Lines repeat this from cell to cell with growing delays.
 */
#include "board/pieces/BoxSpritesFluctuationManager.h"

#include <algorithm>
#include <cstdlib>

#include "board/play/Board.h"
#include "level/LevelRuntime.h"
#include "engine/actions/Actions.h"

using namespace engine;

// Both moves are relative, so a piece returns to its place only if the way back is the exact
// opposite of the way out.
void BoxSpriteFluctuationAbstract::push(float ox, float oy, float outSeconds, float bx, float by, float backSeconds) {
    for (BoxSprite* p : pieces) {
        if (p->getActionByTag(kTag)) return;
        Action* a = Sequence::create({DelayTime::create(delay), MoveBy::create(outSeconds, Vec2(ox, oy)),
                                      MoveBy::create(backSeconds, Vec2(bx, by)), CallFunc::create([] {})});
        // The tag lets BoxSprite find a running ripple and end it before a bounce or swap, which
        // need the cell centre.
        a->setTag(kTag);
        p->stopActionByTag(kTag);
        p->runAction(a);
    }
}

BoxSpritesFluctuationManager& BoxSpritesFluctuationManager::getInstance() {
    static BoxSpritesFluctuationManager manager;
    return manager;
}

// The manager owns the nine directions. Its destructor, startActions() and clear() each write out
// the same nine, so a further direction has to be added in all of them.
BoxSpritesFluctuationManager::BoxSpritesFluctuationManager()
    : up(new UpFluctuation()),
      up2(new Up2Fluctuation()),
      left(new LeftFluctuation()),
      right(new RightFluctuation()),
      down(new DownFluctuation()),
      topLeft(new TopLeftFluctuation()),
      topRight(new TopRightFluctuation()),
      downLeft(new DownLeftFluctuation()),
      downRight(new DownRightFluctuation()) {}

BoxSpritesFluctuationManager::~BoxSpritesFluctuationManager() {
    for (BoxSpriteFluctuationAbstract* d : {up, up2, left, right, down, topLeft, topRight, downLeft, downRight}) delete d;
}

// Asked for anew each time, because the manager outlives the boards; it may be null between
// levels.
Board* BoxSpritesFluctuationManager::board() const {
    return LevelRuntime::get().currentBoard();
}

bool BoxSpritesFluctuationManager::isWillActon(BoxSprite* piece) const {
    return std::find(collected.begin(), collected.end(), piece) != collected.end();
}

// Files at most one direction per piece and wave. Pieces that are falling, swapping or claimed are
// refused, since a relative push would add to the move they are making; so are pieces that cannot
// move or have something on top of them.
bool BoxSpritesFluctuationManager::take(int row, int col, BoxSpriteFluctuationAbstract* direction,
                                        bool refuseInfection) {
    Board* b = board();
    if (!b || !Board::inBoard(row, col)) return false;
    BoxSprite* p = b->getCandy(row, col);
    if (!p || isWillActon(p) || p->state != PIECE_IDLE || !p->isMovable()) return false;
    if (b->cell(row, col).topType != 0) return false;
    // bombFluctuating() asks for this refusal; the other searches take such a block like any
    // movable piece.
    if (refuseInfection && p->type == candy::kInfectionBlock) return false;
    collected.push_back(p);
    direction->pieces.push_back(p);
    return true;
}

// Rows grow upwards on the screen, so row + 1 is the piece above.
void BoxSpritesFluctuationManager::findAroundBoxSpriteNoCorner(int row, int col) {
    take(row + 1, col, up);
    take(row - 1, col, down);
    take(row, col - 1, left);
    take(row, col + 1, right);
}

void BoxSpritesFluctuationManager::findAroundBoxSpriteWithCorner(int row, int col) {
    findAroundBoxSpriteNoCorner(row, col);
    take(row + 1, col - 1, topLeft);
    take(row + 1, col + 1, topRight);
    take(row - 1, col - 1, downLeft);
    take(row - 1, col + 1, downRight);
}

void BoxSpritesFluctuationManager::findAroundBoxSpriteNoCorner(BoxSprite* piece) {
    if (piece) findAroundBoxSpriteNoCorner(piece->row, piece->col);
}

void BoxSpritesFluctuationManager::findAroundBoxSpriteWithCorner(BoxSprite* piece) {
    if (piece) findAroundBoxSpriteWithCorner(piece->row, piece->col);
}

void BoxSpritesFluctuationManager::startActions(float strength, float time) {
    for (BoxSpriteFluctuationAbstract* d : {up, up2, left, right, down, topLeft, topRight, downLeft, downRight})
        d->fluctuation(strength, time);
}

void BoxSpritesFluctuationManager::clear() {
    collected.clear();
    for (BoxSpriteFluctuationAbstract* d : {up, up2, left, right, down, topLeft, topRight, downLeft, downRight})
        d->pieces.clear();
}

void BoxSpritesFluctuationManager::findRoundBoxSpritesAndFluctuating(int row, int col, float strength, float time,
                                                                     bool withCorners) {
    if (withCorners) findAroundBoxSpriteWithCorner(row, col);
    else findAroundBoxSpriteNoCorner(row, col);
    startActions(strength, time);
    clear();
}

void BoxSpritesFluctuationManager::findRoundBoxSpritesAndFluctuating(BoxSprite* a, float strength, float time,
                                                                     bool withCorners) {
    findRoundBoxSpritesAndFluctuating(a, nullptr, nullptr, strength, time, withCorners);
}

void BoxSpritesFluctuationManager::findRoundBoxSpritesAndFluctuating(BoxSprite* a, BoxSprite* b, float strength,
                                                                     float time, bool withCorners) {
    findRoundBoxSpritesAndFluctuating(a, b, nullptr, strength, time, withCorners);
}

void BoxSpritesFluctuationManager::findRoundBoxSpritesAndFluctuating(BoxSprite* a, BoxSprite* b, BoxSprite* c,
                                                                     float strength, float time, bool withCorners) {
    // All centres are collected before anything starts, so a piece between two of them moves once,
    // for the first that took it: with centres (4, 3) and (4, 5), the piece at (4, 4) goes right.
    // Null centres are skipped.
    for (BoxSprite* p : {a, b, c}) {
        if (!p) continue;
        if (withCorners) findAroundBoxSpriteWithCorner(p);
        else findAroundBoxSpriteNoCorner(p);
    }
    startActions(strength, time);
    clear();
}

void BoxSpritesFluctuationManager::bombFluctuating(BoxSprite* bomb, float f) {
    if (bomb) bombFluctuating(bomb->row, bomb->col, f);
}

void BoxSpritesFluctuationManager::bombFluctuating(int row, int col, float f) {
    (void)f;
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j) {
            // Leaves out the inner 3 x 3 and the four corners of the 5 x 5 square: 25 - 9 - 4 = 12
            // cells are pushed.
            if ((std::abs(i) < 2 && std::abs(j) < 2) || std::abs(i) + std::abs(j) == 4) continue;
            BoxSpriteFluctuationAbstract* d = nullptr;
            // The signs of the offsets alone pick the direction: (2, -1) is top left, (0, 2) is
            // right. The centre was skipped above, so j is not 0 in this case.
            if (i == 0) d = j < 0 ? left : right;
            else if (i > 0) d = j < 0 ? topLeft : j > 0 ? topRight : up;
            else d = j < 0 ? downLeft : j > 0 ? downRight : down;
            take(row + i, col + j, d, true);
        }
    startActions(1.f, 1.f);
    clear();
}

// The first ripple starts at once around the centre; then each cell up to 8 away starts its own,
// 0.06 seconds later per cell, the last after 0.48.
void BoxSpritesFluctuationManager::lineSteps(int row, int col, float strength, float time, bool alongRow,
                                             bool alongColumn) {
    findRoundBoxSpritesAndFluctuating(row, col, strength, time, false);
    Board* b = board();
    if (!b) return;
    auto stepOn = [this, b, strength, time](int r, int c, int i) {
        if (!Board::inBoard(r, c)) return;
        BoxSprite* p = b->getCandy(r, c);
        if (!p) return;
        // The wait is an action of the piece at that cell, so an empty cell gives no step, and the
        // step is dropped if the piece goes or its actions are stopped. Row and col are read when
        // the wait ends, so the ripple starts from where the piece belongs by then.
        p->runAction(Sequence::create({DelayTime::create(float(i) * 0.06f), CallFunc::create([this, p, strength, time] {
                                           findRoundBoxSpritesAndFluctuating(p->row, p->col, strength, time, false);
                                       })}));
    };
    if (alongRow)
        for (int i = 1; i <= 8; ++i) {
            stepOn(row, col - i, i);
            stepOn(row, col + i, i);
        }
    if (alongColumn)
        for (int j = 1; j <= 8; ++j) {
            stepOn(row - j, col, j);
            stepOn(row + j, col, j);
        }
}

// Both arms share the one ripple at the centre.
void BoxSpritesFluctuationManager::crossFluctuating(int row, int col, float strength, float time) {
    lineSteps(row, col, strength, time, true, true);
}

void BoxSpritesFluctuationManager::horizontalLineFluctuating(int row, int col, float strength, float time) {
    lineSteps(row, col, strength, time, true, false);
}

void BoxSpritesFluctuationManager::verticalLineFluctuating(int row, int col, float strength, float time) {
    lineSteps(row, col, strength, time, false, true);
}

// The piece only supplies its present cell as the centre, and null does nothing; the two line
// forms below work alike.
void BoxSpritesFluctuationManager::crossFluctuating(BoxSprite* piece, float strength, float time) {
    if (piece) crossFluctuating(piece->row, piece->col, strength, time);
}

void BoxSpritesFluctuationManager::horizontalLineFluctuating(BoxSprite* piece, float strength, float time) {
    if (piece) horizontalLineFluctuating(piece->row, piece->col, strength, time);
}

void BoxSpritesFluctuationManager::verticalLineFluctuating(BoxSprite* piece, float strength, float time) {
    if (piece) verticalLineFluctuating(piece->row, piece->col, strength, time);
}
