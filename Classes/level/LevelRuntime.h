// What the level model asks of the running level: its seeded generator, its score, whether a level
// screen runs, and the player's failed attempts since the last win; the board's ripple asks for the
// current board. The level run controller and the behaviour store install these when they exist; until
// then the level model falls back to the process-wide generator and "no running level".
#pragma once

#include <functional>

class Board;
class RandomObject;

struct LevelRuntime {
    // The running level's generator, or null.
    std::function<RandomObject*()> levelRandom;
    // True while a level screen runs.
    std::function<bool()> levelScreenRunning;
    // The running level's current score.
    std::function<int()> currentScore;
    // Failed attempts since the last win; -1 when there is no behaviour store.
    std::function<int()> failedAttemptsSinceWin;
    // The running level's seeded draw for what would otherwise come from the process-wide generator
    // (0..32767), or empty.
    std::function<int()> playRand;
    // The board that is current in the running level, or null.
    std::function<Board*()> currentBoard;

    // A draw from playRand while a level runs, else from the process-wide generator.
    static int processDraw();

    static LevelRuntime& get();
    // Drops every installed hook (tests).
    void clear() { *this = LevelRuntime(); }
};
