#pragma once
// The writer of level files ("export/level_%d.bin") and of the level catalogue ("export/level.bin").
// A LevelDesc holds the values exactly as the file stores them (target file codes, board ids as
// play-route positions, cells with row 8 first in the file), so tests can also write files that the
// reader must refuse.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "OutputStream.h"

namespace tools {

struct LevelCellDesc {
    int16_t exists = 1;  // 0: hole
    int16_t candy = 0;   // 0 random colour, -1 empty
    int16_t bottom = 0;
    int16_t top = 0;
    int16_t path = 0;
};

struct LevelBoardDesc {
    bool present = false;
    int16_t id = 0;  // play-route position
    std::array<LevelCellDesc, 81> cells{};  // index row * 9 + col, row 0 at the bottom
    std::vector<std::pair<int16_t, int16_t>> spawn;  // (col, row)
    std::vector<std::pair<int16_t, int16_t>> exits;  // (col, row)

    LevelCellDesc& cell(int row, int col) { return cells[static_cast<size_t>(row * 9 + col)]; }
    const LevelCellDesc& cell(int row, int col) const { return cells[static_cast<size_t>(row * 9 + col)]; }
};

struct PortalLinkDesc {
    int16_t idA = 0, colA = 0, rowA = 0;
    int16_t idB = 0, colB = 0, rowB = 0;
};

struct LevelPortalDesc {
    // Unset: written present exactly when the slot has a board.
    std::optional<bool> present;
    std::vector<PortalLinkDesc> links;
};

struct LevelDesc {
    int number = 1;
    int16_t skipped1 = 0;
    int16_t skipped2 = 0;
    int16_t creatureColors = 6;  // the game refuses a level without creature colours
    int16_t seed = 0;
    int16_t moves = 0;
    std::array<int32_t, 3> stars{};
    std::vector<std::pair<int32_t, int32_t>> targets;  // (file code, count)
    std::vector<std::pair<int16_t, int16_t>> weights;  // (kind, weight)
    // Fixtures: write these counts instead of the list sizes (e.g. a count the record does not hold).
    std::optional<int16_t> targetCountOverride, weightCountOverride;
    int16_t colorBallPercent = 0;
    int16_t butterflyLimit = 0;
    int16_t chargeRelease = 3;
    std::array<LevelBoardDesc, 6> boards{};  // by slot
    std::array<LevelPortalDesc, 6> portals{};  // by slot

    // A board in the slot with every cell an existing random-colour cell and the top row as spawn cells.
    LevelBoardDesc& plainBoard(int slot, int16_t id);
};

// Appends one level record.
void writeLevel(const LevelDesc& level, OutputStream& out);
std::vector<uint8_t> levelBytes(const LevelDesc& level);
// The catalogue: a big-endian 16-bit count, then the records in order.
std::vector<uint8_t> levelCatalogueBytes(const std::vector<LevelDesc>& levels);

}  // namespace tools
