/*
 * Turns a LevelDesc into level file bytes by writing its fields one after another to an
 * OutputStream. No field carries a tag, so the order of the writes is the format. writeLevel
 * appends one record; the two byte functions run it on a fresh stream, the catalogue one after a
 * record count. Values are written without checks.
 */
#include "LevelWriter.h"

namespace tools {

LevelBoardDesc& LevelDesc::plainBoard(int slot, int16_t id) {
    LevelBoardDesc& b = boards[static_cast<size_t>(slot)];
    // Starting from a fresh board keeps a second call on the same slot from adding nine more spawn
    // cells.
    b = LevelBoardDesc();
    b.present = true;
    b.id = id;
    for (int16_t c = 0; c < 9; ++c) b.spawn.emplace_back(c, int16_t(8));
    return b;
}

void writeLevel(const LevelDesc& l, OutputStream& out) {
    out.WriteJInt16(l.skipped1);
    out.WriteJInt16(l.skipped2);
    out.WriteJInt16(l.creatureColors);
    out.WriteJInt16(l.seed);
    out.WriteJInt16(l.moves);
    for (int32_t s : l.stars) out.WriteJInt32(s);
    // An override replaces just the number; the pairs below are still written in full.
    out.WriteJInt16(l.targetCountOverride ? *l.targetCountOverride : static_cast<int16_t>(l.targets.size()));
    for (const auto& [code, count] : l.targets) {
        out.WriteJInt32(code);
        out.WriteJInt32(count);
    }
    out.WriteJInt16(l.weightCountOverride ? *l.weightCountOverride : static_cast<int16_t>(l.weights.size()));
    for (const auto& [kind, weight] : l.weights) {
        out.WriteJInt16(kind);
        out.WriteJInt16(weight);
    }
    out.WriteJInt16(l.colorBallPercent);
    out.WriteJInt16(l.butterflyLimit);
    out.WriteJInt16(l.chargeRelease);
    for (const LevelBoardDesc& b : l.boards) {
        out.WriteJInt16(b.present ? 1 : 0);
        // An empty slot takes only its 0 flag, so the next slot follows at once.
        if (!b.present) continue;
        out.WriteJInt16(b.id);
        // Rows run downwards: the first cell written is cells[72], the last is cells[8].
        for (int row = 8; row >= 0; --row) {
            for (int col = 0; col < 9; ++col) {
                const LevelCellDesc& c = b.cell(row, col);
                out.WriteJInt16(c.exists);
                out.WriteJInt16(c.candy);
                out.WriteJInt16(c.bottom);
                out.WriteJInt16(c.top);
                out.WriteJInt16(c.path);
            }
        }
        for (const auto* list : {&b.spawn, &b.exits}) {
            out.WriteJInt16(static_cast<int16_t>(list->size()));
            for (const auto& [col, row] : *list) {
                out.WriteJInt16(col);
                out.WriteJInt16(row);
            }
        }
    }
    for (size_t s = 0; s < l.portals.size(); ++s) {
        const LevelPortalDesc& p = l.portals[s];
        // Portal slot s pairs with board slot s unless present is set explicitly, which can write
        // links for a slot without a board.
        const bool present = p.present.value_or(l.boards[s].present);
        out.WriteJInt16(present ? 1 : 0);
        if (!present) continue;
        out.WriteJInt16(static_cast<int16_t>(p.links.size()));
        for (const PortalLinkDesc& k : p.links) {
            for (int16_t v : {k.idA, k.colA, k.rowA, k.idB, k.colB, k.rowB}) out.WriteJInt16(v);
        }
    }
}

std::vector<uint8_t> levelBytes(const LevelDesc& level) {
    OutputStream out;
    writeLevel(level, out);
    return out.bytes();
}

std::vector<uint8_t> levelCatalogueBytes(const std::vector<LevelDesc>& levels) {
    OutputStream out;
    out.WriteJInt16(static_cast<int16_t>(levels.size()));
    for (const LevelDesc& l : levels) writeLevel(l, out);
    return out.bytes();
}

}  // namespace tools
