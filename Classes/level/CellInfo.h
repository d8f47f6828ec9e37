// One cell of a board: the start contents of its three layers and the links the level file gives it.
#pragma once

#include <cstdint>

#include "level/CandyAndTargetID.h"

// An edge or corner of a cell. "Up" is the row + 1 side.
enum Location : int32_t {
    LOCATION_UP = 0,
    LOCATION_DOWN = 1,
    LOCATION_LEFT = 2,
    LOCATION_RIGHT = 3,
    LOCATION_UP_LEFT = 4,
    LOCATION_UP_RIGHT = 5,
    LOCATION_DOWN_LEFT = 6,
    LOCATION_DOWN_RIGHT = 7,
};

// Path codes: the direction a piece on the cell moves on when pieces fall.
constexpr int32_t kPathLeft = 201;
constexpr int32_t kPathRight = 202;
constexpr int32_t kPathUp = 203;    // row + 1
constexpr int32_t kPathDown = 204;  // row - 1

// The step a conveyor belt of `kind` carries its cell's load (row and column change: 290, 291, 2901
// right; 292, 293, 2900 down; 294, 295, 2903 left; 296, 297, 2902 up); false for a kind that is no belt.
bool conveyorStep(int32_t kind, int& dr, int& dc);

struct CellInfo {
    int32_t boardSlot = 1;     // slot 0..5 of the board in its level
    int32_t row = 0;           // 0..8, row 0 is the bottom row
    int32_t col = 0;           // 0..8, column 0 is the left column
    int32_t bottomType = 0;    // floor-layer kind, 0 for none
    int32_t topType = 0;       // cover-layer kind, 0 for none
    int32_t pathCode = 0;      // 201 left, 202 right, 203 up, 204 down; anything else: none
    int32_t candyType = 0;     // piece placed when the board is built; 0 random colour, -1 empty
    bool isHole = false;       // the cell does not exist
    bool isSignpostStart = false;  // spawn cell
    bool isTreasureExit = false;   // a treasure standing here is collected
    CellInfo* portalFrom = nullptr;  // on a portal exit: the entrance cell that feeds it
    CellInfo* portalTo = nullptr;    // on a portal entrance: the exit cell it feeds
    CellInfo* pathPrev = nullptr;    // the upstream cell, set when the board is built

    // Fills the record from the level file; clears the two list flags and portalFrom.
    void initCellInfo(int32_t slot, int32_t r, int32_t c, bool hole, int32_t bottom, int32_t top, int32_t candy,
                      int32_t path);

    bool isMovable() const;
    bool isMatching() const;
    bool canPenetrate() const;
    bool isHaveTop() const { return topType > 0; }
    bool hasGoldenFloor() const { return bottomType == candy::kGoldenFloor || bottomType == candy::kGoldenSpread; }
    bool hasConveyor() const { return candy::isConveyorKind(bottomType); }
    bool isHaveStick(int location) const;
    // Lays gold unless the cell already has gold, a dyeing or collect floor, or a conveyor.
    void setBottomTypeAsGoldenFloor(int32_t kind);
};
