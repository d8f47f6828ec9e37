/*
 * Reads a level record from a stream into numbers, weights, boards and portal links, then answers
 * the random draws for dropped pieces. The read is positional: scores, targets and weights come
 * first, the easing and the drop table follow, then six board blocks, six portal blocks and last
 * the linking of cells. A refusal goes through LEVEL_FAIL, which empties the boards, so a failed
 * level holds no half-read grid. Draws go through LevelRuntime, whose installed object supplies
 * the running level's generator; without one the process-wide generator answers.
 */
#include "level/Level.h"

#include <algorithm>
#include <string>

#include "level/LevelLint.h"
#include "level/LevelRuntime.h"
#include "level/RandomObject.h"
#include "common/GameRandom.h"
#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "qelCore/base/InputStream.h"

// Refuses the record: logs "Level <n>: <reason> (<where>)", keeps the reason in `error` and drops what was
// read of the boards.
#define LEVEL_FAIL(...) dropBoards(GD_FAIL_KEEP("Level " + std::to_string(levelNumber), &error, __VA_ARGS__))

namespace {
// The one pointer that get and install share. As a function-local static it exists from the first
// call on, even if that call comes during static initialisation.
LevelRuntime*& installedRuntime() {
    static LevelRuntime* runtime = nullptr;
    return runtime;
}
}  // namespace

// The fallback object is built once and lives to the end of the program, so the reference stays
// valid when no runtime is installed. A reference to an installed runtime lasts only as long as
// its owner keeps it.
LevelRuntime& LevelRuntime::get() {
    static LevelRuntime defaults;
    LevelRuntime* r = installedRuntime();
    return r ? *r : defaults;
}

void LevelRuntime::install(LevelRuntime* runtime) { installedRuntime() = runtime; }

int LevelRuntime::playRand() { return gamerand::crand(); }

namespace {
// A random colour draw gives up on the table after this many misses.
constexpr int kMaxColorDraws = 4096;

// Folds negatives onto 0 and up without overflow: -1 gives 0, -5 gives 4, and the smallest int
// gives the largest, where a plain -r would overflow.
int nonNegative(int r) { return r < 0 ? -(r + 1) : r; }
}  // namespace

// Six null boards and six -1 routes, so the lookups return null rather than index an empty vector
// before the first read.
Level::Level() : routeOrder(kLevelBoardSlots, -1) { boards.resize(kLevelBoardSlots); }

Level::~Level() = default;

// Empties the entries but keeps six of them, so slot indexes stay valid. The portal pointers in
// the cells vanish with their boards. Targets, weights and scores keep what was read. Passing
// `result` through lets LEVEL_FAIL stand directly in a return statement.
bool Level::dropBoards(bool result) {
    for (auto& b : boards) b.reset();
    routeOrder.assign(kLevelBoardSlots, -1);
    portalLinks.clear();
    return result;
}

// The order of the reads is the record's layout, so a field added, dropped or moved here shifts
// everything after it. The object can be read again: each stage clears what an earlier read left.
bool Level::initWithLevelNumber(int number, fw::InputStream& in) {
    levelNumber = number;
    error.clear();
    notes.clear();
    // Two values are read and discarded to bring the stream to the colour count.
    in.ReadJInt16();
    in.ReadJInt16();
    creatureColorCount = in.ReadJInt16();
    seed = in.ReadJInt16();
    movesLimit = in.ReadJInt16();
    // New elves and dropped butterflies take one of these colours: a level needs at least one.
    if (!in.failed() && creatureColorCount < 1)
        return LEVEL_FAIL("the creature colour count is %d; a level needs 1 or more", creatureColorCount);

    starScores.clear();
    for (int i = 0; i < 3; ++i) starScores.push_back(in.ReadJInt32());

    targets.clear();
    isHardMode = false;
    hasTreasureTarget = false;
    const int targetCount = in.ReadJInt16();
    // A target takes two 32-bit values, 8 bytes, so a count of 3 needs 24 bytes left. Checking
    // before the loop keeps a huge count from growing the vector. A negative count reads no
    // targets.
    if (targetCount > 0 && static_cast<size_t>(targetCount) * 8 > in.remaining())
        return LEVEL_FAIL("target count %d is more than the record holds", targetCount);
    for (int i = 0; i < targetCount && !in.failed(); ++i) {
        const int32_t code = in.ReadJInt32();
        const int32_t count = in.ReadJInt32();
        // The test uses the code as the file has it, before the remap on the next line can change
        // it.
        if (code == candy::kTreasure) hasTreasureTarget = true;
        targets.push_back(Target{candy::remapTargetCode(code), count});
    }

    colorWeights.clear();
    const int weightCount = in.ReadJInt16();
    if (weightCount > 0 && static_cast<size_t>(weightCount) * 4 > in.remaining())
        return LEVEL_FAIL("colour weight count %d is more than the record holds", weightCount);
    colorWeightCount = weightCount;
    for (int i = 0; i < weightCount && !in.failed(); ++i) {
        const int32_t kind = in.ReadJInt16();
        const int32_t weight = in.ReadJInt16();
        // A kind listed twice keeps its last weight, while colorWeightCount still counts both
        // entries.
        colorWeights[kind] = weight;
    }
    if (in.failed()) return LEVEL_FAIL("the record ends inside its targets or weights");

    // Must run before buildDropTable: the table is a copy of the weights, so easing applied later
    // would not reach the drops.
    changeProbility();

    colorBallPercent = in.ReadJInt16();
    maxButterflyCount = in.ReadJInt16();
    chargeReleaseCount = in.ReadJInt16();
    // Zero or a negative value in the record means the default of 3.
    if (chargeReleaseCount < 1) chargeReleaseCount = 3;

    buildDropTable();

    routeOrder.assign(kLevelBoardSlots, -1);
    boards.clear();
    boards.resize(kLevelBoardSlots);
    portalLinks.clear();

    for (int slot = 0; slot < kLevelBoardSlots; ++slot) {
        const int present = in.ReadJInt16();
        if (in.failed()) return LEVEL_FAIL("the record ends before board block %d", slot);
        if (present == 0) continue;
        auto board = std::make_unique<LevelBoard>();
        board->slot = slot;
        const int id = in.ReadJInt16();
        // The id is checked before it indexes routeOrder on the next test.
        if (id < 0 || id >= kLevelBoardSlots)
            return LEVEL_FAIL("board in slot %d has id %d, outside 0..5", slot, id);
        // Ids must be unique because routeOrder holds one slot for each. With slot 0 already at id
        // 2, a board in slot 3 that also claims id 2 is refused.
        if (routeOrder[static_cast<size_t>(id)] != -1)
            return LEVEL_FAIL("boards in slots %d and %d share the id %d",
                              routeOrder[static_cast<size_t>(id)], slot, id);
        board->boardId = id;
        // The record stores row 8 first and row 0 last, each row from column 0 up. A record that
        // ends within these cells is caught by the failed() test after the next count.
        for (int row = kBoardSize - 1; row >= 0; --row) {
            for (int col = 0; col < kBoardSize; ++col) {
                const int exists = in.ReadJInt16();
                const int candyKind = in.ReadJInt16();
                const int bottom = in.ReadJInt16();
                const int top = in.ReadJInt16();
                const int path = in.ReadJInt16();
                // The record gives piece, bottom, top, but initCellInfo takes bottom and top
                // before the piece. A stored 0 for `exists` makes the cell a hole.
                board->cell(row, col).initCellInfo(slot, row, col, exists == 0, bottom, top, candyKind, path);
            }
        }
        // The first list marks spawn cells and the second exit cells, both as flags on cells
        // already read. An entry repeated in a list just sets its flag again.
        for (int list = 0; list < 2; ++list) {
            const int count = in.ReadJInt16();
            if (in.failed()) return LEVEL_FAIL("the record ends inside board %d", slot);
            if (count < 0 || count > kMaxListCells)
                return LEVEL_FAIL("board %d: %s count %d is outside 0..%d", slot,
                                  list == 0 ? "spawn cell" : "exit cell", count, kMaxListCells);
            for (int i = 0; i < count; ++i) {
                // Pairs are stored column first, the reverse of the argument order of inBoard and
                // cell.
                const int col = in.ReadJInt16();
                const int row = in.ReadJInt16();
                if (in.failed()) return LEVEL_FAIL("the record ends inside the cell lists of board %d", slot);
                if (!LevelBoard::inBoard(row, col))
                    return LEVEL_FAIL("board %d: %s (col %d, row %d) is outside the grid", slot,
                                      list == 0 ? "spawn cell" : "exit cell", col, row);
                CellInfo& c = board->cell(row, col);
                (list == 0 ? c.isSignpostStart : c.isTreasureExit) = true;
            }
        }
        // Wrong kinds refuse the whole level, while the notes below are only logged and kept for
        // the caller.
        const std::string wrongKind = lintBoardKinds(*board);
        if (!wrongKind.empty()) return LEVEL_FAIL("board %d: %s", slot, wrongKind.c_str());
        for (const std::string& note : lintBoardNotes(*board)) {
            engine::logWarning("Level %d: board %d: %s", levelNumber, slot, note.c_str());
            notes.push_back("board " + std::to_string(slot) + ": " + note);
        }
        // The board is published only after every check has passed; until then the local pointer
        // owns it and an early return frees it.
        routeOrder[static_cast<size_t>(id)] = slot;
        boards[static_cast<size_t>(slot)] = std::move(board);
    }

    // Portal blocks are read whole before any link is made, so that a board dropped by a later
    // block never leaves a link pointing into it.
    struct RawLink {
        // The block the link was read from, used only in error messages.
        int slot;
        // Route id, column and row of the entry cell, then the same three for the exit cell.
        int v[6];
    };
    std::vector<RawLink> raw;
    std::array<bool, kLevelBoardSlots> keep{};
    for (int slot = 0; slot < kLevelBoardSlots; ++slot) {
        const int present = in.ReadJInt16();
        if (in.failed()) return LEVEL_FAIL("the record ends before portal block %d", slot);
        keep[static_cast<size_t>(slot)] = present != 0;
        if (present == 0) continue;
        const int count = in.ReadJInt16();
        // Six 16-bit values make 12 bytes a link. The bound below is a separate one: 81 cells
        // times 6 boards, 486 links.
        if (count > 0 && static_cast<size_t>(count) * 12 > in.remaining())
            return LEVEL_FAIL("portal block %d: link count %d is more than the record holds", slot, count);
        if (count > kMaxPortalLinks)
            return LEVEL_FAIL("portal block %d: link count %d is above %d", slot, count, kMaxPortalLinks);
        for (int i = 0; i < count; ++i) {
            RawLink l{slot, {}};
            for (int& v : l.v) v = in.ReadJInt16();
            if (in.failed()) return LEVEL_FAIL("the record ends inside portal block %d", slot);
            raw.push_back(l);
        }
    }
    if (in.failed()) return LEVEL_FAIL("the record is truncated");

    for (int slot = 0; slot < kLevelBoardSlots; ++slot) {
        if (keep[static_cast<size_t>(slot)] || !boards[static_cast<size_t>(slot)]) continue;
        // A slot whose portal block is absent has no board.
        const int id = boards[static_cast<size_t>(slot)]->boardId;
        // The id is freed along with the board, so a link naming it finds no board and refuses the
        // level.
        routeOrder[static_cast<size_t>(id)] = -1;
        boards[static_cast<size_t>(slot)].reset();
    }

    for (const RawLink& l : raw) {
        const int idA = l.v[0], colA = l.v[1], rowA = l.v[2], idB = l.v[3], colB = l.v[4], rowB = l.v[5];
        // Links name boards by route id, not by slot. If id 2 sits in slot 4, the link is resolved
        // through routeOrder and stored below with slot 4.
        LevelBoard* a = (idA >= 0 && idA < kLevelBoardSlots) ? boardById(idA) : nullptr;
        LevelBoard* b = (idB >= 0 && idB < kLevelBoardSlots) ? boardById(idB) : nullptr;
        if (!a || !b)
            return LEVEL_FAIL("portal block %d links board %d to board %d, and no such board exists", l.slot,
                              idA, idB);
        if (!LevelBoard::inBoard(rowA, colA) || !LevelBoard::inBoard(rowB, colB))
            return LEVEL_FAIL(
                "portal block %d: link (col %d, row %d) -> (col %d, row %d) is outside the grid", l.slot,
                colA, rowA, colB, rowB);
        CellInfo& ca = a->cell(rowA, colA);
        CellInfo& cb = b->cell(rowB, colB);
        // The raw pointers stay valid while the boards live: the cells are a fixed array inside a
        // heap board, so moving the unique_ptr does not move them.
        cb.portalFrom = &ca;
        ca.portalTo = &cb;
        portalLinks.push_back(PortalLink{a->slot, rowA, colA, b->slot, rowB, colB});
    }
    return true;
}

// Each run stores where it ends, not its length. Weights {1:30, 2:0, 3:20} give ends 30 for kind 1
// and 50 for kind 3, then kind 0 fills up to 100. A total of 120 gets no filler.
void DropTable::build(const std::map<int32_t, int32_t>& weights) {
    runs_.clear();
    size_ = 0;
    for (const auto& [kind, weight] : weights) {
        // Skipping these keeps the ends strictly rising, which the binary search in operator[]
        // relies on.
        if (weight <= 0) continue;
        size_ += static_cast<size_t>(weight);
        runs_.push_back(Run{kind, size_});
    }
    if (size_ < kMinSize) {
        size_ = kMinSize;
        runs_.push_back(Run{0, size_});
    }
}

// Finds the first run whose end lies above the index. With ends 30, 50 and 100, index 29 is in the
// first run and index 30 in the second.
int32_t DropTable::operator[](size_t index) const {
    auto it = std::upper_bound(runs_.begin(), runs_.end(), index,
                               [](size_t i, const Run& r) { return i < r.end; });
    return it == runs_.end() ? 0 : it->kind;
}

// A run's length is its end less the previous end. Kind 0 can own two runs, its own weight and the
// filler, so the loop adds up rather than stop at the first match.
size_t DropTable::count(int32_t kind) const {
    size_t n = 0, begin = 0;
    for (const Run& r : runs_) {
        if (r.kind == kind) n += r.end - begin;
        begin = r.end;
    }
    return n;
}

std::vector<int32_t> DropTable::kinds() const {
    std::vector<int32_t> out;
    for (const Run& r : runs_)
        if (std::find(out.begin(), out.end(), r.kind) == out.end()) out.push_back(r.kind);
    return out;
}

void Level::buildDropTable() { dropTable.build(colorWeights); }

LevelBoard* Level::boardInSlot(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(boards.size())) return nullptr;
    return boards[static_cast<size_t>(slot)].get();
}

// An unused id maps to -1, which boardInSlot turns into null.
LevelBoard* Level::boardById(int id) const {
    if (id < 0 || id >= static_cast<int>(routeOrder.size())) return nullptr;
    return boardInSlot(routeOrder[static_cast<size_t>(id)]);
}

int Level::boardCount() const {
    int n = 0;
    for (const auto& b : boards) n += b ? 1 : 0;
    return n;
}

int Level::drawLevelRandom() {
    RandomObject* r = LevelRuntime::get().levelRandom();
    return nonNegative(r ? r->rand() : LevelRuntime::processDraw());
}

// The kind comes from the level's generator, the colour-ball chance from processDraw and only for
// normal colours. With a percentage of 10, remainders 0 to 9 turn kind 3 into 192.
CandyAndTargetID Level::getDropBoxSpriteId() {
    // A built table has at least 100 entries, so this guards the modulo below against a level that
    // was not read yet.
    if (dropTable.empty()) buildDropTable();
    const int r = drawLevelRandom();
    const CandyAndTargetID kind = dropTable[static_cast<size_t>(r) % dropTable.size()];
    if (candy::isNormalColor(kind) && nonNegative(LevelRuntime::processDraw()) % 100 < colorBallPercent) return kind + 189;
    return kind;
}

// Draws again until a colour comes up, which keeps the colours' relative weights. Each miss also
// advances the generator, so the cap and the number of draws affect later drops.
int Level::getRandNormalColorId() {
    if (dropTable.empty()) buildDropTable();
    for (int i = 0; i < kMaxColorDraws; ++i) {
        const CandyAndTargetID kind = dropTable[static_cast<size_t>(drawLevelRandom()) % dropTable.size()];
        if (candy::isNormalColor(kind)) return kind;
    }
    // The table allows no colour (or the draws kept missing): fall back on the colours it holds,
    // or on any of the six.
    std::vector<int> colors;
    // This fallback picks evenly among the colours present; their weights no longer count.
    for (int k : dropTable.kinds())
        if (candy::isNormalColor(k)) colors.push_back(k);
    const int r = drawLevelRandom();
    if (colors.empty()) return 1 + r % 6;
    return colors[static_cast<size_t>(r) % colors.size()];
}

// Stepwise growth with integer division: 5 and 6 failures give 1, 7 gives 2, 22 gives 9, and from
// 23 on it stays at 10.
int Level::easingBonus(int n) {
    if (n < 5) return 0;
    if (n == 5) return 1;
    if (n <= 22) return (n - 5) / 2 + 1;
    return 10;
}

// Adds b to kind 1 and takes the same amount from other kinds, leaving each donor at least 5.
// Kinds 2 to 6 pay first, kinds outside 1 to 6 only for what remains. With b = 9 and {1:20, 2:10,
// 3:30}, kind 1 rises to 29, kind 2 drops to 5 and pays 5, and kind 3 pays the other 4 and ends at
// 26.
void Level::applyEasing(std::map<int32_t, int32_t>& weights, int b) {
    if (b <= 0) return;
    auto one = weights.find(1);
    if (one != weights.end()) one->second += b;
    for (int pass = 0; pass < 3; ++pass) {
        for (auto& [kind, weight] : weights) {
            const bool normal = kind >= 2 && kind <= 6;
            const bool outside = kind < 1 || kind > 6;
            if (pass == 0 ? !normal : !outside) continue;
            if (weight < 6) continue;
            // This weight can pay the whole rest and still stay above 5, so the work ends here.
            if (weight > b + 5) {
                weight -= b;
                return;
            }
            b -= weight - 5;
            weight = 5;
            if (b <= 0) return;
        }
    }
}

// Changes colorWeights in place, so a second call on the same level eases it again. Nothing
// happens outside a level screen or when the failure count is negative, the sign of no store.
void Level::changeProbility() {
    LevelRuntime& rt = LevelRuntime::get();
    if (!rt.levelScreenRunning()) return;
    const int n = rt.failedAttemptsSinceWin();
    if (n < 0) return;
    applyEasing(colorWeights, easingBonus(n));
}
