// A readable dump of the player's saved state: coins, boosters, energy, levels and missions, as the
// managers see them after loading the store.
#pragma once

#include <functional>
#include <string>

namespace playerdump {

// The dump of the loaded managers (GameData, LevelManager, MissionSystem).
std::string describe();

// Loads the store found in writableDir (reading a copy, so the save itself is never touched) with the
// editor data of the assets folder, and returns the dump; "" with a logged error when the copy fails.
// The save database "kelGame.db" is copied beside it. `more`, when set, runs on the copies after the
// player data loaded and its text is appended (the daily features add their state this way).
// Afterwards the store and the writable path are the caller's again.
std::string dumpFromWritablePath(const std::string& writableDir, const std::string& assetsDir,
                                 const std::function<std::string()>& more = {});

}  // namespace playerdump
