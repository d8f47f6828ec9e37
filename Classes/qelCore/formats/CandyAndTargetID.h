// The one number space of everything that stands on the playing field and of every level goal.
// A value is valid only in the layer whose factory accepts it (piece, floor or cover layer).
#pragma once

#include <cstdint>

using CandyAndTargetID = int32_t;

// A board is 9 x 9 cells; a cell's index is row x 9 + col (row 0 at the bottom), and every full-board
// loop visits the indices in order.
constexpr int kBoardSize = 9;
constexpr int kBoardCells = kBoardSize * kBoardSize;
constexpr int cellIndex(int row, int col) { return row * kBoardSize + col; }
constexpr int cellIndexRow(int index) { return index / kBoardSize; }
constexpr int cellIndexCol(int index) { return index % kBoardSize; }

namespace candy {

// Piece layer.
constexpr CandyAndTargetID kRandomColor = 0;     // a random normal colour, drawn when the piece is made
constexpr CandyAndTargetID kEmpty = -1;          // start value of a cell left empty by the initial fill
constexpr CandyAndTargetID kColorFirst = 1;      // normal pieces of colour 1..6
constexpr CandyAndTargetID kColorLast = 6;
constexpr CandyAndTargetID kBlockFirst = 10;     // block, four strengths
constexpr CandyAndTargetID kBlockLast = 13;
constexpr CandyAndTargetID kTreasure = 30;
constexpr CandyAndTargetID kVerticalFirst = 50;  // vertical line piece of colour 1..6
constexpr CandyAndTargetID kVerticalLast = 55;
constexpr CandyAndTargetID kHorizontalFirst = 60;
constexpr CandyAndTargetID kHorizontalLast = 65;
constexpr CandyAndTargetID kBombFirst = 70;
constexpr CandyAndTargetID kBombLast = 75;
constexpr CandyAndTargetID kColorBomb = 80;
constexpr CandyAndTargetID kRock = 90;
constexpr CandyAndTargetID kAddMoves = 92;
constexpr CandyAndTargetID kCrown = 100;
constexpr CandyAndTargetID kHoneyPot = 150;
constexpr CandyAndTargetID kColorBallFirst = 190;  // colour-change ball of colour 1..6
constexpr CandyAndTargetID kColorBallLast = 195;
constexpr CandyAndTargetID kInfectionBlock = 280;
constexpr CandyAndTargetID kElfFirst = 300;
constexpr CandyAndTargetID kElfLast = 305;
constexpr CandyAndTargetID kShell = 410;
constexpr CandyAndTargetID kButterflyFirst = 420;
constexpr CandyAndTargetID kButterflyLast = 425;

// Floor layer.
constexpr CandyAndTargetID kBoardFloorFirst = 20;  // three strengths
constexpr CandyAndTargetID kBoardFloorLast = 22;
constexpr CandyAndTargetID kIce = 40;
constexpr CandyAndTargetID kGoldenFloor = 130;
constexpr CandyAndTargetID kGoldenSpread = 131;    // a cell value only: the factory makes nothing
constexpr CandyAndTargetID kHoneyFloor = 151;
constexpr CandyAndTargetID kDyeingFloorFirst = 160;
constexpr CandyAndTargetID kDyeingFloorLast = 165;
constexpr CandyAndTargetID kCollectFloorFirst = 170;
constexpr CandyAndTargetID kCollectFloorLast = 175;
constexpr CandyAndTargetID kConveyorFirst = 290;   // CR, R, CD, D, CL, L, CU, U
constexpr CandyAndTargetID kConveyorLast = 297;
constexpr CandyAndTargetID kConveyorAgainstFirst = 2900;  // against D, R, U, L
constexpr CandyAndTargetID kConveyorAgainstLast = 2903;

// Cover layer.
constexpr CandyAndTargetID kCoverFirst = 110;  // cover over the piece, four strengths
constexpr CandyAndTargetID kCoverLast = 113;
constexpr CandyAndTargetID kMask = 120;
constexpr CandyAndTargetID kStickFirst = 200;  // no-exchange sticks on cell edges
constexpr CandyAndTargetID kStickLast = 214;
constexpr CandyAndTargetID kChargeBox = 430;

// Target kinds that exist only as goals.
constexpr CandyAndTargetID kScoreTarget = 131;       // file code 10
constexpr CandyAndTargetID kVerticalTarget = 132;    // file code 50
constexpr CandyAndTargetID kHorizontalTarget = 133;  // file code 51
constexpr CandyAndTargetID kBombTarget = 134;        // file code 52
constexpr CandyAndTargetID kAnyElfTarget = 306;

inline bool inRange(int k, int a, int b) { return k >= a && k <= b; }

// The kinds by family.
inline bool isNormalColor(int k) { return inRange(k, kColorFirst, kColorLast); }
inline bool isBlock(int k) { return inRange(k, kBlockFirst, kBlockLast); }
inline bool isVerticalLine(int k) { return inRange(k, kVerticalFirst, kVerticalLast); }
inline bool isHorizontalLine(int k) { return inRange(k, kHorizontalFirst, kHorizontalLast); }
inline bool isLine(int k) { return isVerticalLine(k) || isHorizontalLine(k); }
inline bool isBomb(int k) { return inRange(k, kBombFirst, kBombLast); }
// Line and bomb pieces (50..55, 60..65, 70..75).
inline bool isLineOrBomb(int k) { return isLine(k) || isBomb(k); }
// The unused numbers after each line colour (56..59, 66..69): a display copy shows them as a plain piece.
inline bool isSpareLineKind(int k) { return inRange(k, kVerticalLast + 1, kHorizontalFirst - 1) ||
                                            inRange(k, kHorizontalLast + 1, kBombFirst - 1); }
inline bool isColorBall(int k) { return inRange(k, kColorBallFirst, kColorBallLast); }
inline bool isElf(int k) { return inRange(k, kElfFirst, kElfLast); }
inline bool isButterfly(int k) { return inRange(k, kButterflyFirst, kButterflyLast); }
inline bool isBoardFloor(int k) { return inRange(k, kBoardFloorFirst, kBoardFloorLast); }
inline bool isDyeingFloor(int k) { return inRange(k, kDyeingFloorFirst, kDyeingFloorLast); }
inline bool isCollectFloor(int k) { return inRange(k, kCollectFloorFirst, kCollectFloorLast); }
inline bool isConveyorKind(int k) {
    return inRange(k, kConveyorFirst, kConveyorLast) || inRange(k, kConveyorAgainstFirst, kConveyorAgainstLast);
}
inline bool isCover(int k) { return inRange(k, kCoverFirst, kCoverLast); }
inline bool isStick(int k) { return inRange(k, kStickFirst, kStickLast); }

// The coloured kinds: 1..6, 50..55, 60..65, 70..75, 190..195, 300..305, 420..425.
inline bool isColoredKind(int k) {
    return isNormalColor(k) || isLineOrBomb(k) || isColorBall(k) || isElf(k) || isButterfly(k);
}

// Colour 1..6 of a coloured kind, 0 for every other kind.
inline int colorOf(int k) {
    if (!isColoredKind(k)) return 0;
    return k <= kColorLast ? k : k % 10 + 1;
}

// Kinds the piece-layer factory accepts (0 included: a random colour).
inline bool isPieceKind(int k) {
    return k == kRandomColor || isNormalColor(k) || isBlock(k) || k == kTreasure || isLineOrBomb(k) ||
           k == kColorBomb || k == kRock || k == kAddMoves || k == kCrown || k == kHoneyPot || isColorBall(k) ||
           k == kInfectionBlock || isElf(k) || k == kShell || isButterfly(k);
}

// Kinds of the floor layer (131 included: a cell value without an object).
inline bool isBottomKind(int k) {
    return isBoardFloor(k) || k == kIce || k == kGoldenFloor || k == kGoldenSpread || k == kHoneyFloor ||
           isDyeingFloor(k) || isCollectFloor(k) || isConveyorKind(k);
}

inline bool isTopKind(int k) { return isCover(k) || k == kMask || isStick(k) || k == kChargeBox; }

// The target kind a level file code stands for (10 -> 131, 50 -> 132, 51 -> 133, 52 -> 134, 53 -> 80).
inline CandyAndTargetID remapTargetCode(int code) {
    switch (code) {
        case 10: return kScoreTarget;
        case 50: return kVerticalTarget;
        case 51: return kHorizontalTarget;
        case 52: return kBombTarget;
        case 53: return kColorBomb;
        default: return code;
    }
}

// Target types that can ever count something (after the remap).
inline bool isKnownTargetType(int t) {
    return isNormalColor(t) || t == kBoardFloorFirst || t == kTreasure || t == kIce || t == kColorBomb ||
           t == kRock || t == kCrown || t == kGoldenFloor || t == kHoneyFloor || t == kScoreTarget ||
           t == kVerticalTarget || t == kHorizontalTarget || t == kBombTarget || t == kAnyElfTarget || t == kShell;
}

}  // namespace candy
