/*
 * Keeps the player's level progress in memory, moves it to and from the settings store as
 * comma-separated texts, and opens level files for play. The per-level lists share one index,
 * level number minus one, and grow once the level count can be read from the runtime data. load
 * has to run before save, because save rewrites the texts from memory and would replace stored
 * progress with defaults. getLevel records the level it hands out as the one being played, which
 * isNewestUnlockLv later compares with the highest unlocked level.
 */
#include "data/player/LevelManager.h"

#include <cstdio>

#include "level/Level.h"
#include "data/rundata/EditorTables.h"
#include "data/player/GameData.h"
#include "data/player/PlayerServices.h"
#include "data/rundata/RDGeneralData.h"
#include "data/rundata/RunDataManager.h"
#include "data/player/SaveText.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "qelCore/base/InputStream.h"

namespace {

LevelManager* s_instance = nullptr;

constexpr int kHardModeTable = 8;
// The stored lists never describe more levels than this (a damaged "CurrentLevel" cannot blow them up).
constexpr int kMaxLevels = 100000;

// The level count of the general-settings record; 0 while the runtime-data tables are not built.
int generalLevelCount() {
    auto* general = qel::RunDataManager::getInstance().getTable<qel::RDGeneralData>(qel::RunDataManager::GENERAL);
    return general ? general->getGeneralData()->levelCount : 0;
}

// A function-local static is built on first use, so the source can be replaced before any
// LevelManager exists.
std::function<int()>& levelCountSource() {
    static std::function<int()> f = generalLevelCount;
    return f;
}

engine::UserDefault& store() { return engine::UserDefault::getInstance(); }

}  // namespace

LevelManager::LevelManager() = default;
LevelManager::~LevelManager() {
    // Clearing the pointer here lets getInstance build a new object instead of returning a deleted
    // one.
    if (s_instance == this) s_instance = nullptr;
}

LevelManager* LevelManager::getInstance() {
    if (!s_instance) s_instance = new LevelManager();
    return s_instance;
}

void LevelManager::resetInstanceForTests() {
    delete s_instance;
    s_instance = new LevelManager();
}

// An empty function restores the default source. A count already cached in levelCount_ is not read
// again, so the source has to be set before the first successful getLevelCount of an instance.
void LevelManager::setLevelCountSource(std::function<int()> source) {
    if (source) levelCountSource() = std::move(source);
    else levelCountSource() = generalLevelCount;
}

// Lists only grow, so entries that load kept while the count was unknown survive. New levels start
// with 0 stars, score 0 and the lose video allowed.
void LevelManager::sizeLists(int count) {
    const size_t n = static_cast<size_t>(count);
    if (levelStars.size() < n) levelStars.resize(n, 0);
    if (levelScores.size() < n) levelScores.resize(n, 0);
    if (loseVideoCanPop.size() < n) loseVideoCanPop.resize(n, true);
}

int LevelManager::getLevelCount() {
    if (levelCount_ <= 0) {
        const int n = levelCountSource()();
        if (n > 0) {
            levelCount_ = n;
            sizeLists(n);
        }
    }
    return levelCount_;
}

void LevelManager::initVarMap() { varMap.emplace(VAR_BOOL_CONTINUE_SELF_OPENED, false); }

void LevelManager::load() {
    auto& ud = store();
    initVarMap();
    // Asked for before the texts are parsed, so the lists already have their full size when the
    // count is known.
    const int count = getLevelCount();
    currentLevel = ud.getIntegerForKey("CurrentLevel", 1);
    if (currentLevel > kMaxLevels) {
        engine::logError("LevelManager: stored highest level %d is damaged; %d is kept", currentLevel, kMaxLevels);
        currentLevel = kMaxLevels;
    }

    // Entries at or beyond a known level count are ignored. While the count is not known yet the
    // stored entries are all kept, so a save made before the tables load never drops progress.
    const auto inCatalogue = [count](size_t i) { return count <= 0 || static_cast<int64_t>(i) < count; };
    // Star and score entries past the highest unlocked level are dropped: with currentLevel 3,
    // only indexes 0 to 2 are read. This is why currentLevel is read and capped first.
    const auto stars = savetext::split(ud.getStringForKey("LevelStars", ""), ',');
    for (size_t i = 0; i < stars.size() && static_cast<int64_t>(i) < currentLevel && inCatalogue(i); ++i) {
        if (levelStars.size() <= i) levelStars.resize(i + 1, 0);
        levelStars[i] = static_cast<int8_t>(savetext::toInt(stars[i]));
    }
    const auto scores = savetext::split(ud.getStringForKey("LevelScore", ""), ',');
    for (size_t i = 0; i < scores.size() && static_cast<int64_t>(i) < currentLevel && inCatalogue(i); ++i) {
        if (levelScores.size() <= i) levelScores.resize(i + 1, 0);
        levelScores[i] = savetext::toInt(scores[i]);
    }
    const auto lose = savetext::split(ud.getStringForKey("LevelLoseVideoIsCanPop", ""), ',');
    for (size_t i = 0; i < lose.size() && inCatalogue(i); ++i) {
        if (loseVideoCanPop.size() <= i) loseVideoCanPop.resize(i + 1, true);
        loseVideoCanPop[i] = savetext::toInt(lose[i]) != 0;
    }

    passLvTimes = ud.getIntegerForKey("PassLvTimes", 0);

    // The first start of a day resets the daily counters.
    const std::string mark = savetext::dayPrefix() + "everyDay";
    // The marker key contains the date, so a new day finds no marker and runs the reset once. It
    // comes after PassLvTimes is read, since it has to override the value of an earlier day.
    if (!ud.getBoolForKey(mark, false)) {
        ud.setBoolForKey(mark, true);
        ud.setBoolForKey("isCompleteTaskoday", false);
        ud.setIntegerForKey("EveryDayPlayGameTimes", 0);
        passLvTimes = 0;
        ud.setIntegerForKey("PassLvTimes", 0);
        GameData::getInstance()->hasCompleteTaskNum = 0;
        ud.setIntegerForKey("hasCompleteTaskNum", 0);
        if (!(ud.getBoolForKey("firstAdTips", true) && ud.getBoolForKey("IsNewPlayerT", false)))
            ud.setBoolForKey("EveryDayFirstFullGift", true);
        PlayerServices& svc = PlayerServices::get();
        // Both hooks are optional callbacks, so each is tested before it is called.
        if (svc.getIsFirstShowFull && svc.getIsFirstShowFull() && svc.setIsFirstShowFull) svc.setIsFirstShowFull(false);
    }

    // Cleared first so that a second load does not list the same levels twice.
    hardModeLevels.clear();
    const std::string hard = EditorTables::current().text(kHardModeTable, 0, 0);
    for (const std::string& p : savetext::split(hard, ',')) hardModeLevels.push_back(savetext::toInt(p));
    savetext::commit();
}

// Writes one entry per unlocked level, with 0 where the list is shorter. With currentLevel 3 and
// stars 3 and 2 the text is "3,2,0,".
std::string LevelManager::starsText() {
    std::string s;
    for (int i = 0; i < currentLevel && i < kMaxLevels; ++i)
        s += std::to_string(i < static_cast<int>(levelStars.size()) ? levelStars[static_cast<size_t>(i)] : 0) + ",";
    return s;
}

std::string LevelManager::scoresText() {
    std::string s;
    for (int i = 0; i < currentLevel && i < kMaxLevels; ++i)
        s += std::to_string(i < static_cast<int>(levelScores.size()) ? levelScores[static_cast<size_t>(i)] : 0) + ",";
    return s;
}

// Permissions above the highest unlocked level are not written. After a restart those levels get
// the default, allowed.
std::string LevelManager::loseVideoText() {
    std::string s;
    for (int i = 0; i < currentLevel && i < kMaxLevels; ++i)
        s += (i < static_cast<int>(loseVideoCanPop.size()) && loseVideoCanPop[static_cast<size_t>(i)]) ? "1," : "0,";
    return s;
}

void LevelManager::save() {
    auto& ud = store();
    ud.setIntegerForKey("CurrentLevel", currentLevel);
    ud.setStringForKey("LevelStars", starsText());
    ud.setStringForKey("LevelScore", scoresText());
    ud.setStringForKey("LevelLoseVideoIsCanPop", loseVideoText());
    savetext::commit();
}

void LevelManager::saveLevelLoseVideoCanPop() {
    store().setStringForKey("LevelLoseVideoIsCanPop", loseVideoText());
    savetext::commit();
}

Level* LevelManager::getLevel(int n) {
    if (n < 1 || n > getLevelCount()) return nullptr;
    char name[64];
    std::snprintf(name, sizeof name, "export/level_%d.bin", n);
    fw::InputStream stream{std::string(name)};
    if (stream.invalid()) {
        engine::logError("LevelManager: %s cannot be read", name);
        return nullptr;
    }
    // The unique_ptr frees a rejected level on the early return; release passes ownership to the
    // caller only on success. playingLevel is set after the last check, so a failed open leaves
    // the previous level as the one being played.
    auto level = std::make_unique<Level>();
    if (!level->initWithLevelNumber(n, stream)) {
        engine::logError("LevelManager: %s is not a playable level: %s", name, level->error.c_str());
        return nullptr;
    }
    markHardMode(*level);
    playingLevel = n;
    return level.release();
}

// A level without targets is never hard, even when its number is on the list.
void LevelManager::markHardMode(Level& level) const {
    level.isHardMode = !level.targets.empty() && isHardMode(level.levelNumber);
}

bool LevelManager::isHardMode(int level) const {
    for (int l : hardModeLevels)
        if (l == level) return true;
    return false;
}

void LevelManager::setPassTimes(int n) {
    passLvTimes = n;
    store().setIntegerForKey("PassLvTimes", n);
    savetext::commit();
}

// True while the player is on the highest unlocked level and the last level of the game has no
// score yet. An unknown count answers true, which also keeps count - 1 from becoming a negative
// index; for a known count getLevelCount has grown levelScores far enough.
bool LevelManager::isNewestUnlockLv() {
    if (playingLevel != currentLevel) return false;
    const int count = getLevelCount();
    if (count <= 0) return true;
    return levelScores[static_cast<size_t>(count - 1)] == 0;
}

int LevelManager::countTotalStarNum() {
    int sum = 0;
    for (int i = 0; i < currentLevel && i < static_cast<int>(levelStars.size()); ++i)
        if (i < static_cast<int>(levelStars.size())) sum += levelStars[static_cast<size_t>(i)];
    return sum;
}

// The two vectors run in parallel: the same index describes one booster, so they must be changed
// together.
void LevelManager::addToFlyPropVec(CandyAndTargetID id, bool fromVideo) {
    flyPropIds.push_back(id);
    flyPropFromVideo.push_back(fromVideo);
}

// Moves forward only. The n > count test also refuses the jump while the count is unknown, and it
// keeps the writes below inside the lists. Jumping to 5 fills indexes 0 to 4, so level 5 itself
// also gets 3 stars and score 100.
void LevelManager::jumpToLevel(int n, bool newPlayer) {
    const int count = getLevelCount();
    if (n < 2 || n <= currentLevel || n > count) return;
    currentLevel = n;
    for (int i = 0; i < n; ++i) {
        levelStars[static_cast<size_t>(i)] = 3;
        levelScores[static_cast<size_t>(i)] = 100;
    }
    GameData* gd = GameData::getInstance();
    gd->currentGuideType = 9;
    gd->isNewPlayer = newPlayer;
    save();
    gd->saveAll();
}

void LevelManager::initLevelInfo() {
    fw::InputStream stream{std::string("export/level.bin")};
    if (stream.invalid()) {
        engine::logError("LevelManager: export/level.bin cannot be read");
        return;
    }
    const int n = stream.ReadJInt16();
    for (int i = 1; i <= n; ++i) {
        auto level = std::make_unique<Level>();
        // Levels follow each other in one stream, so where the next one starts is known only after
        // this one was read completely. A bad level therefore ends the loop, and the levels read
        // before it stay in the list.
        if (!level->initWithLevelNumber(i, stream)) {
            engine::logError("LevelManager: export/level.bin stops at level %d: %s", i, level->error.c_str());
            return;
        }
        markHardMode(*level);
        levels.push_back(std::move(level));
    }
}
