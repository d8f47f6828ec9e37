/*
 * Checks a board's cells against the layer each kind belongs to, and reports problems as text. An
 * empty string means acceptance throughout: lintBoardKinds stops at the first cell lintCellKinds
 * refuses, while lintBoardNotes gathers remarks from the whole board.
 */
#include "level/LevelLint.h"

#include "level/Level.h"

namespace {

// Gives "" for values that place nothing and for kinds no layer claims.
const char* layerOf(int k) {
    if (k <= 0) return "";
    if (candy::isPieceKind(k)) return "piece";
    if (candy::isBottomKind(k)) return "floor";
    if (candy::isTopKind(k)) return "cover";
    return "";
}

std::string wrongLayer(int k, const char* layer) {
    return std::to_string(k) + " is a " + layerOf(k) + " kind, placed in the " + layer + " layer";
}

}  // namespace

std::string lintCellKinds(const CellInfo& c) {
    if (c.isHole) return "";
    const std::string piece = layerOf(c.candyType), floor = layerOf(c.bottomType), cover = layerOf(c.topType);
    if (candy::isSpareLineKind(c.candyType))
        return "placed line " + std::to_string(c.candyType) + " has no colour (line pieces are 50..55 and 60..65)";
    // An empty layer name passes here, so a kind no layer claims is accepted in any of the three
    // positions.
    if (!piece.empty() && piece != "piece") return wrongLayer(c.candyType, "piece");
    if (!floor.empty() && floor != "floor") return wrongLayer(c.bottomType, "floor");
    if (!cover.empty() && cover != "cover") return wrongLayer(c.topType, "cover");
    return "";
}

std::string lintBoardKinds(const LevelBoard& board) {
    for (const CellInfo& c : board.cells) {
        const std::string why = lintCellKinds(c);
        if (!why.empty()) return "cell " + std::to_string(c.col) + "," + std::to_string(c.row) + ": " + why;
    }
    return "";
}

std::vector<std::string> lintBoardNotes(const LevelBoard& board) {
    std::vector<std::string> notes;
    for (const CellInfo& c : board.cells) {
        if (c.isHole || !candy::isConveyorKind(c.bottomType)) continue;
        int dr = 0, dc = 0;
        // Belts for which conveyorStep gives no step are passed over. Otherwise a step of +1 from
        // column 8 lands on 9 and is noted.
        if (!conveyorStep(c.bottomType, dr, dc)) continue;
        const int r = c.row + dr, col = c.col + dc;
        if (r < 0 || r > 8 || col < 0 || col > 8)
            notes.push_back("cell " + std::to_string(c.col) + "," + std::to_string(c.row) + ": belt " +
                            std::to_string(c.bottomType) + " points off the board, it carries nothing");
    }
    return notes;
}
