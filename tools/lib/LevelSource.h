#pragma once
// The readable level sources of the content compiler (content/levels/*.txt) and their lint.
//
//   level 3                      level number (must match the file name level_3.txt when given one)
//   moves 25                     moves the player has
//   stars 1000 3000 6000         one-, two- and three-star scores (rising)
//   seed 7                       seed of the level generator (0: the process-wide generator)
//   creature_colors 4            colours of dropped butterflies and created elves (default: the
//                                number of weighted colours)
//   color_ball_percent 0  butterfly_limit 0  charge_release 3      (optional, defaults shown)
//   target <kind> <count>        kind by file code or name (red..purple = 1..6, floor 20,
//                                treasure 30, ice 40, score 10, vertical 50, horizontal 51, bomb 52,
//                                colorbomb 53, rock 90, crown 100, gold 130, honey 151, elf 306,
//                                shell 410)
//   weight <kind> <weight>       drop weight of a piece kind (several lines)
//   board <id>                   a board; its play-route position; the next 9 lines are its grid,
//                                top row (row 8) first, 9 cells per line separated by blanks
//   spawn top | spawn c,r ...    spawn cells of the board above (top: every existing top-row cell)
//   exit c,r ...                 treasure exit cells of the board above
//   portal <idA> c,r <idB> c,r   pieces leave board A's cell and come out of board B's cell
//
// A grid cell is a piece followed by optional layers joined with "/":
//   .  random colour    _  empty cell    #  hole    N  piece kind N
//   bN floor kind N     tN cover kind N  pN path code N (201 left, 202 right, 203 up, 204 down;
//                                         a cell without one falls down, 204; p0: none)
// e.g.  ./b20  (random colour on a board floor), 10/t110, _/b40, #
// Outside the grids, a line starting with "#" and everything after "# " is a comment; grid lines
// hold cells only.
#include <string>
#include <vector>

#include "LevelWriter.h"

namespace tools {

struct LevelSourceResult {
    bool ok = false;
    LevelDesc level;
    std::vector<std::string> errors;  // "name:line: message"
};

// Parses one level source; `name` is used in messages. expectedNumber > 0 must match "level".
LevelSourceResult parseLevelSource(const std::string& text, const std::string& name, int expectedNumber = 0);

// What the game could not play: no spawn cell on a board, star scores not rising, a colour count
// below 1, kinds outside their layer, cells or portals off the grid, and the like.
std::vector<std::string> lintLevel(const LevelDesc& level, const std::string& name);

}  // namespace tools
