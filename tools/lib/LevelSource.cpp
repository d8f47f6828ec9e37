/*
 * Turns the line-based text of a level into a LevelDesc and checks that the level makes sense. The
 * parser walks the lines with a little state, the current board and the number of grid rows still
 * due, which decides whether a line is read as cells or as a keyword. What depends on the whole
 * text, such as the default creature colours and the block a portal belongs to, is settled after
 * the last line. Then lintLevel checks the finished level and its messages join those of the
 * parser. Errors are collected instead of ending the parse, and the level counts as ok when none
 * were found.
 */
#include "LevelSource.h"

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "engine/base/ParseInt.h"
#include "qelCore/formats/CandyAndTargetID.h"

namespace tools {
namespace {

using engine::parseInt;

// A number of the source as strtol reads it (blanks before it are fine), within 16 bits.
bool parseInt16(const std::string& s, int16_t& out) {
    return parseInt(s, out, -32768, 32767, engine::kIntBlanksBefore);
}

// The text has the column first, so "3,8" is column 3, row 8, while cell() takes the row first.
// The column may already be set when the row fails, so callers use neither after a false.
bool parseCoord(const std::string& s, int16_t& col, int16_t& row) {
    size_t comma = s.find(',');
    if (comma == std::string::npos) return false;
    return parseInt16(s.substr(0, comma), col) && parseInt16(s.substr(comma + 1), row);
}

// These names are accepted in "target" lines alone; cells and weights take numbers. A target may
// also give its code as a number.
const std::map<std::string, int>& targetNames() {
    static const std::map<std::string, int> m = {
        {"red", 1},      {"orange", 2},   {"yellow", 3},   {"green", 4},      {"blue", 5},
        {"purple", 6},   {"floor", 20},   {"treasure", 30}, {"ice", 40},      {"score", 10},
        {"vertical", 50}, {"horizontal", 51}, {"bomb", 52}, {"colorbomb", 53}, {"rock", 90},
        {"crown", 100},  {"gold", 130},   {"honey", 151},  {"elf", 306},      {"shell", 410},
    };
    return m;
}

// A '#' opens a comment at the start of a line or when a space follows it. "moves 20 # easy" keeps
// "moves 20 ", but in "moves 20 #easy" the last word stays and makes one value too many.
std::string stripComment(const std::string& line) {
    if (!line.empty() && line[0] == '#') return std::string();
    size_t p = line.find("# ");
    return p == std::string::npos ? line : line.substr(0, p);
}

// A blank line gives an empty list, which the parser takes as a line to skip.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    std::string s;
    while (in >> s) w.push_back(s);
    return w;
}

// A cell is a head and optional layers split by '/'. "3/b20/p0" gives piece 3, bottom 20 and path
// 0, and leaves the top layer at its default. After a false return the cell may be partly filled;
// the reported error keeps the level from being ok.
bool parseCell(const std::string& tok, LevelCellDesc& c, std::string& why) {
    c = LevelCellDesc();
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty parts are kept, so a doubled slash as in "3//b20" is refused below as a layer without
    // a name.
    while (true) {
        size_t p = tok.find('/', start);
        parts.push_back(tok.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    const std::string& head = parts[0];
    if (head == ".") c.candy = 0;
    else if (head == "_") c.candy = -1;
    else if (head == "#") {
        c.exists = 0;
        c.candy = -1;
    } else if (!parseInt16(head, c.candy)) {
        why = "'" + tok + "' is not a cell (., _, # or a piece kind)";
        return false;
    }
    // Pieces fall down unless the cell names another path code (p0: none). Holes carry the code too,
    // so the cell below a hole looks past it for a diagonal supply.
    c.path = 204;
    // Layers may come in any order, and when a letter is repeated the last one counts.
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        int16_t v = 0;
        // The length is tested first because substr(1) throws on an empty part.
        if (p.size() < 2 || !parseInt16(p.substr(1), v)) {
            why = "'" + tok + "': layer '" + p + "' is not bN, tN or pN";
            return false;
        }
        switch (p[0]) {
            case 'b': c.bottom = v; break;
            case 't': c.top = v; break;
            case 'p': c.path = v; break;
            default: why = "'" + tok + "': unknown layer '" + p + "'"; return false;
        }
    }
    return true;
}

}  // namespace

// The name serves the messages alone. An expectedNumber of 0 or less turns off the comparison with
// the level's own number.
LevelSourceResult parseLevelSource(const std::string& text, const std::string& name, int expectedNumber) {
    LevelSourceResult r;
    LevelDesc& L = r.level;
    L.number = 0;
    bool haveCreature = false;
    // Counts the boards in the order they are listed, which need not be the order of their ids; -1
    // until the first one.
    int slot = -1;           // the board being described
    int gridRowsLeft = 0;    // grid lines still expected for it
    int gridStartLine = 0;
    std::vector<PortalLinkDesc> portals;

    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto err = [&](const std::string& m) { r.errors.push_back(name + ":" + std::to_string(lineNo) + ": " + m); };

    while (std::getline(in, raw)) {
        ++lineNo;
        // getline leaves the carriage return of a CRLF line in place.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (gridRowsLeft > 0) {
            // Grid lines hold cells only ('#' is a hole here, not a comment).
            std::vector<std::string> cells = words(raw);
            // Blank lines inside a grid are skipped without using up a row.
            if (cells.empty()) continue;
            // The grid is written from the top down: the first line, with 9 rows left, is row 8
            // and the last is row 0.
            const int row = gridRowsLeft - 1;
            if (cells.size() != 9) {
                err("grid row " + std::to_string(row) + " has " + std::to_string(cells.size()) + " cells, not 9");
            } else {
                for (int col = 0; col < 9; ++col) {
                    std::string why;
                    if (!parseCell(cells[static_cast<size_t>(col)], L.boards[static_cast<size_t>(slot)].cell(row, col),
                                   why))
                        err(why);
                }
            }
            // A line with the wrong number of cells still uses up its row, so the lines after it
            // keep their places.
            --gridRowsLeft;
            continue;
        }
        std::vector<std::string> w = words(stripComment(raw));
        if (w.empty()) continue;
        const std::string& key = w[0];
        // Checks the number of words, not that they are numbers. After a false the chain below
        // goes on to the branch that lists these keys again, so the line is not reported as
        // unknown too.
        auto needInts = [&](size_t n) {
            if (w.size() != n + 1) {
                err("'" + key + "' takes " + std::to_string(n) + " value(s)");
                return false;
            }
            return true;
        };
        auto int16At = [&](size_t i, int16_t& out) {
            if (!parseInt16(w[i], out)) {
                err("'" + w[i] + "' is not a 16-bit number");
                return false;
            }
            return true;
        };
        if (key == "level") {
            long v;
            // The number stays 0 until one in 1..99999 is read; the check after the loop relies on
            // that to find a missing line.
            if (needInts(1) && parseInt(w[1], v) && v > 0 && v < 100000) L.number = static_cast<int>(v);
            else err("'level' needs a level number above 0");
        } else if (key == "moves" && needInts(1)) {
            int16At(1, L.moves);
        } else if (key == "seed" && needInts(1)) {
            int16At(1, L.seed);
        } else if (key == "creature_colors" && needInts(1)) {
            // Stays false when the value is bad, and the count is then worked out from the
            // weights.
            haveCreature = int16At(1, L.creatureColors);
        } else if (key == "color_ball_percent" && needInts(1)) {
            int16At(1, L.colorBallPercent);
        } else if (key == "butterfly_limit" && needInts(1)) {
            int16At(1, L.butterflyLimit);
        } else if (key == "charge_release" && needInts(1)) {
            int16At(1, L.chargeRelease);
        } else if (key == "stars" && needInts(3)) {
            for (size_t i = 0; i < 3; ++i) {
                long v;
                if (parseInt(w[i + 1], v)) L.stars[i] = static_cast<int32_t>(v);
                else err("'" + w[i + 1] + "' is not a score");
            }
        } else if (key == "target" && needInts(2)) {
            long code = 0, count = 0;
            auto named = targetNames().find(w[1]);
            if (named != targetNames().end()) code = named->second;
            else if (!parseInt(w[1], code)) err("unknown target kind '" + w[1] + "'");
            if (!parseInt(w[2], count)) err("'" + w[2] + "' is not a target count");
            // Added even when a word above was refused, so that lintLevel does not also complain
            // of a level without targets.
            L.targets.emplace_back(static_cast<int32_t>(code), static_cast<int32_t>(count));
        } else if (key == "weight" && needInts(2)) {
            int16_t kind = 0, weight = 0;
            if (int16At(1, kind) && int16At(2, weight)) L.weights.emplace_back(kind, weight);
        } else if (key == "board" && needInts(1)) {
            int16_t id = 0;
            // A refused id opens no board, so the lines after it are still read as keywords.
            if (!int16At(1, id)) continue;
            if (++slot >= 6) {
                err("a level has at most 6 boards");
                // Back to the last valid slot, because later "spawn" and "exit" lines index the
                // boards with it.
                slot = 5;
                continue;
            }
            LevelBoardDesc& b = L.boards[static_cast<size_t>(slot)];
            b = LevelBoardDesc();
            b.present = true;
            b.id = id;
            // The next nine lines that are not blank are now taken as cells, whatever they hold,
            // so "spawn" and "exit" lines must come after the grid.
            gridRowsLeft = 9;
            gridStartLine = lineNo;
        } else if (key == "spawn" || key == "exit") {
            if (slot < 0) {
                err("'" + key + "' comes before any board");
                continue;
            }
            LevelBoardDesc& b = L.boards[static_cast<size_t>(slot)];
            // Repeated lines add to the same list.
            auto& list = key == "spawn" ? b.spawn : b.exits;
            // The grid is complete by now, so the holes are known: a top row of "# # . . . . . .
            // #" gives columns 2 to 7. "exit" has no such short form.
            if (key == "spawn" && w.size() == 2 && w[1] == "top") {
                for (int16_t c = 0; c < 9; ++c)
                    if (b.cell(8, c).exists) list.emplace_back(c, int16_t(8));
                continue;
            }
            if (w.size() < 2) err("'" + key + "' needs cells as col,row");
            for (size_t i = 1; i < w.size(); ++i) {
                int16_t c = 0, rr = 0;
                if (parseCoord(w[i], c, rr)) list.emplace_back(c, rr);
                else err("'" + w[i] + "' is not col,row");
            }
        } else if (key == "portal") {
            PortalLinkDesc p;
            // The word count comes first, since the other tests index up to w[4].
            if (w.size() != 5 || !parseInt16(w[1], p.idA) || !parseCoord(w[2], p.colA, p.rowA) ||
                !parseInt16(w[3], p.idB) || !parseCoord(w[4], p.colB, p.rowB)) {
                err("'portal' takes: idA col,row idB col,row");
                continue;
            }
            // Held back until the end, as board A may be described further down.
            portals.push_back(p);
        } else if (key == "moves" || key == "seed" || key == "creature_colors" || key == "color_ball_percent" ||
                   key == "butterfly_limit" || key == "charge_release" || key == "stars" || key == "target" ||
                   key == "weight" || key == "board") {
            // needInts reported the error
        } else {
            err("unknown line '" + key + "'");
        }
    }
    if (gridRowsLeft > 0) {
        // The text ended inside a grid, so the message points at the "board" line that opened it.
        lineNo = gridStartLine;
        err("the grid of this board has " + std::to_string(9 - gridRowsLeft) + " rows, not 9");
    }

    if (!haveCreature) {
        // Counts the colours that can appear: weights of 100 for kinds 1 and 2 and 0 for kind 3
        // give 2.
        int colors = 0;
        for (const auto& [kind, weight] : L.weights)
            if (candy::isNormalColor(kind) && weight > 0) ++colors;
        L.creatureColors = static_cast<int16_t>(colors);
    }
    // Each link goes in the portal block of the slot that holds board A (slot 0 when there is none,
    // so the lint can report it).
    for (const PortalLinkDesc& p : portals) {
        size_t s = 0;
        // If two boards share the id, the later slot is taken here; lintLevel reports the clash.
        for (size_t i = 0; i < L.boards.size(); ++i)
            if (L.boards[i].present && L.boards[i].id == p.idA) s = i;
        L.portals[s].links.push_back(p);
    }
    lineNo = 0;
    if (L.number == 0) err("'level' is missing");
    else if (expectedNumber > 0 && L.number != expectedNumber)
        err("'level " + std::to_string(L.number) + "' does not match the file's number " +
            std::to_string(expectedNumber));
    // Runs after parse errors too, so one pass shows both sorts of mistake.
    for (const std::string& e : lintLevel(L, name)) r.errors.push_back(e);
    r.ok = r.errors.empty();
    return r;
}

// Needs nothing from the parser but the level itself, and changes nothing in it. An empty list
// means no rule was broken.
std::vector<std::string> lintLevel(const LevelDesc& L, const std::string& name) {
    std::vector<std::string> e;
    auto err = [&](const std::string& m) { e.push_back(name + ": " + m); };

    if (L.moves < 1) err("moves must be 1 or more");
    // Equal scores are refused as well: 1000, 2000, 2000 does not rise.
    if (!(L.stars[0] > 0 && L.stars[0] < L.stars[1] && L.stars[1] < L.stars[2]))
        err("star scores must rise: 0 < one star < two stars < three stars");

    if (L.targets.empty()) err("a level needs at least one target");
    bool treasureTarget = false;
    for (const auto& [code, count] : L.targets) {
        // The code is remapped before the lookup, and the four codes listed here are refused
        // whatever the lookup says.
        if (!candy::isKnownTargetType(candy::remapTargetCode(code)) || code == 131 || code == 132 || code == 133 ||
            code == 134)
            err("target code " + std::to_string(code) + " counts nothing");
        if (count < 1) err("target " + std::to_string(code) + " needs a count of 1 or more");
        if (code == candy::kTreasure) treasureTarget = true;
    }

    int colors = 0;
    long total = 0;
    std::set<int> kinds;
    for (const auto& [kind, weight] : L.weights) {
        if (!(kind == 0 || candy::isPieceKind(kind))) err("weight for kind " + std::to_string(kind) + ", no piece");
        if (weight < 0) err("weight of kind " + std::to_string(kind) + " is negative");
        // insert() reports false in its second value when the kind is already in the set.
        if (!kinds.insert(kind).second) err("kind " + std::to_string(kind) + " is weighted twice");
        if (candy::isNormalColor(kind) && weight > 0) ++colors;
        // Negative weights stay out of the sum, so they can't hide a total above the limit;
        // exactly 10000 still passes.
        if (weight > 0) total += weight;
    }
    if (colors < 1) err("the colour count is below 1: weight at least one colour 1..6");
    if (total > 10000) err("the weights add up to more than 10000");
    if (L.creatureColors < 1) err("the creature colour count is below 1");
    if (L.colorBallPercent < 0 || L.colorBallPercent > 100) err("color_ball_percent must be 0..100");
    if (static_cast<int>(L.targets.size()) > 64) err("more than 64 targets");

    std::map<int, int> idToSlot;
    int boards = 0;
    bool anyExit = false;
    for (size_t s = 0; s < L.boards.size(); ++s) {
        const LevelBoardDesc& b = L.boards[s];
        if (!b.present) continue;
        ++boards;
        const std::string where = "board " + std::to_string(b.id);
        if (b.id < 0 || b.id > 5) err(where + ": the id must be 0..5");
        // emplace() keeps the first board of a shared id, so portal ends with that id are checked
        // against that one.
        if (!idToSlot.emplace(b.id, static_cast<int>(s)).second) err(where + ": two boards share this id");
        int existing = 0;
        for (int row = 0; row < 9; ++row) {
            for (int col = 0; col < 9; ++col) {
                const LevelCellDesc& c = b.cell(row, col);
                const std::string at = where + " cell " + std::to_string(col) + "," + std::to_string(row);
                if (!c.exists) {
                    // Path 204 is allowed on a hole because the parser gives it to cells that name
                    // no path; 0 is allowed too.
                    if (c.bottom || c.top || (c.path && c.path != 204) || c.candy > 0) err(at + ": a hole holds nothing");
                    continue;
                }
                ++existing;
                if (!(c.candy == -1 || candy::isPieceKind(c.candy))) err(at + ": " + std::to_string(c.candy) +
                                                                         " is no piece");
                if (c.bottom && !candy::isBottomKind(c.bottom)) err(at + ": " + std::to_string(c.bottom) +
                                                                    " is no floor");
                if (c.top && !candy::isTopKind(c.top)) err(at + ": " + std::to_string(c.top) + " is no cover");
                // A path of 0, written p0, means none and passes.
                if (c.path && (c.path < 201 || c.path > 204)) err(at + ": path code must be 201..204");
            }
        }
        if (existing < 3) err(where + ": fewer than 3 cells exist");
        if (b.spawn.empty()) err(where + ": no spawn cell, no piece could ever enter it");
        for (const auto* list : {&b.spawn, &b.exits}) {
            const char* what = list == &b.spawn ? "spawn" : "exit";
            // The grid has 9 x 9 = 81 cells, so a longer list must repeat some or leave the grid.
            if (list->size() > 81) err(where + ": more than 81 " + what + " cells");
            for (const auto& [col, row] : *list) {
                // The range test comes before the lookup, so cell() is not asked for a place off
                // the grid.
                if (col < 0 || col > 8 || row < 0 || row > 8) {
                    err(where + ": " + what + " cell " + std::to_string(col) + "," + std::to_string(row) +
                        " is off the grid");
                } else if (!b.cell(row, col).exists) {
                    err(where + ": " + what + " cell " + std::to_string(col) + "," + std::to_string(row) +
                        " is a hole");
                }
            }
        }
        // One exit on one board is enough for a treasure target.
        anyExit = anyExit || !b.exits.empty();
    }
    if (boards == 0) err("a level needs at least one board");
    // Three boards with ids 0, 1 and 3 are told that 2 is missing. With the test for shared ids
    // this leaves exactly 0..n-1.
    for (int id = 0; id < boards; ++id)
        if (!idToSlot.count(id)) err("board ids must run 0.." + std::to_string(boards - 1) + "; " +
                                     std::to_string(id) + " is missing");
    if (treasureTarget && !anyExit) err("a treasure target needs a treasure exit cell");

    for (size_t s = 0; s < L.portals.size(); ++s) {
        for (const PortalLinkDesc& p : L.portals[s].links) {
            // Both ends are put in arrays so that they go through the same tests.
            const int ids[2] = {p.idA, p.idB};
            const int cols[2] = {p.colA, p.colB};
            const int rows[2] = {p.rowA, p.rowB};
            for (int k = 0; k < 2; ++k) {
                const std::string at = "portal end board " + std::to_string(ids[k]) + " cell " +
                                       std::to_string(cols[k]) + "," + std::to_string(rows[k]);
                // Boards are stored by slot while a portal names an id, so the map has to
                // translate before the cell can be looked up.
                auto it = idToSlot.find(ids[k]);
                if (it == idToSlot.end()) {
                    err(at + ": no such board");
                } else if (cols[k] < 0 || cols[k] > 8 || rows[k] < 0 || rows[k] > 8) {
                    err(at + ": off the grid");
                } else if (!L.boards[static_cast<size_t>(it->second)].cell(rows[k], cols[k]).exists) {
                    err(at + ": a hole");
                }
            }
        }
    }
    return e;
}

}  // namespace tools
