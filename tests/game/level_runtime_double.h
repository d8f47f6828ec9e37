// The running level as a level-model test sets it: each read goes to the function set (none: the
// default). Installed while it lives.
#pragma once

#include <functional>

#include "level/LevelRuntime.h"

struct TestLevelRuntime : LevelRuntime {
    std::function<RandomObject*()> random;
    std::function<bool()> screenRunning;
    std::function<int()> score;
    std::function<int()> failed;
    TestLevelRuntime() { LevelRuntime::install(this); }
    ~TestLevelRuntime() override { LevelRuntime::install(nullptr); }
    RandomObject* levelRandom() override { return random ? random() : nullptr; }
    bool levelScreenRunning() override { return screenRunning ? screenRunning() : false; }
    int currentScore() override { return score ? score() : 0; }
    int failedAttemptsSinceWin() override { return failed ? failed() : -1; }
};
