/*
 * Fills a cell's record and answers, from its hole flag and layer kinds alone, whether it can
 * move, match or be passed through, where its sticks lie and which way its belt carries.
 */
#include "level/CellInfo.h"

namespace {

// Bits by Location: up, down, left, right, up-left, up-right, down-left, down-right.
constexpr unsigned U = 1u << LOCATION_UP, D = 1u << LOCATION_DOWN, L = 1u << LOCATION_LEFT,
                   R = 1u << LOCATION_RIGHT, UL = 1u << LOCATION_UP_LEFT, UR = 1u << LOCATION_UP_RIGHT,
                   DL = 1u << LOCATION_DOWN_LEFT, DR = 1u << LOCATION_DOWN_RIGHT;

// Indexed by the cover kind minus candy::kStickFirst, one bit for each Location. Kind 204 has the
// bits 2, 4 and 64, together 70; shifted right by LOCATION_DOWN_LEFT (6) that leaves 1, so the
// corner has a stick.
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

// Differs from isMatching in one kind each: this test names kMask, the other names kAddMoves.
bool CellInfo::isMovable() const {
    return !(isHole || candy::isCover(topType) || topType == candy::kMask || topType == candy::kChargeBox);
}

bool CellInfo::isMatching() const {
    return !(isHole || topType == candy::kAddMoves || candy::isCover(topType) || topType == candy::kChargeBox);
}

bool CellInfo::canPenetrate() const { return !(candy::isCover(topType) || topType == candy::kChargeBox); }

bool CellInfo::isHaveStick(int location) const {
    if (location < 0 || location > 7) return false;
    // Keeps the table index valid; other cover kinds must not reach the lookup.
    if (!candy::isStick(topType)) return false;
    return (kStickEdges[topType - candy::kStickFirst] >> location) & 1u;
}

void CellInfo::setBottomTypeAsGoldenFloor(int32_t kind) {
    const int32_t b = bottomType;
    if (b == candy::kGoldenFloor || b == candy::kGoldenSpread || candy::isDyeingFloor(b) || candy::isCollectFloor(b) ||
        candy::isConveyorKind(b))
        return;
    bottomType = kind;
}

bool conveyorStep(int32_t kind, int& dr, int& dc) {
    // Cleared first, so a kind that is no belt leaves a zero step.
    dr = dc = 0;
    switch (kind) {
        case 290: case 291: case 2901: dc = 1; return true;
        case 292: case 293: case 2900: dr = -1; return true;
        case 294: case 295: case 2903: dc = -1; return true;
        case 296: case 297: case 2902: dr = 1; return true;
        default: return false;
    }
}
