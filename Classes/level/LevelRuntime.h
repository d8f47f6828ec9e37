// What the level model asks of the running level: its seeded generator, its score, whether a level
// screen runs, the player's failed attempts since the last win and the seeded draw of the run; the
// board's ripple asks for the current board. The level run controller installs its own while it runs
// (install); until then, and after it, the defaults below answer: the process-wide generator and "no
// running level".
#pragma once

class Board;
class RandomObject;

class LevelRuntime {
public:
    virtual ~LevelRuntime() = default;
    // The running level's generator, or null.
    virtual RandomObject* levelRandom() { return nullptr; }
    // True while a level screen runs.
    virtual bool levelScreenRunning() { return false; }
    // The running level's current score.
    virtual int currentScore() { return 0; }
    // Failed attempts since the last win; -1 when there is no behaviour store.
    virtual int failedAttemptsSinceWin() { return -1; }
    // The running level's seeded draw for what would otherwise come from the process-wide generator
    // (0..32767); the process-wide generator's draw without a running level.
    virtual int playRand();
    // The board that is current in the running level, or null.
    virtual Board* currentBoard() { return nullptr; }

    // A draw from playRand while a level runs, else from the process-wide generator.
    static int processDraw() { return get().playRand(); }

    // The installed runtime, or the defaults.
    static LevelRuntime& get();
    // Installs the running level's runtime (not owned; it must stay until it is replaced); null
    // restores the defaults.
    static void install(LevelRuntime* runtime);
};
