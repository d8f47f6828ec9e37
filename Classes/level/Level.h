// One level's data as the level file gives it: numbers, targets, colour weights, up to six 9x9
// boards and the portal links between them. The level file is outside data: the reader checks every
// board id, coordinate, portal link and count, and rejects the level with a logged error rather than
// write outside a grid.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "level/CandyAndTargetID.h"
#include "level/CellInfo.h"
#include "level/LevelTarget.h"

namespace fw {
class InputStream;
}

constexpr int kLevelBoardSlots = 6;

// The start layout of one board of a level: its play-route id and its 9x9 cells, row-major with
// row 0 first (cells[row * 9 + col]). The board node of the running level is built from it.
struct LevelBoard {
    int32_t slot = 0;
    int32_t boardId = 0;  // position of this board in the play route
    std::array<CellInfo, kBoardCells> cells;

    CellInfo& cell(int row, int col) { return cells[static_cast<size_t>(cellIndex(row, col))]; }
    const CellInfo& cell(int row, int col) const { return cells[static_cast<size_t>(cellIndex(row, col))]; }
    static bool inBoard(int row, int col) { return row >= 0 && row < kBoardSize && col >= 0 && col < kBoardSize; }
};

// One portal link by slots: pieces leave cell A and come out of cell B.
struct PortalLink {
    int32_t slotA = 0, rowA = 0, colA = 0;
    int32_t slotB = 0, rowB = 0, colB = 0;
};

// The weighted drop table: each kind of the colour weights (ascending) weight times, then kind 0 up to
// at least 100 entries. Kept as runs, so a large weight total costs no memory per unit of weight.
class DropTable {
public:
    static constexpr size_t kMinSize = 100;

    void build(const std::map<int32_t, int32_t>& weights);
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The entry at a position (0 outside the table).
    int32_t operator[](size_t index) const;
    // How many entries hold the kind.
    size_t count(int32_t kind) const;
    // The distinct kinds of the table, in table order.
    std::vector<int32_t> kinds() const;

private:
    struct Run {
        int32_t kind;
        size_t end;  // one past the run's last entry
    };
    std::vector<Run> runs_;
    size_t size_ = 0;
};

class Level {
public:
    // Bounds on the counts of a level file (a larger count rejects the level). Target and weight counts
    // are bounded by the bytes the record holds.
    static constexpr int kMaxListCells = kBoardCells;
    static constexpr int kMaxPortalLinks = kBoardCells * kLevelBoardSlots;

    Level();
    ~Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // Reads one level record at the stream's position and leaves the stream after it. False (with a
    // logged error, and no boards kept) when the record is truncated or names an id, a coordinate,
    // a portal link or a count outside its range. Reads only the record: isHardMode stays false here;
    // LevelManager, which owns the player's hard-mode list, sets it on the levels it hands out.
    bool initWithLevelNumber(int levelNumber, fw::InputStream& stream);

    // Kind of the next piece to drop.
    CandyAndTargetID getDropBoxSpriteId();
    // A random colour 1..6 from the drop table; never loops forever (a table without colours gives
    // a plain random colour).
    int getRandNormalColorId();
    // Eases the colour weights for a player who keeps failing.
    void changeProbility();
    // The colour bonus for n failed attempts since the last win (0: no easing).
    static int easingBonus(int failedAttempts);
    // Applies the easing with bonus b to the weights (exposed for the level tools and tests).
    static void applyEasing(std::map<int32_t, int32_t>& weights, int b);

    LevelBoard* boardInSlot(int slot) const;
    // The board at a play-route position, or null.
    LevelBoard* boardById(int id) const;
    int boardCount() const;

    int32_t levelNumber = 1;
    int32_t creatureColorCount = 0;
    int32_t seed = 0;
    int32_t movesLimit = 0;
    int32_t colorBallPercent = 0;
    int32_t maxButterflyCount = 0;
    int32_t chargeReleaseCount = 3;
    int32_t colorWeightCount = 0;
    DropTable dropTable;
    std::map<int32_t, int32_t> colorWeights;
    std::vector<int32_t> starScores;
    std::vector<Target> targets;
    std::vector<int32_t> routeOrder;  // board id -> slot, -1 for an id that no board has
    std::vector<std::unique_ptr<LevelBoard>> boards;  // six entries, null for an empty slot
    std::vector<PortalLink> portalLinks;
    bool isHardMode = false;  // set by LevelManager for a level with targets on its hard-mode list
    bool hasTreasureTarget = false;
    // Why the last read failed ("" after a good read).
    std::string error;
    // What the lint noted on a level that loads (see lintBoardNotes).
    std::vector<std::string> notes;

private:
    // Drops the boards read so far; returns `result` (false: the refusal of a record).
    bool dropBoards(bool result);
    void buildDropTable();
    int drawLevelRandom();
};
