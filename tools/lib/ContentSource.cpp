/*
 * Turns JSON sources into the game's binary content files and back. compileContent reads the
 * "format" member to choose a parser, which fills a file model that a writer serialises into a
 * stream; dumpContent runs the opposite way from a reader through a model to JSON text. The
 * gamedata, questvar and scene.config parsers and printers are here, and the other formats are
 * handed to their own functions. Parsers stop at the first fault and put its place in the error
 * string. For gamedata, column names travel in an extra last table, added after parsing and before
 * checking, and taken off again after reading.
 */
#include "ContentSource.h"
#include "ParticleSource.h"

#include "ClipSource.h"
#include "SourceJson.h"
#include "SpSource.h"
#include "TeachSource.h"

#include <set>
#include <unordered_map>
#include <unordered_set>

namespace tools {

// Name of the extra table that carries column names through the binary. parseTable refuses it for
// a listed table, so takeColumnNamesTable cannot mistake a table written in the source for the
// generated one.
const char* const kColumnNamesTable = "@columns";

namespace {

using rapidjson::Value;

// The number of values a 16-bit index can reach, 0 to 65535. The checks compare with > after
// inserting, so exactly 65536 distinct values pass and the 65537th is refused.
constexpr size_t kMaxPool = 65536;

using json::checkFormat;
using json::fits16;
using json::fits8;
using json::getInt;
using json::listBlock;
using json::onlyKeys;
using json::parseJson;
using json::quote;
using json::text;

std::string tableWhere(const std::string& source, int type, const std::string& name) {
    return source + ": table " + std::to_string(type) + " (" + name + ")";
}
// Gives the place of one cell for error texts. The column name is added only when the column
// exists and has a name, so the function also accepts a column index past the table's end.
std::string cellWhere(const std::string& source, int type, const GameDataTable& t, size_t row, size_t col) {
    std::string s = tableWhere(source, type, t.name) + " row " + std::to_string(row) + " column " + std::to_string(col);
    if (col < t.columns.size() && !t.columns[col].name.empty()) s += " (" + t.columns[col].name + ")";
    return s;
}

// Bytes after the last record, which the game does not read: "trailingBytes" as lower-case hex, last in
// the source, written only when there are any.
std::string trailingJson(const std::vector<uint8_t>& bytes) {
    // The text starts with a comma and ends without a line break, because callers append it
    // directly after their last member and then close the object themselves. With no bytes the
    // empty string leaves the JSON as it was.
    if (bytes.empty()) return std::string();
    static const char* hex = "0123456789abcdef";
    std::string s = ",\n  \"trailingBytes\": \"";
    for (uint8_t b : bytes) {
        // High half first: byte 10 gives "0a" and byte 255 gives "ff". parseTrailing reads the
        // digits in the same order.
        s += hex[b >> 4];
        s += hex[b & 15];
    }
    return s + "\"";
}

// Reads back what trailingJson writes. A missing member means no bytes and is accepted. On a
// malformed value the bytes decoded so far may remain in out, so callers must not use it after a
// false return.
bool parseTrailing(const Value& doc, const std::string& sourceName, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    auto it = doc.FindMember("trailingBytes");
    if (it == doc.MemberEnd()) return true;
    // Maps '0'..'9' to 0..9 and 'a'..'f' to 10..15; other characters give -1. Upper-case digits
    // are refused, which keeps one spelling for each byte sequence.
    auto nibble = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    // A value that is not a string is replaced by "?", whose odd length fails the next test, so it
    // ends in the same error as bad digits.
    const std::string hex = it->value.IsString() ? text(it->value) : std::string("?");
    // An empty string is refused because the dump leaves the member out when there are no bytes.
    // The even length also guarantees that hex[i + 1] exists in the loop.
    bool ok = hex.size() % 2 == 0 && !hex.empty();
    for (size_t i = 0; ok && i < hex.size(); i += 2) {
        const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        ok = hi >= 0 && lo >= 0;
        if (ok) out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    // The comma operator first assigns the message and then yields false as the return value. The
    // parsers here use this form for reporting and leaving in one statement.
    if (!ok) return error = sourceName + ": \"trailingBytes\" must be lower-case hexadecimal bytes", false;
    return true;
}

// ---- gamedata JSON -> model -------------------------------------------------------------------------------

bool parseCell(const Value& v, int kind, GameDataCell& cell, const std::string& where, std::string& error) {
    if (gameDataKindIsText(kind)) {
        if (!v.IsString()) return error = where + ": kind 0 needs a string", false;
        // Takes the length from the JSON value, so a string with an embedded zero character is
        // kept whole.
        cell.text.assign(v.GetString(), v.GetStringLength());
        // The limit counts bytes of the decoded string, not characters: a character that takes
        // three UTF-8 bytes uses three of the 32767.
        if (cell.text.size() > 0x7FFF) return error = where + ": text longer than 32767 bytes", false;
        return true;
    }
    // Tested before the other integer kinds because kind 1 alone may use the full 32 bits. Here
    // 40000 is accepted, while the branch below would refuse it.
    if (kind == 1) {
        if (!v.IsInt()) return error = where + ": kind 1 needs a 32-bit integer", false;
        cell.a = v.GetInt();
        return true;
    }
    if (gameDataKindIsInt(kind)) {
        if (!v.IsInt64() || !fits16(v.GetInt64()))
            return error = where + ": kind " + std::to_string(kind) + " needs an integer in -32768..32767", false;
        cell.a = static_cast<int32_t>(v.GetInt64());
        return true;
    }
    if (gameDataKindIsPair(kind)) {
        // The array and size tests come first and short-circuit, since indexing a value that is
        // not an array, or past its end, breaks RapidJSON's preconditions.
        if (!v.IsArray() || v.Size() != 2 || !v[0].IsInt64() || !v[1].IsInt64() || !fits16(v[0].GetInt64()) ||
            !fits16(v[1].GetInt64()))
            return error = where + ": kind " + std::to_string(kind) +
                           " needs a list of two integers in -32768..32767", false;
        cell.a = static_cast<int32_t>(v[0].GetInt64());
        cell.b = static_cast<int32_t>(v[1].GetInt64());
        return true;
    }
    return error = where + ": unknown kind " + std::to_string(kind), false;
}

// Parses one entry of "tables". The table passed in must be empty because columns and rows are
// appended to it. Columns are read before rows, since each cell is interpreted by the kind of its
// column. Messages name the entry's position until type and name are known, and those two
// afterwards.
bool parseTable(const Value& tv, const std::string& source, size_t position, int& type, GameDataTable& table,
                std::string& error) {
    const std::string at = source + ": table entry " + std::to_string(position);
    if (!tv.IsObject()) return error = at + ": not an object", false;
    if (!onlyKeys(tv, {"type", "name", "columns", "rows"}, at, error)) return false;
    int64_t t = -1;
    if (!getInt(tv, "type", t, true, at, error)) return false;
    // The upper bound is exclusive. The type is also the index in the table list, so type 32766
    // gives a list of 32767 tables, the largest count compileContent lets through.
    if (t < 0 || t >= 0x7FFF) return error = at + ": type " + std::to_string(t) + " is outside 0..32766", false;
    type = static_cast<int>(t);
    auto name = tv.FindMember("name");
    // A listed table needs a name. A table without name, columns and rows is how the model marks
    // an unlisted type, and the dump skips those.
    if (name == tv.MemberEnd() || !name->value.IsString() || name->value.GetStringLength() == 0)
        return error = at + " (type " + std::to_string(t) + "): \"name\" must be a non-empty string", false;
    table.name = text(name->value);
    if (table.name == kColumnNamesTable)
        return error = at + ": the name \"" + table.name + "\" is reserved for the column names", false;
    const std::string where = tableWhere(source, type, table.name);

    auto cols = tv.FindMember("columns");
    if (cols == tv.MemberEnd() || !cols->value.IsArray()) return error = where + ": \"columns\" must be a list", false;
    for (rapidjson::SizeType c = 0; c < cols->value.Size(); ++c) {
        const Value& cv = cols->value[c];
        const std::string cw = where + " column " + std::to_string(c);
        if (!cv.IsObject()) return error = cw + ": not an object", false;
        if (!onlyKeys(cv, {"name", "kind", "extra"}, cw, error)) return false;
        GameDataColumn col;
        auto cn = cv.FindMember("name");
        if (cn != cv.MemberEnd()) {
            if (!cn->value.IsString() || cn->value.GetStringLength() == 0)
                return error = cw + ": \"name\" must be a non-empty string", false;
            col.name = text(cn->value);
        }
        int64_t kind = 0, extra = 0;
        if (!getInt(cv, "kind", kind, true, cw, error) || !getInt(cv, "extra", extra, false, cw, error)) return false;
        // The second test catches values that change in the cast to int: 4294967297 would
        // typically become 1 and look like a known kind.
        if (!gameDataKindIsKnown(static_cast<int>(kind)) || kind != static_cast<int>(kind))
            return error = cw + ": unknown kind " + std::to_string(kind) + " (kinds are 0 to 6)", false;
        if (!fits16(extra)) return error = cw + ": \"extra\" is outside -32768..32767", false;
        col.kind = static_cast<int16_t>(kind);
        col.extra = static_cast<int16_t>(extra);
        table.columns.push_back(col);
    }
    if (table.columns.size() > 0x7FFF) return error = where + ": more than 32767 columns", false;

    auto rows = tv.FindMember("rows");
    if (rows == tv.MemberEnd() || !rows->value.IsArray()) return error = where + ": \"rows\" must be a list", false;
    if (rows->value.Size() > 0x7FFF) return error = where + ": more than 32767 rows", false;
    for (rapidjson::SizeType r = 0; r < rows->value.Size(); ++r) {
        const Value& rv = rows->value[r];
        const std::string rw = where + " row " + std::to_string(r);
        GameDataRow row;
        // Points at the cell list in either row form, so that the count check and the cell loop
        // below serve both. It refers into the parsed document and must not outlive it.
        const Value* cells = nullptr;
        if (rv.IsArray()) {
            cells = &rv;
        } else if (rv.IsObject()) {
            if (!onlyKeys(rv, {"cells", "links"}, rw, error)) return false;
            auto cit = rv.FindMember("cells");
            auto lit = rv.FindMember("links");
            if (cit == rv.MemberEnd() || !cit->value.IsArray()) return error = rw + ": \"cells\" must be a list", false;
            // An empty list is refused so that a row without links has one spelling, the plain
            // array, which is also what rowJson prints.
            if (lit == rv.MemberEnd() || !lit->value.IsArray() || lit->value.Empty())
                return error = rw + ": \"links\" must be a non-empty list (write a row without links as its cells)",
                       false;
            if (lit->value.Size() > 0x7FFF) return error = rw + ": more than 32767 links", false;
            for (rapidjson::SizeType l = 0; l < lit->value.Size(); ++l) {
                const Value& lv = lit->value[l];
                // ok guards each later step: the loop does not index lv unless it is a list of
                // four, and it stops at the first value that does not fit 16 bits. The casts below
                // depend on both.
                bool ok = lv.IsArray() && lv.Size() == 4;
                for (rapidjson::SizeType k = 0; ok && k < 4; ++k) ok = lv[k].IsInt64() && fits16(lv[k].GetInt64());
                if (!ok)
                    return error = rw + " link " + std::to_string(l) +
                                   ": a link is [type, index, value1, value2], each in -32768..32767", false;
                row.links.push_back(GameDataLink{static_cast<int16_t>(lv[0].GetInt()), static_cast<int16_t>(lv[1].GetInt()),
                                                 static_cast<int16_t>(lv[2].GetInt()),
                                                 static_cast<int16_t>(lv[3].GetInt())});
            }
            cells = &cit->value;
        } else {
            return error = rw + ": a row is a list of cells or an object with \"cells\" and \"links\"", false;
        }
        // The count must match exactly; short rows are not filled up. The loop below indexes cells
        // and columns together and relies on this.
        if (cells->Size() != table.columns.size())
            return error = rw + ": " + std::to_string(cells->Size()) + " cells, the table has " +
                           std::to_string(table.columns.size()) + " columns", false;
        row.cells.resize(table.columns.size());
        for (size_t c = 0; c < table.columns.size(); ++c)
            if (!parseCell((*cells)[static_cast<rapidjson::SizeType>(c)], table.columns[c].kind, row.cells[c],
                           cellWhere(source, type, table, r, c), error))
                return false;
        table.rows.push_back(std::move(row));
    }
    return true;
}

// ---- canonical JSON output --------------------------------------------------------------------------------

std::string cellJson(const GameDataCell& cell, int kind) {
    if (gameDataKindIsText(kind)) return quote(cell.text);
    if (gameDataKindIsInt(kind)) return std::to_string(cell.a);
    if (gameDataKindIsPair(kind)) return "[" + std::to_string(cell.a) + ", " + std::to_string(cell.b) + "]";
    return "null";
}

// Prints a row in the shorter of the two forms parseTable accepts: the bare cell list, or an
// object when there are links. The table's columns decide how many cells are printed, so a missing
// cell prints as a default one and surplus cells are left out.
std::string rowJson(const GameDataTable& table, const GameDataRow& row) {
    std::string cells = "[";
    for (size_t c = 0; c < table.columns.size(); ++c) {
        if (c) cells += ", ";
        cells += cellJson(c < row.cells.size() ? row.cells[c] : GameDataCell(), table.columns[c].kind);
    }
    cells += "]";
    if (row.links.empty()) return cells;
    std::string links = "[";
    for (size_t l = 0; l < row.links.size(); ++l) {
        const GameDataLink& k = row.links[l];
        if (l) links += ", ";
        links += "[" + std::to_string(k.type) + ", " + std::to_string(k.index) + ", " + std::to_string(k.value1) +
                 ", " + std::to_string(k.value2) + "]";
    }
    // The bracket that closes the list of links is part of this last literal; links itself is
    // still open at this point.
    return "{\"cells\": " + cells + ", \"links\": " + links + "]}";
}

// Recognises the filler tables that stand for types the source does not list. Printing leaves them
// out, and parsing creates them again from gaps in the types or from "tableCount".
bool isBlankTable(const GameDataTable& t) { return t.name.empty() && t.columns.empty() && t.rows.empty(); }

}  // namespace

// ---- formats ----------------------------------------------------------------------------------------------

const char* contentFormatName(ContentFormat format) {
    switch (format) {
        case ContentFormat::GameData: return "gamedata";
        case ContentFormat::QuestVar: return "questvar";
        case ContentFormat::SceneConfig: return "scene.config";
        case ContentFormat::GameAction: return "gameaction";
        case ContentFormat::Clip: return "clip";
        case ContentFormat::Particle: return "particle";
        case ContentFormat::Flyer: return "flyer";
        case ContentFormat::Sp: return "sp";
        case ContentFormat::Teach: return "teach";
    }
    return "";
}

bool contentFormatFromName(const std::string& name, ContentFormat& format) {
    // The list is written out by hand, so a new format must be added here as well as in
    // contentFormatName. When nothing matches, format keeps its old value and false is returned.
    for (ContentFormat f : {ContentFormat::GameData, ContentFormat::QuestVar, ContentFormat::SceneConfig,
                            ContentFormat::GameAction, ContentFormat::Clip, ContentFormat::Particle,
                            ContentFormat::Flyer, ContentFormat::Sp, ContentFormat::Teach})
        if (name == contentFormatName(f)) {
            format = f;
            return true;
        }
    return false;
}

// Chooses the format from the last path component, with case taken into account. Fixed names are
// compared whole and the two open-ended kinds by extension, so "a/b/hero.actor" is a clip. On
// false, format is unchanged.
bool contentFormatFromFileName(const std::string& path, ContentFormat& format) {
    const size_t slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base == "gamedata.bin") format = ContentFormat::GameData;
    else if (base == "questvar.bin") format = ContentFormat::QuestVar;
    else if (base == "scene.config") format = ContentFormat::SceneConfig;
    else if (base == "gameaction.bin") format = ContentFormat::GameAction;
    else if (base == "particle.bin") format = ContentFormat::Particle;
    else if (base == "flyer.bin") format = ContentFormat::Flyer;
    else if (base == "teachData.bin") format = ContentFormat::Teach;
    else if (base.size() > 6 && base.compare(base.size() - 6, 6, ".actor") == 0) format = ContentFormat::Clip;
    else if (base.size() > 3 && base.compare(base.size() - 3, 3, ".sp") == 0) format = ContentFormat::Sp;
    else return false;
    return true;
}

// ---- gamedata ---------------------------------------------------------------------------------------------

bool parseGameDataSource(const std::string& json, const std::string& sourceName, GameDataFile& out,
                         std::string& error) {
    out = GameDataFile();
    rapidjson::Document doc;
    if (!parseJson(json, sourceName, doc, error) || !checkFormat(doc, "gamedata", sourceName, error)) return false;
    if (!onlyKeys(doc, {"format", "tables", "tableCount", "secondCount", "trailingBytes"}, sourceName, error))
        return false;
    if (!parseTrailing(doc, sourceName, out.trailing, error)) return false;
    auto tables = doc.FindMember("tables");
    if (tables == doc.MemberEnd() || !tables->value.IsArray())
        return error = sourceName + ": \"tables\" must be a list", false;
    // Starts below the lowest valid type, so type 0 passes the ascending test for the first entry.
    int lastType = -1;
    for (rapidjson::SizeType i = 0; i < tables->value.Size(); ++i) {
        GameDataTable table;
        int type = -1;
        if (!parseTable(tables->value[i], sourceName, i, type, table, error)) return false;
        // Equal types fail too, so duplicates are refused. The strict order also means that the
        // resize below can only grow the list and drops no table.
        if (type <= lastType)
            return error = tableWhere(sourceName, type, table.name) + ": types must be listed in ascending order", false;
        lastType = type;
        // With types 1 and 4 listed, the list holds two tables when type 4 arrives. Resizing to 4
        // adds blanks at 2 and 3, and the append puts the new table at index 4.
        out.tables.resize(static_cast<size_t>(type));  // unlisted types become blank tables
        out.tables.push_back(std::move(table));
    }
    // -1 stands for an absent member. An explicit negative "tableCount" looks the same here, so
    // HasMember tells the two apart further down.
    int64_t count = -1, second = -1;
    if (!getInt(doc, "tableCount", count, false, sourceName, error) ||
        !getInt(doc, "secondCount", second, false, sourceName, error))
        return false;
    if (count >= 0) {
        // "tableCount" can only add blank tables at the end. With type 3 listed last, 4 changes
        // nothing, 6 adds two blanks and 3 is refused because it would cut off a table.
        if (count < static_cast<int64_t>(out.tables.size()) || count > 0x7FFE)
            return error = sourceName + ": \"tableCount\" is below the listed types or above 32766", false;
        out.tables.resize(static_cast<size_t>(count));
    } else if (doc.HasMember("tableCount")) {
        return error = sourceName + ": \"tableCount\" is negative", false;
    }
    if (doc.HasMember("secondCount")) {
        // Signed, as the file keeps it; older sources wrote the same word unsigned (32768..65535).
        if (second < -32768 || second > 0xFFFF)
            return error = sourceName + ": \"secondCount\" is outside -32768..32767", false;
        // Unsigned values above 32767 are folded into the signed range: 65535 becomes -1 and 32768
        // becomes -32768. Without the member the field stays unset, which the dump treats
        // differently from zero.
        out.secondCount = static_cast<int16_t>(second > 32767 ? second - 65536 : second);
    }
    return true;
}

// Collects the names of all named columns into one more table at the end, with a row of table
// index, column index and name. A column "id" at position 0 of table 2 gives [2, 0, "id"]. Call it
// after the table list is complete, because any table appended later would hide it from
// takeColumnNamesTable.
void addColumnNamesTable(GameDataFile& file) {
    GameDataTable names;
    names.name = kColumnNamesTable;
    names.columns = {GameDataColumn{1, 0, "table"}, GameDataColumn{1, 0, "column"}, GameDataColumn{0, 0, "name"}};
    for (size_t t = 0; t < file.tables.size(); ++t)
        for (size_t c = 0; c < file.tables[t].columns.size(); ++c) {
            const std::string& n = file.tables[t].columns[c].name;
            if (n.empty()) continue;
            GameDataRow row;
            row.cells = {GameDataCell::Int(static_cast<int32_t>(t)), GameDataCell::Int(static_cast<int32_t>(c)),
                         GameDataCell::Text(n)};
            names.rows.push_back(std::move(row));
        }
    // Without any named column nothing is appended, so such a file gains no extra table. The
    // append waits until the loops are done, so the extra table's own columns are not listed in
    // it.
    if (!names.rows.empty()) file.tables.push_back(std::move(names));
}

// Undoes addColumnNamesTable after reading: when the last table has the reserved name and the
// exact column kinds, it is removed and its names are put back on the columns. Otherwise the model
// is left untouched.
void takeColumnNamesTable(GameDataFile& file) {
    if (file.tables.empty()) return;
    const GameDataTable& last = file.tables.back();
    if (last.name != kColumnNamesTable || last.columns.size() != 3 || last.columns[0].kind != 1 ||
        last.columns[1].kind != 1 || last.columns[2].kind != 0)
        return;
    // A copy is needed because last refers to the element that pop_back destroys, and the rows are
    // read after that.
    const GameDataTable names = last;
    file.tables.pop_back();
    for (const GameDataRow& row : names.rows) {
        // These rows come from the binary, so their shape and both indices are tested before use;
        // a row that does not fit is skipped and the others still apply. Should two rows name the
        // same column, the later one wins.
        if (row.cells.size() != 3 || !row.links.empty()) continue;
        const int32_t t = row.cells[0].a, c = row.cells[1].a;
        if (t < 0 || static_cast<size_t>(t) >= file.tables.size()) continue;
        auto& cols = file.tables[static_cast<size_t>(t)].columns;
        if (c < 0 || static_cast<size_t>(c) >= cols.size()) continue;
        cols[static_cast<size_t>(c)].name = row.cells[2].text;
    }
}

// Checks the finished model before it is written: known kinds, matching cell counts, value ranges
// and the number of distinct values. compileContent calls it after adding the column names table,
// so those names and indices count towards the limits too.
bool checkGameData(const GameDataFile& file, const std::string& sourceName, std::string& error) {
    // One set for each sort of value, shared by all tables, since the limit applies to the whole
    // file. Repeated values cost nothing: a thousand cells holding 0 add one integer.
    std::unordered_set<int32_t> ints;
    std::unordered_set<std::string> texts;
    std::unordered_set<uint32_t> pairs;
    for (size_t t = 0; t < file.tables.size(); ++t) {
        const GameDataTable& table = file.tables[t];
        const int type = static_cast<int>(t);
        for (size_t c = 0; c < table.columns.size(); ++c)
            if (!gameDataKindIsKnown(table.columns[c].kind))
                return error = tableWhere(sourceName, type, table.name) + " column " + std::to_string(c) +
                               ": unknown kind " + std::to_string(table.columns[c].kind), false;
        for (size_t r = 0; r < table.rows.size(); ++r) {
            const GameDataRow& row = table.rows[r];
            if (row.cells.size() != table.columns.size())
                return error = tableWhere(sourceName, type, table.name) + " row " + std::to_string(r) + ": " +
                               std::to_string(row.cells.size()) + " cells, the table has " +
                               std::to_string(table.columns.size()) + " columns", false;
            for (size_t c = 0; c < table.columns.size(); ++c) {
                const int kind = table.columns[c].kind;
                const GameDataCell& cell = row.cells[c];
                // Set to the name of the set that has just grown too large, so the error names the
                // cell whose value went over the limit.
                const char* pool = nullptr;
                if (gameDataKindIsText(kind)) {
                    texts.insert(cell.text);
                    if (texts.size() > kMaxPool) pool = "texts";
                } else if (gameDataKindIsInt(kind)) {
                    // Kind 1 is exempt because it holds 32 bits. All integer kinds still go into
                    // the same set, so a 5 in a kind 1 column and a 5 in another integer column
                    // count once.
                    if (kind != 1 && !fits16(cell.a))
                        return error = cellWhere(sourceName, type, table, r, c) + ": value outside 16 bits", false;
                    ints.insert(cell.a);
                    if (ints.size() > kMaxPool) pool = "integers";
                } else {
                    if (!fits16(cell.a) || !fits16(cell.b))
                        return error = cellWhere(sourceName, type, table, r, c) + ": pair outside 16 bits", false;
                    // Packs both halves into one key, a above b: the pair (1, -1) becomes
                    // 0x0001FFFF. The casts to uint16_t matter, because a negative b extended to
                    // 32 bits would fill the upper half with ones and make different pairs
                    // collide.
                    pairs.insert((static_cast<uint32_t>(static_cast<uint16_t>(cell.a)) << 16) |
                                 static_cast<uint16_t>(cell.b));
                    if (pairs.size() > kMaxPool) pool = "pairs";
                }
                if (pool)
                    return error = cellWhere(sourceName, type, table, r, c) + ": more than 65536 distinct " + pool +
                                   " in the file (a cell addresses at most 65536)", false;
            }
        }
    }
    return true;
}

// Prints the canonical source. Call takeColumnNamesTable first on a model read from a file;
// otherwise the names table would be printed as an ordinary one under the name parseTable refuses.
std::string gameDataToJson(const GameDataFile& file) {
    std::string s = "{\n  \"format\": \"gamedata\",\n";
    int lastType = -1;
    for (size_t t = 0; t < file.tables.size(); ++t)
        if (!isBlankTable(file.tables[t])) lastType = static_cast<int>(t);
    // Gaps between listed types need no mention, as the parser refills them, but blanks at the end
    // would be lost. With five tables of which index 3 is the last used, 5 differs from 4 and
    // "tableCount": 5 is written.
    if (static_cast<int>(file.tables.size()) != lastType + 1)
        s += "  \"tableCount\": " + std::to_string(file.tables.size()) + ",\n";
    // Tests whether a value is present, not whether it is nonzero, so a stored 0 is printed and
    // survives the round trip.
    if (file.secondCount)
        s += "  \"secondCount\": " + std::to_string(*file.secondCount) + ",\n";
    std::vector<std::string> tables;
    for (size_t t = 0; t < file.tables.size(); ++t) {
        const GameDataTable& table = file.tables[t];
        if (isBlankTable(table)) continue;
        std::vector<std::string> cols, rows;
        for (const GameDataColumn& c : table.columns) {
            std::string cj = "{";
            if (!c.name.empty()) cj += "\"name\": " + quote(c.name) + ", ";
            cj += "\"kind\": " + std::to_string(c.kind);
            // Left out when zero, which is the value parseTable assumes for a missing "extra".
            if (c.extra) cj += ", \"extra\": " + std::to_string(c.extra);
            cols.push_back(cj + "}");
        }
        for (const GameDataRow& r : table.rows) rows.push_back(rowJson(table, r));
        tables.push_back("{\n      \"type\": " + std::to_string(t) + ",\n      \"name\": " + quote(table.name) +
                         ",\n      \"columns\": " + listBlock(cols, "      ") + ",\n      \"rows\": " +
                         listBlock(rows, "      ") + "\n    }");
    }
    s += "  \"tables\": " + listBlock(tables, "  ") + trailingJson(file.trailing) + "\n}\n";
    return s;
}

// ---- questvar ---------------------------------------------------------------------------------------------

bool parseQuestVarSource(const std::string& json, const std::string& sourceName, QuestVarFile& out,
                         std::string& error) {
    out = QuestVarFile();
    rapidjson::Document doc;
    if (!parseJson(json, sourceName, doc, error) || !checkFormat(doc, "questvar", sourceName, error)) return false;
    if (!onlyKeys(doc, {"format", "variables", "trailingBytes"}, sourceName, error)) return false;
    if (!parseTrailing(doc, sourceName, out.trailing, error)) return false;
    auto vars = doc.FindMember("variables");
    if (vars == doc.MemberEnd() || !vars->value.IsArray())
        return error = sourceName + ": \"variables\" must be a list", false;
    const size_t n = vars->value.Size();
    if (n > 0x7FFF) return error = sourceName + ": more than 32767 variables", false;
    for (rapidjson::SizeType i = 0; i < vars->value.Size(); ++i) {
        const Value& v = vars->value[i];
        const std::string at = sourceName + ": variable entry " + std::to_string(i);
        if (!v.IsArray() || v.Size() != 2 || !v[0].IsInt64() || !v[1].IsInt64() || !fits8(v[0].GetInt64()) ||
            !fits8(v[1].GetInt64()))
            return error = at + ": an entry is [index, scope], each in -128..127", false;
        const int64_t index = v[0].GetInt64();
        // Both limits apply: the index must be below the number of entries and, from the test
        // above, at most 127. With three entries, 2 is accepted and 3 refused. n is at least 1
        // inside the loop, so n - 1 does not wrap.
        if (index < 0 || static_cast<size_t>(index) >= n)
            return error = at + ": index " + std::to_string(index) + " is outside 0.." + std::to_string(n - 1), false;
        out.entries.push_back(QuestVarEntry{static_cast<int8_t>(index), static_cast<int8_t>(v[1].GetInt64())});
    }
    return true;
}

std::string questVarToJson(const QuestVarFile& file) {
    std::vector<std::string> items;
    for (const QuestVarEntry& e : file.entries)
        items.push_back("[" + std::to_string(e.index) + ", " + std::to_string(e.scope) + "]");
    return "{\n  \"format\": \"questvar\",\n  \"variables\": " + listBlock(items, "  ") + trailingJson(file.trailing) +
           "\n}\n";
}

// ---- scene.config -----------------------------------------------------------------------------------------

namespace {

// A flag byte other than 0 or 1: the game reads it as not set (only 1 is); the source keeps the byte so
// that the file compiles back the same. It stands beside a false flag.
bool storedByte(const Value& v, const char* key, bool flag, uint8_t& out, const std::string& at, std::string& error) {
    out = 0;
    if (!v.HasMember(key)) return true;
    int64_t b = 0;
    if (!getInt(v, key, b, true, at, error)) return false;
    // 0 and 1 are refused because the flag alone already expresses them. So "flag": false with
    // "flagByte": 5 is accepted, while the same byte beside true is an error.
    if (b < 2 || b > 255 || flag)
        return error = at + ": \"" + key + "\" is a stored byte 2..255 beside a false flag", false;
    out = static_cast<uint8_t>(b);
    return true;
}

// Starts with a comma and therefore has to follow another member. For 0 and 1 it prints nothing,
// matching the range storedByte accepts.
std::string storedByteJson(const char* key, uint8_t b) {
    return b > 1 ? std::string(", \"") + key + "\": " + std::to_string(b) : std::string();
}

}  // namespace

bool parseSceneConfigSource(const std::string& json, const std::string& sourceName, SceneConfigFile& out,
                            std::string& error) {
    out = SceneConfigFile();
    rapidjson::Document doc;
    if (!parseJson(json, sourceName, doc, error) || !checkFormat(doc, "scene.config", sourceName, error))
        return false;
    if (!onlyKeys(doc, {"format", "head", "classes", "scenes", "images", "trailingBytes"}, sourceName, error))
        return false;
    if (!parseTrailing(doc, sourceName, out.trailing, error)) return false;
    auto head = doc.FindMember("head");
    if (head == doc.MemberEnd() || !head->value.IsArray() || head->value.Size() != 4)
        return error = sourceName + ": \"head\" must be a list of four integers", false;
    for (rapidjson::SizeType i = 0; i < 4; ++i) {
        if (!head->value[i].IsInt64() || !fits16(head->value[i].GetInt64()))
            return error = sourceName + ": head value " + std::to_string(i) + " is not in -32768..32767", false;
        out.head[i] = static_cast<int16_t>(head->value[i].GetInt64());
    }
    // Finds a required list and hands back a pointer into doc, so the pointers are valid only
    // while doc lives. It sets the error itself, and the caller just returns false.
    auto list = [&](const char* key, const Value*& v) {
        auto it = doc.FindMember(key);
        if (it == doc.MemberEnd() || !it->value.IsArray()) {
            error = sourceName + ": \"" + key + "\" must be a list";
            return false;
        }
        v = &it->value;
        return true;
    };
    const Value *classes = nullptr, *scenes = nullptr, *images = nullptr;
    // All three lists are looked up before any is read, so the pointers used below are known to be
    // set.
    if (!list("classes", classes) || !list("scenes", scenes) || !list("images", images)) return false;
    if (classes->Size() > 0xFFFF) return error = sourceName + ": more than 65535 classes", false;
    for (rapidjson::SizeType i = 0; i < classes->Size(); ++i) {
        const Value& c = (*classes)[i];
        const std::string at = sourceName + ": class " + std::to_string(i);
        if (!c.IsObject()) return error = at + ": not an object", false;
        if (!onlyKeys(c, {"file", "flag", "flagByte", "resType", "byte1", "byte2"}, at, error)) return false;
        SceneClass sc;
        auto file = c.FindMember("file");
        auto flag = c.FindMember("flag");
        if (file == c.MemberEnd() || !file->value.IsString()) return error = at + ": \"file\" must be a string", false;
        if (flag == c.MemberEnd() || !flag->value.IsBool()) return error = at + ": \"flag\" must be true or false", false;
        sc.file = text(file->value);
        sc.flag = flag->value.GetBool();
        if (!storedByte(c, "flagByte", sc.flag, sc.flagByte, at, error)) return false;
        int64_t rt = 0, b1 = 0, b2 = 0;
        // The values are read as 64-bit integers and range-checked together before the casts. A
        // value such as 200 is reported instead of turning negative in an int8_t.
        if (!getInt(c, "resType", rt, true, at, error) || !getInt(c, "byte1", b1, true, at, error) ||
            !getInt(c, "byte2", b2, true, at, error))
            return false;
        if (!fits8(rt) || !fits8(b1) || !fits8(b2))
            return error = at + ": \"resType\", \"byte1\" and \"byte2\" are in -128..127", false;
        sc.resType = static_cast<int8_t>(rt);
        sc.byte1 = static_cast<int8_t>(b1);
        sc.byte2 = static_cast<int8_t>(b2);
        out.classes.push_back(sc);
    }
    if (scenes->Size() > 0xFFFF) return error = sourceName + ": more than 65535 scenes", false;
    for (rapidjson::SizeType i = 0; i < scenes->Size(); ++i) {
        const Value& s = (*scenes)[i];
        bool ok = s.IsArray() && s.Size() == 4;
        // The size test has to hold before the strings are looked at; ok then ends the loop at the
        // first element that is not a string.
        for (rapidjson::SizeType k = 0; ok && k < 4; ++k) ok = s[k].IsString();
        if (!ok) return error = sourceName + ": scene " + std::to_string(i) + ": a scene is a list of four strings", false;
        std::vector<std::string> strs;
        for (rapidjson::SizeType k = 0; k < 4; ++k) strs.push_back(text(s[k]));
        out.scenes.push_back(std::move(strs));
    }
    if (images->Size() > 0x7FFF) return error = sourceName + ": more than 32767 images", false;
    for (rapidjson::SizeType i = 0; i < images->Size(); ++i) {
        const Value& img = (*images)[i];
        const std::string at = sourceName + ": image " + std::to_string(i);
        if (!img.IsObject()) return error = at + ": not an object", false;
        if (!onlyKeys(img, {"name", "additive", "additiveByte"}, at, error)) return false;
        auto name = img.FindMember("name");
        auto add = img.FindMember("additive");
        if (name == img.MemberEnd() || !name->value.IsString()) return error = at + ": \"name\" must be a string", false;
        if (add == img.MemberEnd() || !add->value.IsBool())
            return error = at + ": \"additive\" must be true or false", false;
        // The image is built before storedByte runs because that call needs the parsed flag and
        // writes into the same object.
        SceneImage si{text(name->value), add->value.GetBool()};
        if (!storedByte(img, "additiveByte", si.additive, si.additiveByte, at, error)) return false;
        out.images.push_back(si);
    }
    return true;
}

// Prints the members in the layout parseSceneConfigSource accepts. The stored byte stands right
// after its flag and appears only when it is neither 0 nor 1.
std::string sceneConfigToJson(const SceneConfigFile& file) {
    std::vector<std::string> classes, scenes, images;
    for (const SceneClass& c : file.classes)
        classes.push_back("{\"file\": " + quote(c.file) + ", \"flag\": " + (c.flag ? "true" : "false") +
                          storedByteJson("flagByte", c.flagByte) + ", \"resType\": " + std::to_string(c.resType) + ", \"byte1\": " + std::to_string(c.byte1) +
                          ", \"byte2\": " + std::to_string(c.byte2) + "}");
    for (const auto& s : file.scenes) {
        std::string sj = "[";
        // Four strings are printed whatever the row holds, as the parser demands exactly four;
        // missing ones become empty strings.
        for (size_t k = 0; k < 4; ++k) sj += (k ? ", " : "") + quote(k < s.size() ? s[k] : std::string());
        scenes.push_back(sj + "]");
    }
    for (const SceneImage& img : file.images)
        images.push_back("{\"name\": " + quote(img.name) + ", \"additive\": " + (img.additive ? "true" : "false") +
                         storedByteJson("additiveByte", img.additiveByte) + "}");
    std::string head = "[";
    for (int i = 0; i < 4; ++i) head += (i ? ", " : "") + std::to_string(file.head[i]);
    head += "]";
    return "{\n  \"format\": \"scene.config\",\n  \"head\": " + head + ",\n  \"classes\": " +
           listBlock(classes, "  ") + ",\n  \"scenes\": " + listBlock(scenes, "  ") + ",\n  \"images\": " +
           listBlock(images, "  ") + trailingJson(file.trailing) + "\n}\n";
}

// ---- compile and dump -------------------------------------------------------------------------------------

bool compileContent(const std::string& json, const std::string& sourceName, std::vector<uint8_t>& out,
                    std::string& error, ContentFormat* formatOut) {
    out.clear();
    rapidjson::Document doc;
    if (!parseJson(json, sourceName, doc, error)) return false;
    auto f = doc.FindMember("format");
    ContentFormat format;
    if (f == doc.MemberEnd() || !f->value.IsString() || !contentFormatFromName(text(f->value), format))
        return error = sourceName +
                       ": \"format\" must be \"gamedata\", \"questvar\", \"scene.config\", \"gameaction\", \"clip\", "
                       "\"particle\", \"flyer\", \"sp\" or \"teach\"",
               false;
    // Set before the content is parsed, so the caller learns the format even when the compile then
    // fails. A null pointer means the caller does not want it.
    if (formatOut) *formatOut = format;
    OutputStream stream;
    std::string writeError;
    switch (format) {
        case ContentFormat::GameData: {
            GameDataFile file;
            if (!parseGameDataSource(json, sourceName, file, error)) return false;
            // The order matters: the names table has to be in place before the count limit and
            // checkGameData, because both must cover what is really written.
            addColumnNamesTable(file);
            // The parser can yield 32767 tables, and the names table may push that to 32768, so
            // the limit is tested again here.
            if (file.tables.size() > 0x7FFF) return error = sourceName + ": more than 32767 tables", false;
            if (!checkGameData(file, sourceName, error)) return false;
            if (!writeGameData(file, stream, &writeError)) return error = sourceName + ": " + writeError, false;
            break;
        }
        case ContentFormat::QuestVar: {
            QuestVarFile file;
            if (!parseQuestVarSource(json, sourceName, file, error)) return false;
            if (!writeQuestVar(file, stream, &writeError)) return error = sourceName + ": " + writeError, false;
            break;
        }
        case ContentFormat::SceneConfig: {
            SceneConfigFile file;
            if (!parseSceneConfigSource(json, sourceName, file, error)) return false;
            if (!writeSceneConfig(file, stream, &writeError)) return error = sourceName + ": " + writeError, false;
            break;
        }
        // This function, like those for clip and sp, receives out and error directly and returns
        // its own result, so the shared stream and the assignment at the end are bypassed.
        case ContentFormat::GameAction: return compileActionSource(json, sourceName, out, error);
        case ContentFormat::Particle: {
            fw::ParticleFileContent file;
            if (!parseParticleSource(json, sourceName, file, error)) return false;
            if (!writeParticleFile(file, stream, &writeError)) return error = sourceName + ": " + writeError, false;
            break;
        }
        case ContentFormat::Flyer: {
            FlyerFile file;
            if (!parseFlyerSource(json, sourceName, file, error)) return false;
            if (!writeFlyerFile(file, stream, &writeError)) return error = sourceName + ": " + writeError, false;
            break;
        }
        case ContentFormat::Clip: return compileClipSource(json, sourceName, out, error);
        case ContentFormat::Sp: return compileSpSource(json, sourceName, out, error);
        case ContentFormat::Teach: {
            TeachFile file;
            if (!parseTeachSource(json, sourceName, file, error)) return false;
            // The trailing bytes are taken from the document parsed above, because parseTrailing
            // is local to this file. It comes after parseTeachSource so that filling the model
            // cannot overwrite them.
            if (!parseTrailing(doc, sourceName, file.trailing, error)) return false;
            if (!writeTeachFile(file, stream, &writeError)) return error = sourceName + ": " + writeError, false;
            break;
        }
    }
    out = stream.bytes();
    return true;
}

// Reads the bytes into a model and prints it; the caller supplies the format, as it is not
// detected here. json is cleared first, and where a model is built here it is filled only after
// the reader has succeeded.
bool dumpContent(const std::vector<uint8_t>& bytes, ContentFormat format, std::string& json, std::string& error) {
    json.clear();
    switch (format) {
        case ContentFormat::GameData: {
            GameDataFile file;
            if (!readGameData(bytes.data(), bytes.size(), file, error)) return false;
            // Must come between reading and printing: it puts the names on the columns, where
            // gameDataToJson looks for them, and removes the extra table from the list before
            // "tableCount" is worked out.
            takeColumnNamesTable(file);
            json = gameDataToJson(file);
            return true;
        }
        case ContentFormat::QuestVar: {
            QuestVarFile file;
            if (!readQuestVar(bytes.data(), bytes.size(), file, error)) return false;
            json = questVarToJson(file);
            return true;
        }
        case ContentFormat::SceneConfig: {
            SceneConfigFile file;
            if (!readSceneConfig(bytes.data(), bytes.size(), file, error)) return false;
            json = sceneConfigToJson(file);
            return true;
        }
        case ContentFormat::GameAction: return dumpActionFile(bytes, json, error);
        case ContentFormat::Particle: {
            fw::ParticleFileContent file;
            if (!fw::readParticleFile(bytes.data(), bytes.size(), file, error)) return false;
            json = particleSourceToJson(file);
            return true;
        }
        case ContentFormat::Flyer: {
            FlyerFile file;
            if (!fw::readFlyerFile(bytes.data(), bytes.size(), file, error)) return false;
            json = flyerSourceToJson(file);
            return true;
        }
        case ContentFormat::Clip: return dumpClip(bytes, json, error);
        case ContentFormat::Sp: return dumpSp(bytes, json, error);
        case ContentFormat::Teach: {
            TeachFile file;
            if (!readTeachFile(bytes.data(), bytes.size(), file, error)) return false;
            // Passes the finished trailing text along, the counterpart of the separate
            // parseTrailing call when compiling.
            json = teachSourceToJson(file, trailingJson(file.trailing));
            return true;
        }
    }
    return false;
}

}  // namespace tools
