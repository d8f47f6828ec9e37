// What a fired special piece takes with it: the vertical and horizontal lines, the bomb, the swapped
// pairs of specials and the colour bomb. Each effect decides which pieces go, in which order and after
// which delay, and hands each one to the board's removal (which may fire further specials in turn).
// The long effects pause the board (its busy flag and the level run's update) while they play.
//
// kindA is the special's own kind and kindB its partner's in a combination (0 for none); they only
// feed the collect-floor marks of the hit pieces.
#pragma once

#include <vector>

#include "board/play/BoardSeams.h"
#include "level/CandyAndTargetID.h"

namespace engine {
class Node;
}
class Board;
class BoxSprite;

// One cell an effect hits, with its delay in seconds. `pass`: which direction of a line (0 the first,
// 1 the second), for the gold floor that grows along each direction.
struct SpecialHit {
    int row = 0, col = 0;
    float delay = 0.f;
    int pass = 0;
};

class SpecialItemLogic {
public:
    // While set, every piece hit by a line gets its collect-floor mark without the colour test (the
    // cross booster sets it around its call on boards with collect floors).
    static bool forceFloorCollect;

    static void doVerticalLineLogic(Board* board, int row, int col, CandyAndTargetID kindA, CandyAndTargetID kindB);
    static void doHorizontalLineLogic(Board* board, int row, int col, CandyAndTargetID kindA, CandyAndTargetID kindB);
    // radius 1: a bomb (3 x 3); 2: two bombs (5 x 5).
    static void doBombLogic(Board* board, int row, int col, int radius, CandyAndTargetID kindA,
                            CandyAndTargetID kindB);
    // The swapped pairs: two lines (the row and the column), a line and a bomb (three rows and three
    // columns in two waves), two bombs (the 5 x 5 square), two colour bombs (the whole board).
    static void doLineAndLineLogicWithEffect(Board* board, int row, int col, CandyAndTargetID kindA,
                                             CandyAndTargetID kindB);
    static void doLineAndBombLogicWithEffect(Board* board, int row, int col, CandyAndTargetID kindA,
                                             CandyAndTargetID kindB);
    static void doBombAndBombLogicWithEffect(Board* board, int row, int col, CandyAndTargetID kindA,
                                             CandyAndTargetID kindB);
    static void doFiveAndFiveLogic(Board* board, int row, int col);
    // The colour bomb: every piece of the colour of `kind` (0: a random level colour) is struck and
    // removed; with a line, bomb or butterfly partner the struck pieces turn into that kind first.
    static void doFiveItemLogicWithCloud(Board* board, int row, int col, CandyAndTargetID kind);

    // A particle group on the running scene above a board cell.
    static void createParticleOnUI(Board* board, const char* particleName, int row, int col);

    // ---- The schedules (the cells an effect would hit on a full board, in starting order) ----
    static std::vector<SpecialHit> verticalLineCells(int row, int col);
    static std::vector<SpecialHit> horizontalLineCells(int row, int col);
    static std::vector<SpecialHit> bombCells(int row, int col, int radius);
    static std::vector<SpecialHit> wholeBoardCells(int row, int col);
    // The wait before the strike of each of n colour-bomb targets, in cell order.
    static std::vector<float> colourBombStrikeDelays(int n);
    // The kind a piece struck by a colour bomb with partner `partner` turns into (0: none); `coin` is
    // the piece's own draw 0 or 1 (a line partner gives the other direction on 1).
    static CandyAndTargetID colourBombNewKind(CandyAndTargetID partner, CandyAndTargetID piece, int coin);
    // True when the partner's new kind needs a draw per piece (a line).
    static bool colourBombNeedsCoin(CandyAndTargetID partner);
};

// The special-piece effects as the board reaches them.
class SpecialItemEffects : public SpecialEffects {
public:
    static SpecialItemEffects& instance();
    void doFiveItemLogicWithCloud(Board& board, int row, int col, CandyAndTargetID kind) override;
    void doVerticalLineLogic(Board& board, int row, int col, CandyAndTargetID kind) override;
    void doHorizontalLineLogic(Board& board, int row, int col, CandyAndTargetID kind) override;
    void doBombLogic(Board& board, int row, int col, int radius, CandyAndTargetID kind) override;
    void doLineAndLineLogicWithEffect(Board& board, int row, int col, CandyAndTargetID a, CandyAndTargetID b) override;
    void doLineAndBombLogicWithEffect(Board& board, int row, int col, CandyAndTargetID a, CandyAndTargetID b) override;
    void doBombAndBombLogicWithEffect(Board& board, int row, int col, CandyAndTargetID a, CandyAndTargetID b) override;
    void doFiveAndFiveLogic(Board& board, int row, int col) override;
};
