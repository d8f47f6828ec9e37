/*
 * Turns a player's saved state into readable text, either from what the singletons hold now or
 * from a save folder on disk. For a folder, the save files are first copied to a scratch folder,
 * the engine's writable path and key store are pointed at the copies, and the managers are loaded
 * from there. The text is then built and the earlier paths are put back. The loaded singletons are
 * shared by the whole process and are not put back with the paths.
 */
#include "data/player/PlayerStateDump.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <unistd.h>

#include "common/TimeSystem.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/player/MissionSystem.h"
#include "data/rundata/RunDataManager.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"

namespace playerdump {
namespace {

// Indexed by prop kind, so the order has to follow that of boosterStock. A missing name would
// leave a null pointer at the end of the array, and printing it is undefined.
const char* kBoosterNames[kGamePropsStockCount] = {"hammer", "cross",     "colour", "revive",     "refresh",
                                                   "exchange", "line piece", "bomb", "colour bomb"};

const char* missionTypeName(int type) {
    switch (type) {
        case MissionSystem::MISSION_PASS_LEVEL: return "pass a level";
        case MissionSystem::MISSION_PLAY_LEVEL: return "play a level";
        case MissionSystem::MISSION_USE_PROP: return "use a booster";
        case MissionSystem::MISSION_USE_PRE_PROP: return "use a pre-level booster";
        case MissionSystem::MISSION_COLLECT: return "collect pieces";
        case MissionSystem::MISSION_SPEND_GOLD: return "spend coins";
        case MissionSystem::MISSION_WATCH_VIDEO: return "watch a video";
        default: return "unknown";
    }
}

}  // namespace

// Loads nothing itself: the game data, levels and missions must already be loaded, or the text
// shows whatever the singletons hold at that moment.
std::string describe() {
    GameData& gd = *GameData::getInstance();
    LevelManager& lm = *LevelManager::getInstance();
    MissionSystem& ms = MissionSystem::getInstance();
    const int64_t now = engine::WallClock::nowSeconds();
    std::ostringstream o;

    o << "coins: " << gd.gold << "\n";
    o << "second currency: " << gd.getSecondaryGoldByString() << "\n";
    o << "boosters:";
    for (int k = 0; k < kGamePropsStockCount; ++k) o << (k ? ", " : " ") << kBoosterNames[k] << " " << gd.boosterStock[k];
    o << "\n";
    bool anyTimed = false;
    for (const auto& [kind, times] : gd.timeLimitBoosters) {
        // The empty check makes front() valid below, and isStockedProp keeps out kinds that have
        // no entry in kBoosterNames. The heading waits for the first kind that passes both, so a
        // map with only skipped kinds still prints "none".
        if (times.empty() || !isStockedProp(kind)) continue;
        if (!anyTimed) o << "time-limited boosters:\n";
        anyTimed = true;
        // Widened to 64 bits before the addition so that the sum cannot overflow a narrower stamp
        // type. A stamp 100 seconds old leaves kTimeLimitSeconds - 100; one past its limit gives a
        // negative number, printed as 0. Only the front stamp is looked at, so "the first ends"
        // relies on the oldest being kept in front.
        const int64_t left = static_cast<int64_t>(times.front()) + GameData::kTimeLimitSeconds - now;
        o << "  " << kBoosterNames[kind] << " x" << times.size() << ", the first ends in " << std::max<int64_t>(0, left)
          << " s\n";
    }
    if (!anyTimed) o << "time-limited boosters: none\n";
    o << "energy: " << gd.towerPower << "/" << GameData::kFullEnergy;
    if (gd.isBoundlessPower) o << ", unlimited for " << gd.freePowerAllTime << " s";
    o << "\n";
    o << "turntable tickets: " << gd.turntableTicket << "\n";
    o << "new player: " << (gd.isNewPlayer ? "yes" : "no") << ", starts today: " << gd.enterGameTimes << "\n";
    o << "settings: music " << (gd.soundSwitches().getMusicCanPlay() ? "on" : "off") << ", sound "
      << (gd.soundSwitches().getSoundCanPlay() ? "on" : "off") << ", language "
      << engine::UserDefault::getInstance().getIntegerForKey("CurrGameLanguage", 0) << "\n";

    const int count = lm.getLevelCount();
    o << "levels: highest unlocked " << lm.currentLevel << " of " << count << ", stars " << lm.countTotalStarNum()
      << ", passed today " << lm.passLvTimes << "\n";
    // Stops at the smaller of the two bounds: with 3 unlocked of 50 it lists levels 1 to 3, with
    // 60 of 50 it ends at 50. Both vectors need an entry for each listed level, as the indexing is
    // unchecked. They count from 0, while isHardMode takes the level number from 1.
    for (int i = 0; i < lm.currentLevel && i < count; ++i) {
        o << "  level " << (i + 1) << ": " << static_cast<int>(lm.levelStars[static_cast<size_t>(i)]) << " stars, score "
          << lm.levelScores[static_cast<size_t>(i)] << (lm.isHardMode(i + 1) ? " (hard)" : "") << "\n";
    }

    o << "missions: " << ms.todayMissions.size() << " today" << (ms.canCollect ? "" : " (counting starts at level 100)")
      << "\n";
    // The map yields the groups in ascending order. A mission whose configuration has no text is
    // shown by the name of its type.
    for (const auto& [group, m] : ms.todayMissions) {
        o << "  group " << group << ": " << (m.config.text.empty() ? missionTypeName(m.config.type) : m.config.text)
          << " " << m.progress << "/" << m.config.target << (m.done ? " done" : "")
          << (m.rewardTaken ? ", reward taken" : "") << "\n";
    }
    return o.str();
}

// Returns an empty string when the scratch folder or a copy cannot be made; those returns come
// before the writable path and the store are switched, so there is nothing to put back.
std::string dumpFromWritablePath(const std::string& writableDir, const std::string& assetsDir,
                                 const std::function<std::string()>& more) {
    auto& fu = engine::FileUtils::getInstance();
    std::string dir = writableDir;
    // An empty folder name stays empty, as adding a slash would turn it into the root folder.
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    const auto& paths = fu.getSearchPaths();
    // The search path stays after the dump; the check keeps repeated dumps from adding it again.
    if (std::find(paths.begin(), paths.end(), assetsDir) == paths.end()) fu.addSearchPath(assetsDir);
    const std::string previousWritable = fu.getWritablePath();
    const std::string previousStore = engine::UserDefault::getInstance().getFilePath();

    // Read a copy: loading counts a start and may run the daily reset, which the dump must not store.
    // The copy lives in a scratch folder of its own (in $TMPDIR) that goes, with whatever was written
    // into it (a damaged store kept aside, a journal), however the dump ends.
    const char* tmpdir = std::getenv("TMPDIR");
    // mkdtemp needs the six X at the end and overwrites them in place, so after the call tmpl
    // holds the real folder name.
    std::string tmpl = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/gd_player_dump_XXXXXX";
    if (!::mkdtemp(&tmpl[0])) {
        engine::logError("player dump: no scratch folder in %s", tmpl.c_str());
        return std::string();
    }
    // Made only once the folder exists. The error_code form of remove_all reports a failed removal
    // without throwing out of the destructor. On the last return this runs after the store has
    // left the copy.
    struct Scratch {
        std::string path;
        ~Scratch() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
            if (ec) engine::logError("player dump: the scratch folder %s cannot be removed: %s", path.c_str(),
                                     ec.message().c_str());
        }
    } scratch{tmpl};
    const std::string copy = scratch.path + "/UserDefault.txt";
    engine::Bytes data;
    // A file that cannot be read is no error: the copy is skipped and the dump goes on as for a
    // fresh install. Only a failed write ends it.
    if (engine::FileUtils::readRawFile(dir + "UserDefault.txt", data) && !fu.writeDataToFile(data, copy)) {
        engine::logError("player dump: cannot copy the store of %s", dir.c_str());
        return std::string();
    }
    const std::string dbCopy = scratch.path + "/kelGame.db";
    engine::Bytes db;
    if (engine::FileUtils::readRawFile(dir + "kelGame.db", db) && !fu.writeDataToFile(db, dbCopy)) {
        engine::logError("player dump: cannot copy the save database of %s", dir.c_str());
        return std::string();
    }
    // Both switches must come before the loads below, since loading may write.
    fu.setWritablePath(scratch.path);
    engine::UserDefault::getInstance().setFilePath(copy);

    // The editor tables come first because the mission data is drawn from them.
    fw::EditorDataManager::getInstance().initGameDataWithFile("gamedata.bin");
    qel::RunDataManager::getInstance().initDatas();
    GameData::getInstance()->load();
    LevelManager::getInstance()->load();
    MissionSystem::getInstance().load();

    std::string out = "player state of " + dir + (data.empty() ? " (no save yet: a fresh install)" : "") + "\n";
    out += describe();
    // Runs before the paths are put back, so the callback still sees the copied store along with
    // the loaded singletons.
    if (more) out += more();
    // Back to the store and writable path the caller had (the save was never written). A caller that
    // had not loaded its store yet gets it unloaded: nothing here reads or writes the player's folder.
    if (!previousWritable.empty()) fu.setWritablePath(previousWritable);
    if (previousStore.empty())
        engine::UserDefault::getInstance().detach();
    else
        engine::UserDefault::getInstance().setFilePath(previousStore);
    return out;
}

}  // namespace playerdump
