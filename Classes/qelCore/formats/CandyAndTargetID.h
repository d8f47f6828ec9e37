// The one number space of everything that stands on the playing field and of every level goal.
// A value is valid only in the layer whose factory accepts it (piece, floor or cover layer).
#pragma once

#include <cstdint>

using CandyAndTargetID = int32_t;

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

// The coloured kinds: 1..6, 50..55, 60..65, 70..75, 190..195, 300..305, 420..425.
inline bool isColoredKind(int k) {
    return inRange(k, 1, 6) || inRange(k, 50, 55) || inRange(k, 60, 65) || inRange(k, 70, 75) ||
           inRange(k, 190, 195) || inRange(k, 300, 305) || inRange(k, 420, 425);
}

// Colour 1..6 of a coloured kind, 0 for every other kind.
inline int colorOf(int k) {
    if (!isColoredKind(k)) return 0;
    return k <= 6 ? k : k % 10 + 1;
}

inline bool isNormalColor(int k) { return inRange(k, kColorFirst, kColorLast); }

// Kinds the piece-layer factory accepts (0 included: a random colour).
inline bool isPieceKind(int k) {
    return inRange(k, 0, 6) || inRange(k, 10, 13) || k == 30 || inRange(k, 50, 55) || inRange(k, 60, 65) ||
           inRange(k, 70, 75) || k == 80 || k == 90 || k == 92 || k == 100 || k == 150 || inRange(k, 190, 195) ||
           k == 280 || inRange(k, 300, 305) || k == 410 || inRange(k, 420, 425);
}

// Kinds of the floor layer (131 included: a cell value without an object).
inline bool isBottomKind(int k) {
    return inRange(k, 20, 22) || k == 40 || k == 130 || k == 131 || k == 151 || inRange(k, 160, 165) ||
           inRange(k, 170, 175) || inRange(k, 290, 297) || inRange(k, 2900, 2903);
}

inline bool isTopKind(int k) { return inRange(k, 110, 113) || k == 120 || inRange(k, 200, 214) || k == 430; }

inline bool isConveyorKind(int k) { return inRange(k, 290, 297) || inRange(k, 2900, 2903); }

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
    return inRange(t, 1, 6) || t == 20 || t == 30 || t == 40 || t == 80 || t == 90 || t == 100 || t == 130 ||
           t == 151 || t == 131 || t == 132 || t == 133 || t == 134 || t == 306 || t == 410;
}

}  // namespace candy
