// The player's swap: whether two pieces may be exchanged, the swap kind, the exchange and its
// resolution 0.2 s later.
#include <cstdlib>

#include "board/play/Board.h"
#include "board/pieces/PieceKinds.h"
#include "board/play/LevelContext.h"
#include "board/play/LevelController.h"
#include "data/analytics/PlayerClassify.h"
#include "data/rundata/RDGeneralData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/Actions.h"
#include "qelCore/sound/SoundManager.h"

using namespace engine;

namespace {

using candy::isBomb;
using candy::isButterfly;
using candy::isLine;

// The row and column distances must add up to 1: (3,4) and (4,4) are neighbours, (3,4) and (4,5)
// give 2 and are not.
bool neighbours(const BoxSprite* a, const BoxSprite* b) {
    return std::abs(a->row - b->row) + std::abs(a->col - b->col) == 1;
}

}  // namespace

// The direction is the one from a to b, and a larger row lies further up. The distance is not
// checked; null pieces, the same cell and diagonal pairs give SLIDE_NONE.
int Board::slideDirection(const BoxSprite* a, const BoxSprite* b) {
    if (!a || !b) return SLIDE_NONE;
    if (a->col == b->col) {
        if (b->row > a->row) return SLIDE_UP;
        if (b->row < a->row) return SLIDE_DOWN;
    } else if (a->row == b->row) {
        return b->col < a->col ? SLIDE_LEFT : SLIDE_RIGHT;
    }
    return SLIDE_NONE;
}

// The edge between two cells can be blocked from either side. For a at (3,4) and b at (4,4), that
// is a stick on the upper edge of a's cell or on the lower edge of b's.
bool Board::isHaveNoExchangeStick(BoxSprite* a, BoxSprite* b) const {
    if (!a || !b || !inBoard(a->row, a->col) || !inBoard(b->row, b->col)) return false;
    const CellInfo& ca = cell(a->row, a->col);
    const CellInfo& cb = cell(b->row, b->col);
    switch (slideDirection(a, b)) {
        case SLIDE_UP: return ca.isHaveStick(LOCATION_UP) || cb.isHaveStick(LOCATION_DOWN);
        case SLIDE_DOWN: return ca.isHaveStick(LOCATION_DOWN) || cb.isHaveStick(LOCATION_UP);
        case SLIDE_LEFT: return ca.isHaveStick(LOCATION_LEFT) || cb.isHaveStick(LOCATION_RIGHT);
        case SLIDE_RIGHT: return ca.isHaveStick(LOCATION_RIGHT) || cb.isHaveStick(LOCATION_LEFT);
        default: return false;
    }
}

// Answers by position and mobility only: 0 refuses, 1 allows, 2 means a stick lies between the
// pieces. Whether the exchange achieves anything is left to canSwapCandy.
int Board::canBeSwaped(BoxSprite* a, BoxSprite* b) const {
    if (!a || !b || !neighbours(a, b)) return 0;
    if (!inBoard(a->row, a->col) || !inBoard(b->row, b->col)) return 0;
    if (!a->isMovable() || !b->isMovable()) return 0;
    // Tested before the cells' mobility, so a stick gives 2, and with it the bump in trySwapItem,
    // even when one of the cells is locked.
    if (isHaveNoExchangeStick(a, b)) return 2;
    if (!cell(a->row, a->col).isMovable() || !cell(b->row, b->col).isMovable()) return 0;
    return 1;
}

// Negative codes bar the exchange (-2 for a stick), 0 means no match, 1 and 2 name the piece that
// matches (a or b), and 3 to 12 are the special combinations resolveSwap handles. Adjacency is not
// tested here: findHintPair passes neighbours, and trySwapItem asks canBeSwaped first.
int Board::canSwapCandy(BoxSprite* a, BoxSprite* b) {
    if (!a || !b || !a->isMovable() || !b->isMovable()) return -1;
    if (isHaveNoExchangeStick(a, b)) return -2;
    if (!inBoard(a->row, a->col) || !inBoard(b->row, b->col)) return -1;
    if (!cell(a->row, a->col).isMovable() || !cell(b->row, b->col).isMovable()) return -1;
    const int ka = a->type, kb = b->type;
    // The first rule that fits decides the code. 3 and 4 tell which of the two is the colour bomb,
    // because resolveSwap needs the other one's colour.
    if (ka == candy::kColorBomb && candy::isColoredKind(kb)) return 3;
    if (kb == candy::kColorBomb && candy::isColoredKind(ka)) return 4;
    if (isLine(ka) && isLine(kb)) return 5;
    if ((isLine(ka) && isBomb(kb)) || (isBomb(ka) && isLine(kb))) return 6;
    if (isBomb(ka) && isBomb(kb)) return 7;
    if (ka == candy::kColorBomb && kb == candy::kColorBomb) return 8;
    if (isButterfly(ka) && isButterfly(kb)) return 9;
    if ((candy::isVerticalLine(ka) && isButterfly(kb)) || (isButterfly(ka) && candy::isVerticalLine(kb))) return 10;
    if ((candy::isHorizontalLine(ka) && isButterfly(kb)) || (isButterfly(ka) && candy::isHorizontalLine(kb))) return 11;
    if ((isBomb(ka) && isButterfly(kb)) || (isButterfly(ka) && isBomb(kb))) return 12;
    // An ordinary exchange: try the pieces on each other's cells.
    std::swap(a->row, b->row);
    std::swap(a->col, b->col);
    int kind = 0;
    // a is tried first, so the code is 1 when both pieces would match.
    if (getCanBeBrokenCandys(a) != 0) kind = 1;
    else if (getCanBeBrokenCandys(b) != 0) kind = 2;
    // The trial must leave no trace: findHintPair runs it over many pairs without swapping
    // anything.
    std::swap(a->row, b->row);
    std::swap(a->col, b->col);
    return kind;
}

void Board::swap(BoxSprite* a, BoxSprite* b) {
    if (!a || !b) return;
    fw::SoundManager::getInstance().playSound("sounds/battle_normal_move.mp3");
    // a's cell is saved first, so that b goes to where a started, whatever a's go does to its
    // coordinates.
    const int ar = a->row, ac = a->col;
    a->go(b->row, b->col);
    b->go(ar, ac);
}

// Shows a refused swap: both pieces cross over and return in 0.4 s. Their row and col are never
// touched, so the board's logic sees no change.
void Board::swapAndSwap(BoxSprite* a, BoxSprite* b) {
    if (!a || !b) return;
    a->endBounce();
    b->endBounce();
    const Vec2 pa = cellCenter(a->row, a->col), pb = cellCenter(b->row, b->col);
    auto there = [](BoxSprite* p, const Vec2& to, const Vec2& home) {
        p->state = PIECE_MOVING;
        p->runAction(Sequence::create({MoveTo::create(0.2f, to), MoveTo::create(0.2f, home), CallFunc::create([p] {
                                           // A state set by something else during the 0.4 s is
                                           // kept.
                                           if (p->state == PIECE_MOVING) p->state = PIECE_IDLE;
                                       })}));
    };
    there(a, pb, pa);
    there(b, pa, pb);
}

// Refused swaps end here with at most an effect and cost nothing. An accepted one starts the turn,
// moves the pieces and leaves the outcome to resolveSwap, which also takes the move off.
void Board::trySwapItem(BoxSprite* a, BoxSprite* b) {
    LevelController* lc = levelController;
    // No swap is taken while an effect holds the board or the level run, nor with no move left (a
    // charge box still releasing keeps the level going then; it gives no free moves).
    if (!a || !b || isTriggering() || (lc && lc->isUpdatePaused())) return;
    if (lc && !lc->hasMoveCount()) return;
    const int r = canBeSwaped(a, b);
    // The pair is recorded before the verdict, so a refused swap replaces the previous pair too.
    swapFirst = a;
    swapSecond = b;
    if (r == 2) {
        a->showSwapEffect();
        a->collideStick(slideDirection(a, b));
        return;
    }
    if (r != 1) return;
    const int k = canSwapCandy(a, b);
    // Code 2 means only b matches, so b becomes the first piece: swapFirst is then the one that
    // makes the match.
    if (k == 2) {
        swapFirst = b;
        swapSecond = a;
    }
    if (k == 0) {
        a->showSwapEffect();
        b->showSwapEffect();
        swapAndSwap(a, b);
        auto* general = qel::RunDataManager::getInstance().getTable<qel::RDGeneralData>(qel::RunDataManager::GENERAL);
        if (general && !general->getGeneralData()->swapSound.empty())
            fw::SoundManager::getInstance().playSound(general->getGeneralData()->swapSound);
        return;
    }
    if (k < 0) return;
    // doSpecilBoxSpriteLogic runs the obstacles' turn once on this flag and then clears it, so it
    // is set only for an accepted swap.
    isMoveMade = true;
    isSwapTurn = false;
    PlayerClassify::getInstance().clearCreateItemCountByRound();
    isEnableCreateButterflyByRound = true;
    if (lc) {
        lc->cascadeScore = 10;
        ++lc->movesSinceTreasure;
        lc->treasureDroppedThisMove = false;
        ++lc->movesMade;
    }
    swap(swapFirst, swapSecond);
    swapFirst->showSwapEffect();
    swapSecond->showSwapEffect();
    RefPtr<Board> self(this);
    // The references keep both pieces alive through the 0.2 s delay, even if they are taken off
    // the board meanwhile.
    RefPtr<BoxSprite> first(swapFirst), second(swapSecond);
    runAction(Sequence::create({DelayTime::create(0.2f), CallFunc::create([self, first, second, k] {
                                    self->resolveSwap(first.get(), second.get(), k);
                                })}));
}

// Runs after the exchange, so row and col are a's cell at that time. Codes 1 and 2 need no special
// effect and reach the default branch; the move is still paid at the end.
void Board::resolveSwap(BoxSprite* a, BoxSprite* b, int kind) {
    SpecialEffects& fx = context_ ? context_->specials() : LevelContext::nullSpecials();
    const int row = a->row, col = a->col;
    // quiet and fired differ only in the third and fifth arguments of deleteBoxSprite. quiet suits
    // pieces whose effect is started separately through fx.
    auto quiet = [this](BoxSprite* p) { deleteBoxSprite(p, -1, false, -1, false, true, false); };
    auto fired = [this](BoxSprite* p) { deleteBoxSprite(p, -1, true, -1, true, true, false); };
    switch (kind) {
        // a is the colour bomb and b's type is the colour passed on; case 4 mirrors this.
        case 3:
            quiet(a);
            fx.doFiveItemLogicWithCloud(*this, a->row, a->col, b->type);
            swapSecond = nullptr;
            break;
        case 4:
            quiet(b);
            fx.doFiveItemLogicWithCloud(*this, b->row, b->col, a->type);
            swapSecond = nullptr;
            break;
        case 5: {
            const int ka = a->type, kb = b->type;
            // Both kinds are brought to a common index: h is the first line's horizontal form, 50
            // + idx the second's vertical form. With ka = 52 (vertical) and kb = 63 (horizontal),
            // h is 62, idx is 3 and 53 is passed, so one line runs each way whatever the original
            // directions.
            const int h = candy::isHorizontalLine(ka) ? ka : candy::isVerticalLine(ka) ? ka + 10 : candy::isBomb(ka) ? ka - 10 : 59;
            const int idx = candy::isHorizontalLine(kb) ? kb - 60 : candy::isVerticalLine(kb) ? kb - 50 : candy::isBomb(kb) ? kb - 70 : 0;
            quiet(b);
            quiet(a);
            fx.doLineAndLineLogicWithEffect(*this, row, col, h, 50 + idx);
            swapSecond = nullptr;
            break;
        }
        case 6:
            delayShuffle();
            fx.doLineAndBombLogicWithEffect(*this, row, col, a->type, b->type);
            a->hitsNeighbours = false;
            b->hitsNeighbours = false;
            quiet(b);
            quiet(a);
            break;
        case 7:
            delayShuffle();
            fx.doBombAndBombLogicWithEffect(*this, row, col, a->type, b->type);
            quiet(a);
            quiet(b);
            swapSecond = nullptr;
            break;
        case 8:
            delayShuffle();
            a->hitsNeighbours = false;
            b->hitsNeighbours = false;
            deleteBoxSprite(a, -1, false, -1, true, true, false);
            deleteBoxSprite(b, -1, false, -1, true, true, false);
            fx.doFiveAndFiveLogic(*this, row, col);
            swapSecond = nullptr;
            break;
        case 9: {
            delayShuffle();
            // b's kind and cell are copied before it is fired, because makeNew may run after it
            // has left the board.
            const CandyAndTargetID kb = b->type;
            const int br = b->row, bc = b->col;
            fired(a);
            fired(b);
            RefPtr<Board> self(this);
            // Puts a butterfly of b's kind on b's cell and fires it 0.1 s later, so a pair of
            // butterflies sets off three.
            auto makeNew = [self, kb, br, bc] {
                BoxSprite* made = self->createBoxSprite(kb);
                if (!made) return;
                made->setPos(br, bc);
                RefPtr<BoxSprite> hold(made);
                self->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([self, hold] {
                                                      self->deleteBoxSprite(hold.get(), -1, true, -1, true, true, false);
                                                  })}));
            };
            // The new butterfly is made once the old one has left the cell's lookup (it stays there while
            // it flies), so the cell never holds two pieces.
            auto* flier = dynamic_cast<ButterflyBoxSprite*>(b);
            if (flier && candies.contains(b)) flier->afterLeaving = makeNew;
            else makeNew();
            break;
        }
        case 10:
        case 11:
        case 12: {
            delayShuffle();
            BoxSprite* butterfly = isButterfly(a->type) ? a : b;
            BoxSprite* other = butterfly == a ? b : a;
            // The carried value follows the partner: 2 for a vertical line, 1 for a horizontal
            // line, 3 for a bomb.
            const int carried = kind == 10 ? 2 : kind == 11 ? 1 : 3;
            quiet(other);
            // Set before the butterfly is fired, so that the value is in place when its flight
            // begins.
            if (auto* flier = dynamic_cast<ButterflyBoxSprite*>(butterfly)) flier->specialType = carried;
            fx.setButterflyCarried(*butterfly, carried);
            fired(butterfly);
            break;
        }
        default: break;
    }
    if (levelController) levelController->reduceMoveCount();
}
