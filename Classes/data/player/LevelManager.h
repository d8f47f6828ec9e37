// The player's level progress and the state the level screens hand to each other around one level:
// the level being played, the highest unlocked level, stars, scores and lose-video permission per
// level, today's passed levels, the hard-mode list and the pre-level boosters that fly onto the
// board. It also opens a level's file and hands it to the level reader.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "level/CandyAndTargetID.h"

class Level;

class LevelManager {
public:
    enum VarBool : int32_t {
        // Set when a continue offer opened the out-of-moves offer by itself.
        VAR_BOOL_CONTINUE_SELF_OPENED = 0,
    };

    static LevelManager* getInstance();
    // Replaces the instance by a fresh one (tests; the game never destroys it).
    static void resetInstanceForTests();

    void load();
    void save();
    void saveLevelLoseVideoCanPop();
    // A new level read from "export/level_%d.bin" (the caller owns it), or null for a number
    // outside 1..level count, a missing file or a level file the reader rejects. Side effect: a level
    // handed out becomes the one being played (playingLevel = n); its isHardMode is set from the list.
    Level* getLevel(int n);
    bool isHardMode(int level) const;
    void setPassTimes(int n);
    bool isNewestUnlockLv();
    int countTotalStarNum();
    void addToFlyPropVec(CandyAndTargetID id, bool fromVideo);
    void initVarMap();
    void jumpToLevel(int n, bool newPlayer);
    void initLevelInfo();

    // The number of levels, from the general settings. Read when first needed once the tables are
    // loaded (a count of 0 is not kept, so a later call reads again) and the per-level lists grow to it.
    int getLevelCount();
    // Where the level count comes from (default: the general-settings record of the runtime data).
    static void setLevelCountSource(std::function<int()> source);

    // The stored texts (exposed for the player-state dump and tests).
    std::string starsText();
    std::string scoresText();
    std::string loseVideoText();

    std::vector<int8_t> levelStars;      // index = level - 1
    std::vector<int32_t> levelScores;    // index = level - 1
    int32_t playingLevel = 1;            // the level being played
    int32_t currentLevel = 1;            // highest unlocked level ("CurrentLevel")
    std::vector<bool> loseVideoCanPop;   // index = level - 1
    int32_t continuousFailCount = 0;
    int32_t mapReturnMode = 0;
    std::vector<int32_t> hardModeLevels;
    std::vector<CandyAndTargetID> flyPropIds;
    std::vector<bool> flyPropFromVideo;
    int8_t lastEarnedStars = 0;
    bool allLevelsCompleted = false;
    int32_t continueRefusals = 0;
    int32_t winStreak = 0;
    int32_t passLvTimes = 0;              // "PassLvTimes"
    std::vector<std::unique_ptr<Level>> levels;  // filled only by initLevelInfo
    bool boostersQueued = false;
    std::map<VarBool, bool> varMap;

    ~LevelManager();

private:
    LevelManager();
    void sizeLists(int count);
    // Sets level.isHardMode: a level with targets whose number is on the hard-mode list.
    void markHardMode(Level& level) const;
    int levelCount_ = 0;
};
