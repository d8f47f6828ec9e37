#include "level/CellInfo.h"

namespace {

bool isCover(int32_t top) { return top >= 110 && top <= 113; }

// Bits by Location: up, down, left, right, up-left, up-right, down-left, down-right.
constexpr unsigned U = 1u << LOCATION_UP, D = 1u << LOCATION_DOWN, L = 1u << LOCATION_LEFT,
                   R = 1u << LOCATION_RIGHT, UL = 1u << LOCATION_UP_LEFT, UR = 1u << LOCATION_UP_RIGHT,
                   DL = 1u << LOCATION_DOWN_LEFT, DR = 1u << LOCATION_DOWN_RIGHT;

constexpr unsigned kStickEdges[15] = {
    L,                     // 200
    U,                     // 201
    R,                     // 202
    D,                     // 203
    D | L | DL,            // 204
    U | L | UL,            // 205
    U | R | UR,            // 206
    D | R | DR,            // 207
    U | D | L | UL | DL,   // 208
    U | L | R | UL | UR,   // 209
    U | D | R | UR | DR,   // 210
    D | L | R | DL | DR,   // 211
    L | R,                 // 212
    U | D,                 // 213
    U | D | L | R | UL | UR | DL | DR,  // 214
};

}  // namespace

void CellInfo::initCellInfo(int32_t slot, int32_t r, int32_t c, bool hole, int32_t bottom, int32_t top,
                            int32_t candy, int32_t path) {
    boardSlot = slot;
    row = r;
    col = c;
    isHole = hole;
    bottomType = bottom;
    topType = top;
    candyType = candy;
    pathCode = path;
    isSignpostStart = false;
    isTreasureExit = false;
    portalFrom = nullptr;
}

bool CellInfo::isMovable() const { return !(isHole || isCover(topType) || topType == 120 || topType == 430); }

bool CellInfo::isMatching() const { return !(isHole || topType == 92 || isCover(topType) || topType == 430); }

bool CellInfo::canPenetrate() const { return !(isCover(topType) || topType == 430); }

bool CellInfo::isHaveStick(int location) const {
    if (location < 0 || location > 7) return false;
    if (topType < candy::kStickFirst || topType > candy::kStickLast) return false;
    return (kStickEdges[topType - candy::kStickFirst] >> location) & 1u;
}

void CellInfo::setBottomTypeAsGoldenFloor(int32_t kind) {
    const int32_t b = bottomType;
    if (b == 130 || b == 131 || (b >= 160 && b <= 165) || (b >= 170 && b <= 175) || candy::isConveyorKind(b)) return;
    bottomType = kind;
}
