#pragma once
// The game's own teach step types, registered with the tutorial runner after the framework's:
//   6 element guide: a hole over a named widget of a form (a booster button of the HUD), a finger and a
//     bubble; a tap on the widget ends the step
//   7 cell guide: the same over one or more board cells ("col_row,col_row"), waiting for a tap on one
//   8 swap guide: highlighted cells and a finger sliding from cell A to its neighbour B; a drag from A to
//     B makes the board take that swap, and the step moves on only when it did
// Every step can carry a skip button that ends the whole teach (and reports "teach_skip_0%d" with the
// teach index, except on the last step).
//
// The steps reach the level through TeachLevelHost, which the level screens' composition installs (the
// HUD form "battleui_b": its cell conversions and touch hand-over). Data that break the steps' needs (no
// such form or element, no running level, a bad cell item, type 7 without cells, type 8 without a pair)
// end the teach with a log line instead of holding the screen.
#include <string>
#include <vector>

#include "board/play/Board.h"
#include "engine/base/Geometry.h"

namespace fw {
class UIBase;
}

namespace qel {

// What the step types ask of the running level and its HUD.
class TeachLevelHost {
public:
    virtual ~TeachLevelHost() = default;
    // True while a level runs under its HUD.
    virtual bool levelRunning() { return false; }
    // The HUD form object of that layout name on the main form layer, or null.
    virtual fw::UIBase* levelForm(const std::string& name) { (void)name; return nullptr; }
    // The current board slot of the running level.
    virtual int currentSlot() { return 0; }
    // The current board's scale as drawn (1 without a level).
    virtual float boardScale() { return 1.f; }
    // The screen position of a cell's centre; the cell under a screen point.
    virtual engine::Vec2 cellCentre(const IntPos& cell) { (void)cell; return engine::Vec2(); }
    virtual IntPos cellAt(const engine::Vec2& point) { (void)point; return IntPos(); }
    // A drag from one screen point to another handed to the board's current touch mode; true when the
    // board took it (its pieces started moving).
    virtual bool drag(const engine::Vec2& from, const engine::Vec2& to) { (void)from, (void)to; return false; }

    static TeachLevelHost& get();
    // Not owned; null restores the default (no level).
    static void install(TeachLevelHost* host);
};

// The most cells a list may name (one 9 x 9 board).
constexpr size_t kMaxTeachCells = 81;

// Reads one number as the cell lists write it: an optional sign and the leading digits (0 without any);
// digits past what an int holds saturate.
int parseTeachNumber(const std::string& text);
// Reads a cell list "col_row,col_row,..." into cells of that board slot. Empty items are dropped; false
// (with the reason) for an item without two pieces or a list longer than kMaxTeachCells.
bool parseTeachCells(const std::string& text, int slot, std::vector<IntPos>& cells, std::string* reason = nullptr);

// The form name of field 28: "battleui" stands for the level-screen form name.
std::string teachFormName(const std::string& field);

// Registers the step types 6, 7 and 8 with fw::TeachManager.
void registerUICustomizeTeachType();

}  // namespace qel
