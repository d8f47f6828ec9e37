// The kinds a level's cells place, against the layers the game plays them in. The reader refuses a
// board whose cells name a kind of another layer (a floor in the piece layer, a piece as a cover, ...)
// or place a line number without a colour (56..59, 66..69); every kind the game can play in its own
// layer passes, and so do the cell values that place nothing (0 and below).
#pragma once

#include <string>
#include <vector>

struct CellInfo;
struct LevelBoard;

// Why the cell cannot be played as the file has it, or "" when it can.
std::string lintCellKinds(const CellInfo& cell);
// The first cell of the board that lintCellKinds refuses ("cell col,row: why"), or "".
std::string lintBoardKinds(const LevelBoard& board);
// What the level plays in a way its author may not mean, one note a line ("cell col,row: why"): a
// conveyor belt on the board's edge pointing off the board (it carries nothing). The level stays
// loadable; the reader logs the notes.
std::vector<std::string> lintBoardNotes(const LevelBoard& board);
