/*
 * Converts the table model to the byte layout of the game data file and back, in the same order
 * both ways: the table descriptions, the second count, the rows, then the trailing bytes. Cells
 * carry no kind of their own, so the column kinds from the first part decide how the row part is
 * written and read. The reader therefore fills the columns before it touches a row. A cell's
 * position in its row is the link between the two parts. Both directions stop at the first problem
 * and return false with a message that names the place where it can.
 */
#include "GameDataWriter.h"

#include "engine/base/Fail.h"
#include "qelCore/base/InputStream.h"

namespace tools {

namespace {
// Both ends are included: 32767 passes, while 32768 would turn into -32768 in the cast to int16_t
// that follows this test.
bool fits16(int64_t v) { return v >= -32768 && v <= 32767; }
// Positions count from 0. Messages about a whole row (its links or its cell count) pass column 0,
// so there the column says nothing.
std::string at(size_t t, size_t r, size_t c) {
    return "table " + std::to_string(t) + " row " + std::to_string(r) + " column " + std::to_string(c);
}
}  // namespace

// The bytes go out as the model is walked, so after a false return the stream still holds the part
// written before the failure; buildGameData drops it.
bool writeGameData(const GameDataFile& file, OutputStream& out, std::string* error) {
    const size_t n = file.tables.size();
    if (n > OutputStream::kMaxCount) return GD_FAIL_KEEP("game data writer", error, "more than 32767 tables");
    out.WriteJInt16(static_cast<int16_t>(n));
    for (size_t t = 0; t < n; ++t) {
        const GameDataTable& table = file.tables[t];
        if (!out.WriteStringUTF8(table.name))
            return GD_FAIL_KEEP("game data writer", error, "table %zu: name too long", t);
        if (table.columns.size() > OutputStream::kMaxCount)
            return GD_FAIL_KEEP("game data writer", error, "table %zu: more than 32767 columns", t);
        out.WriteJInt16(static_cast<int16_t>(table.columns.size()));
        for (const GameDataColumn& c : table.columns) {
            out.WriteJInt16(c.kind);
            out.WriteJInt16(c.extra);
        }
    }
    // The reader sets secondCount when the stored word differs from the table count, so this
    // fallback gives back the same word.
    out.WriteJInt16(file.secondCount ? *file.secondCount : static_cast<int16_t>(n));
    for (size_t t = 0; t < n; ++t) {
        const GameDataTable& table = file.tables[t];
        if (table.rows.size() > OutputStream::kMaxCount)
            return GD_FAIL_KEEP("game data writer", error, "table %zu: more than 32767 rows", t);
        out.WriteJInt16(static_cast<int16_t>(table.rows.size()));
        for (size_t r = 0; r < table.rows.size(); ++r) {
            const GameDataRow& row = table.rows[r];
            if (row.links.size() > OutputStream::kMaxCount)
                return GD_FAIL_KEEP("game data writer", error, "%s: too many links", at(t, r, 0).c_str());
            out.WriteJInt16(static_cast<int16_t>(row.links.size()));
            for (const GameDataLink& l : row.links) {
                out.WriteJInt16(l.type);
                out.WriteJInt16(l.index);
                out.WriteJInt16(l.value1);
                out.WriteJInt16(l.value2);
            }
            // The override changes the number alone, not the cells that follow. With 3 columns and
            // an override of 5 the file says 5 and holds three cells, which readGameData refuses.
            out.WriteJInt16(static_cast<int16_t>(row.cellCountOverride >= 0 ? row.cellCountOverride
                                                                             : static_cast<int>(table.columns.size())));
            static const GameDataCell kBlank;
            for (size_t c = 0; c < table.columns.size(); ++c) {
                // A short row is filled up with blanks and cells past the last column are left
                // out, so the number of cells written follows the columns, not the row.
                const GameDataCell& cell = c < row.cells.size() ? row.cells[c] : kBlank;
                const int kind = table.columns[c].kind;
                // A kind outside 0..6 matches none of these branches and writes nothing. The
                // reader skips it in the same way, which keeps both in step.
                if (gameDataKindIsText(kind)) {
                    if (!out.WriteStringUTF8(cell.text))
                        return GD_FAIL_KEEP("game data writer", error, "%s: text too long",
                                            at(t, r, c).c_str());
                } else if (kind == 1) {
                    // Kind 1 must be tested before gameDataKindIsInt, which accepts 1 too; the
                    // other way round, a value such as 70000 would be refused as outside 16 bits.
                    out.WriteJInt32(cell.a);
                } else if (gameDataKindIsInt(kind)) {
                    if (!fits16(cell.a))
                        return GD_FAIL_KEEP("game data writer", error, "%s: value outside 16 bits",
                                            at(t, r, c).c_str());
                    out.WriteJInt16(static_cast<int16_t>(cell.a));
                } else if (gameDataKindIsPair(kind)) {
                    if (!fits16(cell.a) || !fits16(cell.b))
                        return GD_FAIL_KEEP("game data writer", error, "%s: pair outside 16 bits",
                                            at(t, r, c).c_str());
                    out.WriteJInt16(static_cast<int16_t>(cell.a));
                    out.WriteJInt16(static_cast<int16_t>(cell.b));
                }
            }
        }
    }
    out.WriteBytes(file.trailing);
    return true;
}

// An empty result can't be mistaken for an empty model: with no tables, the two counts alone are
// still written.
std::vector<uint8_t> buildGameData(const GameDataFile& file) {
    OutputStream out;
    if (!writeGameData(file, out)) return {};
    return out.bytes();
}

// The result is reset first and filled in place, so after a false return it may hold part of the
// file. Counts are compared with the bytes left before each resize, so a corrupt count does not
// lead to a huge allocation.
bool readGameData(const uint8_t* data, size_t size, GameDataFile& out, std::string& error) {
    out = GameDataFile();
    fw::InputStream s(data, size);
    const int n = s.ReadJInt16();
    if (s.failed() || n < 0) return GD_FAIL_KEEP("game data", &error, "bad or missing table count");
    // A description is taken as at least 4 bytes, so a count of 1000 with fewer than 4000 bytes
    // left is refused here.
    if (static_cast<uint64_t>(n) * 4 > s.remaining())
        return GD_FAIL_KEEP("game data", &error, "truncated in the table list");
    out.tables.resize(static_cast<size_t>(n));
    for (auto& table : out.tables) {
        table.name = s.ReadStringUTF8();
        const int c = s.ReadJInt16();
        // A column is two 16-bit words, hence the 4 bytes.
        if (s.failed() || c < 0 || static_cast<uint64_t>(c) * 4 > s.remaining())
            return GD_FAIL_KEEP("game data", &error, "truncated or bad table description");
        table.columns.resize(static_cast<size_t>(c));
        for (auto& col : table.columns) {
            col.kind = s.ReadJInt16();
            col.extra = s.ReadJInt16();
        }
    }
    const int16_t second = s.ReadJInt16();
    if (s.failed()) return GD_FAIL_KEEP("game data", &error, "truncated before the row tables");
    if (second != n) out.secondCount = second;
    for (size_t t = 0; t < out.tables.size(); ++t) {
        GameDataTable& table = out.tables[t];
        const int r = s.ReadJInt16();
        // Even a row without links and cells has its two counts, 4 bytes.
        if (s.failed() || r < 0 || static_cast<uint64_t>(r) * 4 > s.remaining())
            return GD_FAIL_KEEP("game data", &error, "table %zu: bad or truncated row count", t);
        table.rows.resize(static_cast<size_t>(r));
        for (size_t ri = 0; ri < table.rows.size(); ++ri) {
            GameDataRow& row = table.rows[ri];
            const int links = s.ReadJInt16();
            if (s.failed() || links < 0 || static_cast<uint64_t>(links) * 8 > s.remaining())
                return GD_FAIL_KEEP("game data", &error, "%s: bad or truncated links", at(t, ri, 0).c_str());
            row.links.resize(static_cast<size_t>(links));
            for (auto& l : row.links) {
                l.type = s.ReadJInt16();
                l.index = s.ReadJInt16();
                l.value1 = s.ReadJInt16();
                l.value2 = s.ReadJInt16();
            }
            const int count = s.ReadJInt16();
            // A different count would shift the reading of everything after it, as the cells are
            // found by walking the columns.
            if (count != static_cast<int>(table.columns.size()))
                return GD_FAIL_KEEP("game data", &error, "%s: %d cells, the table has %zu columns",
                                    at(t, ri, 0).c_str(), count, table.columns.size());
            row.cells.resize(table.columns.size());
            for (size_t c = 0; c < table.columns.size(); ++c) {
                const int kind = table.columns[c].kind;
                GameDataCell& cell = row.cells[c];
                if (gameDataKindIsText(kind)) cell.text = s.ReadStringUTF8();
                else if (kind == 1) cell.a = s.ReadJInt32();
                else if (gameDataKindIsInt(kind)) cell.a = s.ReadJInt16();
                else if (gameDataKindIsPair(kind)) {
                    cell.a = s.ReadJInt16();
                    cell.b = s.ReadJInt16();
                }
            }
            // One check per row is enough, since the loops above are bounded by counts already
            // checked and not by what the cells contain.
            if (s.failed()) return GD_FAIL_KEEP("game data", &error, "%s: truncated", at(t, ri, 0).c_str());
        }
    }
    // The stream now stands just past the last record; when that is the end of the data, the list
    // stays empty.
    out.trailing.assign(data + s.tell(), data + size);
    return true;
}

}  // namespace tools
